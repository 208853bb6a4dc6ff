// A sink that records what the display lists post, with viewports whose lists live in the recorder.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "display_list.h"
#include "list_requests.h"

namespace display_list_test {

struct Posted {
  enum Kind { kBatch, kLeaf, kState, kColour, kSelect } kind = kBatch;
  std::vector<WORD> words;  // batch and leaf posts (a leaf: units * 2 words)
  int value = 0;            // state value, colour code or viewport
  DL_STATE_PACKET state = DL_LINE_PATTERN;
  BOOL always = FALSE;
};

struct Recorder {
  DWORD surfaceContext = 0xC0DE0001;
  std::map<WORD, DISPLAY_LIST> lists;  // by viewport number (addresses stay put)
  std::map<WORD, DL_BOX> windows;
  std::vector<Posted> posts;
  std::vector<std::string> spyGlassFrames;
  DISPLAY_LIST_SINK sink{};

  Recorder();
  DISPLAY_LIST* Define(WORD viewport, DL_BOX window = {0, 1000, 0, 1000});
  void ReleaseAll();
  std::vector<Posted> Of(Posted::Kind kind) const;
};

// A request record being written: little-endian fields at byte offsets.
struct Record {
  std::vector<BYTE> bytes;
  explicit Record(size_t size) : bytes(size, 0) {}
  Record& Word(size_t offset, DWORD value);
  Record& Long(size_t offset, LONG value);
  DL_REQUEST request() { return {bytes.data(), static_cast<DWORD>(bytes.size())}; }
  WORD status() const { return static_cast<WORD>(bytes[2] | bytes[3] << 8); }
};

// A request-97 record with the given entries.
struct Vector {
  SHORT colour;
  LONG x1, y1, x2, y2;
  WORD viewport;
};
Record VectorBatch(const std::vector<Vector>& vectors);

// A request-133 record with `count` points.
Record Polyline(WORD viewport, SHORT colour, WORD style, const std::vector<PACKET_POINT>& points);

// A request-101 (wide) or request-6 record.
Record Polygon(WORD viewport, SHORT colour, WORD style, const std::vector<PACKET_POINT>& points, BOOL wide);

// Packets of a word buffer, walked by the size rule, as their opcodes.
std::vector<WORD> Opcodes(const WORD* words, DWORD count);

// The leaves of a list in their linked order.
std::vector<const DL_LEAF*> Leaves(const DISPLAY_LIST& list);

class DisplayListTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  Recorder recorder;
};

}  // namespace display_list_test
