// The packet words of each primitive kind, against hand-computed words.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "list_packets.h"

namespace {

// Checks the packet builders against hand-computed words, and the size rule PacketWords against
// hand-made packet headers. Each PacketCase pairs a builder call with the exact words it must
// produce; an empty vector means the builder must return zero words. The first test also feeds
// every non-empty result back into PacketWords, so builder and size rule must agree. The second
// test sets only the opcode and count words of a zeroed buffer and expects either the packet's
// size, or zero for an unknown opcode or a packet longer than the words available.
struct PacketCase {
  const char* name;
  std::function<DWORD(WORD*)> build;
  std::vector<WORD> words;
};

// Every packet carries this context in words 2 and 3, low word first: 0xCCDD, then 0xAABB.
const DWORD kContext = 0xAABBCCDD;

TEST(ListPackets, EachKindHasItsHandComputedWords) {
  const PACKET_POINT line32[] = {{1, 2}, {-3, 70000}};
  const PACKET_POINT line16[] = {{1, 2}, {3, 4}, {-1, 5}};
  const PACKET_POINT triangle[] = {{1, 2}, {3, 4}, {5, 6}};
  const PACKET_POINT quad[] = {{1, 2}, {3, 4}, {5, 6}, {7, -8}};
  // 70000 does not fit 16 bits and appears as 0x1170, 0x0001. A polyline mask of 7 is built as 6,
  // because bit 0 is cleared. A polygon takes at most four points, so five points yield no words.
  const PacketCase cases[] = {
      {"colour, palette index 7", [](WORD* out) { return BuildColourPacket(out, kContext, 7, TRUE); },
       {0x0402, 0, 0xCCDD, 0xAABB, 7, 0, 0, 0, 0, 0}},
      // Red 255 -> 1.0f, green 0 -> 0.0f, blue 51 -> 0.2f (0x3E4CCCCD).
      {"colour, true colour", [](WORD* out) { return BuildColourPacket(out, kContext, 0x3300FF, FALSE); },
       {0x0402, 0, 0xCCDD, 0xAABB, 0x0000, 0x3F80, 0, 0, 0xCCCD, 0x3E4C}},
      {"polyline, 32-bit", [&](WORD* out) { return BuildPolylinePacket(out, kContext, line32, 2, 2, TRUE); },
       {0x0A02, 2, 0xCCDD, 0xAABB, 2, 0, 1, 0, 2, 0, 0xFFFD, 0xFFFF, 0x1170, 0x0001}},
      {"polyline, 16-bit", [&](WORD* out) { return BuildPolylinePacket(out, kContext, line16, 3, 6, FALSE); },
       {0x0602, 3, 0xCCDD, 0xAABB, 6, 0, 1, 2, 3, 4, 0xFFFF, 5}},
      {"polyline, bit 0 never set", [&](WORD* out) { return BuildPolylinePacket(out, 0, line16, 3, 7, FALSE); },
       {0x0602, 3, 0, 0, 6, 0, 1, 2, 3, 4, 0xFFFF, 5}},
      {"polygon, 16-bit", [&](WORD* out) { return BuildPolygonPacket(out, kContext, triangle, 3, FALSE); },
       {0x0302, 3, 0xCCDD, 0xAABB, 1, 2, 3, 4, 5, 6}},
      {"polygon, 32-bit", [&](WORD* out) { return BuildPolygonPacket(out, kContext, quad, 4, TRUE); },
       {0x0902, 4, 0xCCDD, 0xAABB, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 0xFFF8, 0xFFFF}},
      {"polygon of 5 points: none", [&](WORD* out) { return BuildPolygonPacket(out, kContext, quad, 5, TRUE); },
       {}},
  };
  for (const PacketCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The extra room lets an overlong write stay inside the array, where the comparison below
    // shows it.
    WORD out[PACKET_MAX_WORDS + 8];
    const DWORD words = c.build(out);
    EXPECT_EQ(std::vector<WORD>(out, out + words), c.words);
    if (words) {
      EXPECT_EQ(PacketWords(out, words), words);  // the size rule agrees with the builder
    }
  }
}

TEST(ListPackets, SizeRuleSkipsEveryKindAndStopsAtAnythingElse) {
  struct SizeCase {
    std::vector<WORD> head;  // opcode and count
    DWORD available;
    DWORD words;
  };
  // A polyline carries one two-word mask per group of 32 points, the first inside its six header
  // words: 65 sixteen-bit points form three groups, giving 6 + 130 + 4 words.
  const SizeCase cases[] = {
      {{0x0402, 0}, 100, 10},
      {{0x0A02, 40}, 200, 6 + 160 + 2},  // two groups of 32: a second mask
      {{0x0602, 64}, 200, 6 + 128 + 2},
      {{0x0602, 65}, 200, 6 + 130 + 4},
      {{0x0302, 4}, 100, 12},
      {{0x0902, 3}, 100, 16},
      {{0x0501, 8}, 100, 20},  // 8 + 4k bytes
      {{0x0101, 0x0101}, 100, 0},
      {{0x0402, 0}, 9, 0},  // runs past the words available
      {{0x1234, 1}, 100, 0},
  };
  for (const SizeCase& c : cases) {
    std::vector<WORD> words(200, 0);
    words[0] = c.head[0];
    words[1] = c.head[1];
    EXPECT_EQ(PacketWords(words.data(), c.available), c.words) << std::hex << c.head[0];
  }
}

}  // namespace
