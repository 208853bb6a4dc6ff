// The requests that feed lists (97, 133, 6 and 101) and redraw them (24), through the recording sink.
#include "recording_sink.h"

#include <sstream>

namespace display_list_test {
namespace {

// The posts as tokens: S<viewport> select, K<code> colour (K!<code> forced), W<opcode>x<count> batch packet,
// L leaf, and state packets P (line pattern), F (fill pattern), H (bracket), M (surface mode), B (buffer
// select), C (clear) with their values.
std::string Describe(const std::vector<Posted>& posts) {
  std::ostringstream out;
  for (const Posted& posted : posts) {
    // A space goes only between tokens, never before the first one.
    if (out.tellp() > 0) out << ' ';
    switch (posted.kind) {
      case Posted::kSelect:
        out << 'S' << posted.value;
        break;
      case Posted::kColour:
        out << 'K' << (posted.always ? "!" : "") << posted.value;
        break;
      case Posted::kLeaf:
        out << 'L';
        break;
      case Posted::kBatch: {
        const std::vector<WORD> opcodes = Opcodes(posted.words.data(), static_cast<DWORD>(posted.words.size()));
        // A batch shows its first opcode in hex and its packet count: one 32-bit polyline prints
        // as Wa02x1.
        out << 'W' << std::hex << opcodes.front() << std::dec << 'x' << opcodes.size();
        break;
      }
      case Posted::kState:
        // The state value indexes the letter string, so DL_STATE_PACKET values 0 to 5 map onto P,
        // F, H, M, B and C in that order.
        out << "PFHMBC"[posted.state] << posted.value;
        break;
    }
  }
  return out.str();
}

// One posted 32-bit polyline, together with the viewport and colour in force when it was posted;
// points are compared coordinate by coordinate.
struct Chain {
  WORD viewport;
  SHORT colour;
  std::vector<PACKET_POINT> points;
  DWORD mask;
  bool operator==(const Chain& o) const {
    if (viewport != o.viewport || colour != o.colour || mask != o.mask || points.size() != o.points.size())
      return false;
    for (size_t i = 0; i < points.size(); ++i)
      if (points[i].x != o.points[i].x || points[i].y != o.points[i].y) return false;
    return true;
  }
};

// Prints a Chain in gtest failure messages, with the mask in hex.
std::ostream& operator<<(std::ostream& out, const Chain& chain) {
  out << "{vp " << chain.viewport << " colour " << chain.colour << " mask 0x" << std::hex << chain.mask << std::dec
      << " points";
  for (const PACKET_POINT& p : chain.points) out << " (" << p.x << "," << p.y << ")";
  return out << "}";
}

// The polylines posted to the batch, with the viewport selected and the colour posted before each.
std::vector<Chain> PostedChains(const std::vector<Posted>& posts) {
  std::vector<Chain> chains;
  // Viewport and colour carry forward from the latest select and colour posts; the colour is -1
  // until a colour has been posted.
  WORD viewport = 0;
  SHORT colour = -1;
  for (const Posted& posted : posts) {
    if (posted.kind == Posted::kSelect) viewport = static_cast<WORD>(posted.value);
    if (posted.kind == Posted::kColour) colour = static_cast<SHORT>(posted.value);
    // Only PACKET_POLYLINE32 batches count, and only the first packet of each batch is read: its
    // count from word 1, its mask from words 4 and 5.
    if (posted.kind != Posted::kBatch || posted.words[0] != PACKET_POLYLINE32) continue;
    Chain chain{viewport, colour, {}, ReadPacketLong(&posted.words[4])};
    for (DWORD i = 0; i < posted.words[1]; ++i) chain.points.push_back(PolylinePoint(posted.words.data(), i, TRUE));
    chains.push_back(chain);
  }
  return chains;
}

std::vector<PACKET_POINT> Row(int from, int to) {
  std::vector<PACKET_POINT> points;
  // Gives to - from + 1 points along y = 0.
  for (int x = from; x <= to; ++x) points.push_back({x, 0});
  return points;
}

std::vector<Vector> Contiguous(int count) {
  std::vector<Vector> vectors;
  // Unit segments laid end to end along y = 0 in colour 1 and viewport 1, each starting where the
  // previous one ended: 31 vectors make 32 points.
  for (int i = 0; i < count; ++i) vectors.push_back({1, i, 0, i + 1, 0, 1});
  return vectors;
}

using DisplayListRequests = DisplayListTest;

// In the mask, bit i set means the segment ending at point i is drawn, and bit 0 is never set. For
// (0,0), (1,1), (5,5), (6,6), mask 0xA sets bits 1 and 3, so the jump to (5,5) is left undrawn.
// The 31-point cases show that a chain never exceeds 31 points.
TEST_F(DisplayListRequests, VectorBatchesChainIntoPolylines) {
  struct ChainCase {
    const char* name;
    WORD viewports;
    std::vector<Vector> vectors;
    std::vector<Chain> chains;
  };
  // 29 unit vectors give 30 points; the disjoint vector would add two more, making 32, so it
  // starts a new chain.
  std::vector<Vector> breakAt30 = Contiguous(29);
  breakAt30.push_back({1, 100, 100, 101, 101, 1});
  // 28 vectors give 29 points; the jump and its end make 31, which fits. Bits 1 to 28 cover the
  // row, bit 29 is the undrawn jump and bit 30 the last segment.
  std::vector<Vector> breakAt29 = Contiguous(28);
  breakAt29.push_back({1, 100, 100, 101, 101, 1});
  std::vector<PACKET_POINT> jumped = Row(0, 28);
  jumped.push_back({100, 100});
  jumped.push_back({101, 101});
  const ChainCase cases[] = {
      {"a start at the last end extends the polyline",
       1,
       {{1, 0, 0, 1, 1, 1}, {1, 1, 1, 2, 0, 1}},
       {{1, 1, {{0, 0}, {1, 1}, {2, 0}}, 0x6}}},
      {"any other start adds a pair and leaves the jump undrawn",
       1,
       {{1, 0, 0, 1, 1, 1}, {1, 5, 5, 6, 6, 1}},
       {{1, 1, {{0, 0}, {1, 1}, {5, 5}, {6, 6}}, 0xA}}},
      {"entries are grouped by colour, each group in order",
       1,
       {{1, 0, 0, 1, 0, 1}, {2, 1, 0, 2, 0, 1}, {1, 1, 0, 3, 0, 1}, {2, 2, 0, 4, 0, 1}},
       {{1, 1, {{0, 0}, {1, 0}, {3, 0}}, 0x6}, {1, 2, {{1, 0}, {2, 0}, {4, 0}}, 0x6}}},
      {"a colour-0 entry anywhere keeps the order received",
       1,
       {{1, 0, 0, 1, 0, 1}, {0, 1, 0, 2, 0, 1}, {1, 1, 0, 3, 0, 1}},
       {{1, 1, {{0, 0}, {1, 0}}, 0x2}, {1, 0, {{1, 0}, {2, 0}}, 0x2}, {1, 1, {{1, 0}, {3, 0}}, 0x2}}},
      {"interleaved viewports are taken as runs",
       2,
       {{1, 0, 0, 1, 0, 1}, {1, 0, 0, 9, 9, 2}, {1, 1, 0, 2, 0, 1}, {1, 9, 9, 8, 8, 2}},
       {{1, 1, {{0, 0}, {1, 0}, {2, 0}}, 0x6}, {2, 1, {{0, 0}, {9, 9}, {8, 8}}, 0x6}}},
      {"a chain of 31 points is emitted before it grows", 1, Contiguous(31),
       {{1, 1, Row(0, 30), 0x7FFFFFFE}, {1, 1, Row(30, 31), 0x2}}},
      {"a break at 30 points goes into the next chain", 1, breakAt30,
       {{1, 1, Row(0, 29), 0x3FFFFFFE}, {1, 1, {{100, 100}, {101, 101}}, 0x2}}},
      {"a break at 29 points still fits", 1, breakAt29, {{1, 1, jumped, 0x1FFFFFFE | 0x40000000}}},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts clean: request state reset, old lists released and cleared, viewports 1 to
    // n redefined, and posts cleared so only this batch is seen.
    ResetDisplayListRequests();
    recorder.ReleaseAll();
    recorder.lists.clear();
    for (WORD v = 1; v <= c.viewports; ++v) recorder.Define(v);
    recorder.posts.clear();
    Record record = VectorBatch(c.vectors);
    DL_REQUEST request = record.request();
    // Entering the batch only gathers the chain, leaving it pending; EmitVectorChain is what posts
    // it.
    EnterVectorBatch(&request);
    EXPECT_TRUE(VectorChainPending());
    EmitVectorChain();
    EXPECT_EQ(PostedChains(recorder.posts), c.chains);
  }
}

TEST_F(DisplayListRequests, ChainsAreStoredWithAColourPacketOnlyWhenTheColourChanges) {
  DISPLAY_LIST* list = recorder.Define(1);
  Record first = VectorBatch({{3, 0, 0, 1, 1, 1}});
  Record second = VectorBatch({{3, 5, 5, 6, 6, 1}, {4, 6, 6, 7, 7, 1}});
  DL_REQUEST request = first.request();
  EnterVectorBatch(&request);
  EmitVectorChain();
  request = second.request();
  EnterVectorBatch(&request);
  EmitVectorChain();
  const DL_ENTRY& entry = list->currentLeaf->entry;
  // The second batch's colour-3 chain needs no colour packet because 3 is already stored; colour 4
  // needs one. The list therefore holds colour, line, line, colour, line.
  EXPECT_EQ(Opcodes(entry.words, entry.used), (std::vector<WORD>{0x0402, 0x0A02, 0x0A02, 0x0402, 0x0A02}));
  // A colour packet carries its palette index in word 4.
  EXPECT_EQ(entry.words[4], 3);  // palette index of the first colour
  EXPECT_EQ(list->colour, 4);
  // Each vector counts as one primitive: one in the first batch and two in the second.
  EXPECT_EQ(list->currentLeaf->primitives, 3);
  // Unlike the stored list, the surface receives a colour post before every chain, even when the
  // colour repeats.
  EXPECT_EQ(Describe(recorder.posts), "S1 S1 K3 Wa02x1 S1 S1 K3 Wa02x1 S1 S1 K4 Wa02x1");
}

TEST_F(DisplayListRequests, ErasedSegmentsNoLongerReplay) {
  // With AutoCleanUp on, a colour-0 entry removes the matching stored segment instead of being
  // stored.
  SetAutoCleanUp(TRUE);
  DISPLAY_LIST* list = recorder.Define(1);
  Record draw = VectorBatch({{3, 0, 0, 10, 10, 1}, {3, 20, 20, 30, 30, 1}});
  Record erase = VectorBatch({{0, 0, 0, 10, 10, 1}});
  DL_REQUEST request = draw.request();
  EnterVectorBatch(&request);
  EmitVectorChain();
  request = erase.request();
  EnterVectorBatch(&request);
  EmitVectorChain();
  // The erased segment goes, dropping the count from 2 to 1.
  EXPECT_EQ(list->currentLeaf->primitives, 1);
  request = erase.request();  // a second identical erase finds nothing
  EnterVectorBatch(&request);
  EmitVectorChain();
  EXPECT_EQ(list->currentLeaf->primitives, 1);

  recorder.posts.clear();
  DrawDisplayList(list, nullptr);
  const std::vector<Posted> leaves = recorder.Of(Posted::kLeaf);
  ASSERT_EQ(leaves.size(), 1u);
  EXPECT_EQ(Opcodes(leaves[0].words.data(), static_cast<DWORD>(leaves[0].words.size())),
            (std::vector<WORD>{0x0402, 0x0A02}));
  // The colour packet takes words 0 to 9, so the polyline's mask sits at words 14 and 15. The
  // stored chain is (0,0), (10,10), (20,20), (30,30); after the erase only bit 3 remains, and bit
  // 2, the jump, was never set.
  EXPECT_EQ(ReadPacketLong(&leaves[0].words[10 + 4]), 0x8u);  // only the segment (20,20)-(30,30) is drawn

  // Drawing again after the erase: the erase colour was never kept, the drawing colour is kept again.
  Record redraw = VectorBatch({{3, 40, 40, 50, 50, 1}});
  request = redraw.request();
  EnterVectorBatch(&request);
  EmitVectorChain();
  const DL_ENTRY& entry = list->currentLeaf->entry;
  EXPECT_EQ(Opcodes(entry.words, entry.used), (std::vector<WORD>{0x0402, 0x0A02, 0x0402, 0x0A02}));
  EXPECT_EQ(entry.words[4], 3);
  // The second colour packet starts at word 32: a 10-word colour packet plus a 22-word polyline of
  // four 32-bit points (6 + 16 words).
  EXPECT_EQ(entry.words[32 + 4], 3);  // not the background: the new segment stays visible
}

TEST_F(DisplayListRequests, PolylinesAreCutIntoPacketsOf32PointsSharingTheirEnds) {
  // The minimum leaf capacity makes the second packet overflow into a new leaf.
  SetDisplayListShape(DL_FANOUT_HARDWARE, DL_CAPACITY_MIN);
  DISPLAY_LIST* list = recorder.Define(1);
  std::vector<PACKET_POINT> points;
  // Points 0 to 30 descend from y = 100 to y = 70; from point 31 onwards y = x, so point 31 is
  // (31, 31).
  for (int i = 0; i < 40; ++i) points.push_back({i, i < 31 ? 100 - i : i});
  Record record = Polyline(1, 3, 0, points);
  DL_REQUEST request = record.request();
  EnterPolyline(&request);
  // The colour is posted forced (K!), then each 32-point packet goes out as its own batch.
  EXPECT_EQ(Describe(recorder.posts), "S1 K!3 Wa02x1 Wa02x1");
  const std::vector<Chain> chains = PostedChains(recorder.posts);
  ASSERT_EQ(chains.size(), 2u);
  EXPECT_EQ(chains[0].points.size(), 32u);
  // 32 points use mask bits 1 to 31. The second packet repeats point 31 as its start, so it holds
  // points 31 to 39 with bits 1 to 8 set.
  EXPECT_EQ(chains[0].mask, 0xFFFFFFFEu);
  EXPECT_EQ(chains[1].points.size(), 9u);
  EXPECT_EQ(chains[1].points[0].x, 31);
  EXPECT_EQ(chains[1].mask, 0x1FEu);
  // The second packet did not fit the first leaf: each leaf's box is its packet's, from the packet's first
  // point to the request's last.
  const std::vector<const DL_LEAF*> leaves = Leaves(*list);
  ASSERT_EQ(leaves.size(), 2u);
  EXPECT_EQ(leaves[0]->box.minX, 0);
  EXPECT_EQ(leaves[0]->box.maxX, 39);
  EXPECT_EQ(leaves[0]->box.minY, 31);  // point 31 is (31, 31), below the first packet's own points
  EXPECT_EQ(leaves[0]->box.maxY, 100);
  EXPECT_EQ(leaves[1]->box.minX, 31);
  EXPECT_EQ(leaves[1]->box.minY, 31);
  EXPECT_EQ(leaves[1]->box.maxY, 39);
  // Forty points give 39 segments, split between the two leaves.
  EXPECT_EQ(leaves[0]->primitives + leaves[1]->primitives, 39);
}

TEST_F(DisplayListRequests, PolylineColourAndStylePackets) {
  struct StyleCase {
    const char* name;
    SHORT colour;
    WORD style;
    std::string posts;
    bool stored;
  };
  // The cases share one list and run in order, so the second case finds colour 3 already stored by
  // the first. Styled lines are posted between fill-pattern packets but not stored; a negative
  // colour adds a line-pattern bracket outside those.
  const StyleCase cases[] = {
      {"plain: stored, colour posted once", 3, 0, "S1 K!3 Wa02x1", true},
      {"plain, same colour again: no colour packet", 3, 0, "S1 Wa02x1", true},
      {"styled: posted between the pattern packets, not stored", 3, 1, "S1 K!3 F1 Wa02x1 F0", false},
      {"negative colour: line pattern outside the fill pattern", -5, 1, "S1 K!-5 P1 F1 Wa02x1 F0 P0", false},
  };
  DISPLAY_LIST* list = recorder.Define(1);
  for (const StyleCase& c : cases) {
    SCOPED_TRACE(c.name);
    recorder.posts.clear();
    const WORD usedBefore = list->currentLeaf->entry.used;
    Record record = Polyline(1, c.colour, c.style, Row(0, 3));
    DL_REQUEST request = record.request();
    EnterPolyline(&request);
    EXPECT_EQ(Describe(recorder.posts), c.posts);
    // A case stores something exactly when the leaf's used word count changes.
    EXPECT_EQ(list->currentLeaf->entry.used != usedBefore, c.stored);
  }
}

TEST_F(DisplayListRequests, PolygonsAreQueuedThenReplayedGroupedByColour) {
  DISPLAY_LIST* list = recorder.Define(1);
  recorder.Define(2);
  const std::vector<PACKET_POINT> pentagon = {{0, 0}, {10, 0}, {12, 8}, {5, 14}, {-2, 8}};
  Record plain = Polygon(1, 5, 0, pentagon, TRUE);
  Record highlighted = Polygon(2, 6, 1, {{0, 0}, {10, 0}, {0, 10}}, TRUE);
  Record other = Polygon(1, 5, 0, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, TRUE);
  for (Record* record : {&plain, &highlighted, &other}) {
    DL_REQUEST request = record->request();
    // TRUE queues the wide form; nothing reaches the sink until the flush.
    EXPECT_TRUE(QueuePolygon(&request, TRUE));
  }
  EXPECT_TRUE(recorder.posts.empty());
  EXPECT_EQ(QueuedPolygons(TRUE), 3);
  // Clearing the flag shows that flushing marks a vector chain as pending again.
  SetVectorChainPending(FALSE);
  FlushPolygonQueues();
  // Colour 5 first (both of its polygons, viewport 1 made current once), then 6 in its bracket on viewport 2;
  // the pentagon in three triangles.
  EXPECT_EQ(Describe(recorder.posts), "S1 K5 W902x3 K5 W902x1 S2 K6 H1 W902x1 H0");
  EXPECT_EQ(QueuedPolygons(TRUE), 0);
  EXPECT_TRUE(VectorChainPending());
  const DL_ENTRY& entry = list->currentLeaf->entry;
  // Only viewport 1's polygons land in this list: one colour packet, then the pentagon's three
  // triangles and the square.
  EXPECT_EQ(Opcodes(entry.words, entry.used), (std::vector<WORD>{0x0402, 0x0902, 0x0902, 0x0902, 0x0902}));
  EXPECT_EQ(list->currentLeaf->primitives, 4);
  // The list's box comes from the pentagon, whose points reach -2 in x and 14 in y.
  EXPECT_EQ(list->box.minX, -2);
  EXPECT_EQ(list->box.maxY, 14);

  // A plain polyline in the highlighted polygon's colour repeats it: the surface drew unstored geometry.
  recorder.posts.clear();
  Record line = Polyline(1, 5, 0, Row(0, 1));
  DL_REQUEST request = line.request();
  EnterPolyline(&request);
  // The surface last drew in colour 6, so colour 5 is forced again even though the list already
  // stores it.
  EXPECT_EQ(Describe(recorder.posts), "S1 K!5 Wa02x1");
}

TEST_F(DisplayListRequests, PolygonQueuesFlushWhenFullAndIgnoreViewportZero) {
  recorder.Define(1);
  Record zero = Polygon(0, 5, 0, {{0, 0}, {1, 0}, {0, 1}}, FALSE);
  DL_REQUEST request = zero.request();
  // A polygon on viewport 0 is refused and queues nothing.
  EXPECT_FALSE(QueuePolygon(&request, FALSE));
  Record small = Polygon(1, 5, 0, {{0, 0}, {1, 0}, {0, 1}}, FALSE);
  for (int i = 0; i < 99; ++i) {
    request = small.request();
    QueuePolygon(&request, FALSE);
  }
  EXPECT_EQ(QueuedPolygons(FALSE), 99);
  EXPECT_TRUE(recorder.Of(Posted::kBatch).empty());
  request = small.request();
  // The hundredth polygon makes the narrow queue flush: all 100 go out, each as its own 16-bit
  // polygon batch.
  QueuePolygon(&request, FALSE);
  EXPECT_EQ(QueuedPolygons(FALSE), 0);
  EXPECT_EQ(recorder.Of(Posted::kBatch).size(), 100u);
  EXPECT_EQ(recorder.Of(Posted::kBatch)[0].words[0], PACKET_POLYGON16);
}

TEST_F(DisplayListRequests, CountsFromTheHostAreBoundedByTheRecord) {
  recorder.Define(1);
  // Request 97 claiming 1000 entries but holding 2.
  Record vectors = VectorBatch({{1, 0, 0, 1, 0, 1}, {1, 1, 0, 2, 0, 1}});
  // Overwrites the entry count to 1000 while the record holds only two entries.
  vectors.Word(4, 1000);
  DL_REQUEST request = vectors.request();
  EnterVectorBatch(&request);
  // Two contiguous entries make a chain of three points.
  EXPECT_EQ(VectorChainPoints(), 3);
  EmitVectorChain();

  // Request 133 claiming 500 points but holding 3.
  recorder.posts.clear();
  Record line = Polyline(1, 1, 0, Row(0, 2));
  line.Word(8, 500);
  request = line.request();
  EnterPolyline(&request);
  ASSERT_EQ(PostedChains(recorder.posts).size(), 1u);
  EXPECT_EQ(PostedChains(recorder.posts)[0].points.size(), 3u);

  // A polygon claiming 40 points is cut at the 12 its record holds: ten triangles.
  recorder.posts.clear();
  std::vector<PACKET_POINT> twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back({i, i * i});
  Record polygon = Polygon(1, 2, 0, twelve, TRUE);
  // The point count claims 40, but the record has room for only 12 points, which fan into 10
  // triangles.
  polygon.Word(6, 40);
  request = polygon.request();
  QueuePolygon(&request, TRUE);
  FlushPolygonQueues();
  const std::vector<Posted> batch = recorder.Of(Posted::kBatch);
  ASSERT_EQ(batch.size(), 1u);
  EXPECT_EQ(Opcodes(batch[0].words.data(), static_cast<DWORD>(batch[0].words.size())).size(), 10u);

  // A record too short for its header reads as zeros.
  Record stub(3);
  request = stub.request();
  // With 3 bytes the header fields read as zero, so neither request stores or gathers anything.
  EnterPolyline(&request);
  EnterVectorBatch(&request);
  EXPECT_EQ(VectorChainPoints(), 0);
}

TEST_F(DisplayListRequests, RedrawControl) {
  struct RedrawCase {
    const char* name;
    WORD flags;
    WORD viewport;
    bool forced;
    bool invalid2;
    WORD status;
    std::string posts;
    bool emptied1, emptied2;
    std::vector<std::string> spyGlassFrames;
  };
  // Viewport 0 means every list. Status 7 is written into the record beforehand, so an expected 7
  // means the status was left as sent. Emptying a list posts a select, buffer select 0 and clear
  // 0.
  const RedrawCase cases[] = {
      {"0x1570 does nothing", 0x1570, 0, false, false, 1, "", false, false, {}},
      {"bit 0 empties every list", 1, 0, true, false, 7, "S1 B0 C0 S2 B0 C0", true, true, {}},
      {"bit 0 for one viewport", 1, 2, false, false, 7, "S2 B0 C0", false, true, {}},
      {"0 with a forced invalidation: regenerate", 0, 0, true, false, 0, "S1 B0 C0 S2 B0 C0", true, true, {}},
      {"bit 1 with an invalid list: regenerate", 2, 2, false, true, 0, "S2 B0 C0", false, true, {}},
      {"0 draws every list fully", 0, 0, false, false, 1, "S1 M0 L S2 M0 L", false, false, {}},
      {"bit 1 traverses with the viewport windows", 2, 0, false, false, 1, "S1 M0 L S2", false, false, {"1", "2"}},
      {"bit 2 for one viewport", 4, 1, false, false, 1, "S1 M0 L", false, false, {"1"}},
      {"bit 4 draws fully within the window", 0x10, 0, false, false, 1, "S1 M0 L S2", false, false, {}},
      {"bit 3 releases the traversal stacks", 8, 0, false, false, 1, "", false, false, {}},
  };
  for (const RedrawCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetDisplayListRequests();
    recorder.ReleaseAll();
    recorder.lists.clear();
    recorder.spyGlassFrames.clear();
    DISPLAY_LIST* one = recorder.Define(1, {0, 1000, 0, 1000});
    // Both lists draw inside 0 to 10, which lies outside list 2's window, so windowed traversal
    // selects viewport 2 but posts no leaf for it.
    DISPLAY_LIST* two = recorder.Define(2, {5000, 6000, 0, 1000});  // its window shows none of its drawing
    for (DISPLAY_LIST* list : {one, two}) {
      const PACKET_POINT points[2] = {{0, 0}, {10, 10}};
      WORD packet[PACKET_MAX_WORDS];
      const DWORD words = BuildPolylinePacket(packet, recorder.surfaceContext, points, 2, 2, TRUE);
      const DL_BOX box = PointsBox(points, 2);
      // Each list gets a colour and one stored two-point polyline, so every case starts with
      // non-empty lists.
      StoreListColour(list, 3);
      StoreDisplayPacket(list, packet, words, &box);
    }
    if (c.forced) ForceDisplayListInvalidation();
    if (c.invalid2) two->invalid = TRUE;
    recorder.posts.clear();
    Record record(8);
    // Opcode 24, status 7, flags and viewport at bytes 0, 2, 4 and 6.
    record.Word(0, 24).Word(2, 7).Word(4, c.flags).Word(6, c.viewport);
    DL_REQUEST request = record.request();
    RedrawControl(&request);
    EXPECT_EQ(record.status(), c.status);
    EXPECT_EQ(Describe(recorder.posts), c.posts);
    EXPECT_EQ(one->currentLeaf->entry.used == 0, c.emptied1);
    EXPECT_EQ(two->currentLeaf->entry.used == 0, c.emptied2);
    // Whatever the flags, the invalid flag, the forced invalidation and list 1's traversal all end
    // cleared.
    EXPECT_FALSE(two->invalid);
    EXPECT_FALSE(DisplayListInvalidationForced());
    EXPECT_EQ(recorder.spyGlassFrames, c.spyGlassFrames);
    EXPECT_EQ(one->traversal, nullptr);
  }
}

TEST_F(DisplayListRequests, BackgroundPrimitivesAreReportedForTheOptionsDialog) {
  DISPLAY_LIST* list = recorder.Define(1);
  recorder.Define(2);
  EXPECT_FALSE(AnyListHasBackground());
  // SetUp leaves AutoCleanUp off, so this colour-0 vector is stored and marks the list as having
  // background.
  Record draw = VectorBatch({{0, 0, 0, 10, 10, 1}});  // AutoCleanUp off: colour 0 is stored
  DL_REQUEST request = draw.request();
  EnterVectorBatch(&request);
  EmitVectorChain();
  EXPECT_TRUE(list->hasBackground);
  EXPECT_TRUE(AnyListHasBackground());
}

}  // namespace
}  // namespace display_list_test
