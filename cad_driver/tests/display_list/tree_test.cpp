// The leaf tree: growth, boxes, replay, traversal, removal and the byte counter.
#include "recording_sink.h"

#include <set>

namespace display_list_test {
namespace {

// Context value stamped into every packet these tests build. Replay checks expect it to stay in
// the stored words while the posted copies may carry another surface's context.
const DWORD kContext = 0xC0DE0001;

// A one-segment 32-bit polyline from (x, y) to (x + 5, y + 1): 14 words.
void StoreSegment(DISPLAY_LIST* list, LONG x, LONG y) {
  const PACKET_POINT points[2] = {{x, y}, {x + 5, y + 1}};
  WORD packet[PACKET_MAX_WORDS];
  // Mask 2 sets bit 1, the segment ending at point 1. Over four points, 0xE marks three segments
  // and clearing the middle one leaves 0xA, as the cleanup test shows. TRUE builds the 32-bit
  // form.
  const DWORD words = BuildPolylinePacket(packet, kContext, points, 2, 2, TRUE);
  // The box passed with the packet is what the leaf and node boxes are later compared against.
  const DL_BOX box = PointsBox(points, 2);
  ASSERT_TRUE(StoreDisplayPacket(list, packet, words, &box));
}

// Builds the same two points as StoreSegment, so it matches a segment stored from the same (x, y).
// Returns whether a drawn segment was found and removed. The last TRUE asks for 32-bit packets,
// which a FALSE never matches.
BOOL RemoveSegment(DISPLAY_LIST* list, LONG x, LONG y) {
  const PACKET_POINT points[2] = {{x, y}, {x + 5, y + 1}};
  return RemoveMatching(list, points, 2, FALSE, TRUE);
}

bool SameBox(const DL_BOX& a, const DL_BOX& b) {
  // Compares all four sides exactly, so a box one unit too wide on any side fails.
  return a.minX == b.minX && a.maxX == b.maxX && a.minY == b.minY && a.maxY == b.maxY;
}

bool Contains(const DL_BOX& outer, const DL_BOX& inner) {
  // Inclusive on every side: a box equal to outer is contained.
  return outer.minX <= inner.minX && inner.maxX <= outer.maxX && outer.minY <= inner.minY && inner.maxY <= outer.maxY;
}

// Checks parent links, indexes, levels and boxes below `node`, collecting the leaves left to right. Boxes are
// exact while nothing was removed; removal never shrinks them, so after it they only contain their children.
void CheckNode(const DISPLAY_LIST& list, const DL_NODE* node, std::vector<const DL_LEAF*>* leaves,
               bool exact = true) {
  // Starts from the empty box and widens it by each child in turn, so a node with no children
  // compares against the empty box.
  DL_BOX children = EmptyBox();
  for (WORD i = 0; i < list.fanout; ++i) {
    const void* child = node->children[i];
    // Slots can be empty: the rightmost nodes of a growing tree fill from slot 0, and removal
    // frees leaves out of the middle.
    if (!child) continue;
    // Only level-1 nodes hold leaves. Higher nodes hold nodes exactly one level lower, checked
    // below.
    if (node->level == 1) {
      const DL_LEAF* leaf = static_cast<const DL_LEAF*>(child);
      EXPECT_EQ(leaf->parent, node);
      EXPECT_EQ(leaf->index, i);
      // A leaf keeps copies of its entry's box and primitive count, and both copies must agree
      // with the entry.
      EXPECT_TRUE(SameBox(leaf->box, leaf->entry.box));
      EXPECT_EQ(leaf->primitives, leaf->entry.primitives);
      WidenBox(&children, &leaf->box);
      leaves->push_back(leaf);
    } else {
      const DL_NODE* below = static_cast<const DL_NODE*>(child);
      EXPECT_EQ(below->parent, node);
      EXPECT_EQ(below->index, i);
      EXPECT_EQ(below->level, node->level - 1);
      WidenBox(&children, &below->box);
      // Descends depth-first in slot order, so leaves are pushed left to right as the leaf links
      // should list them.
      CheckNode(list, below, leaves, exact);
    }
  }
  if (exact)
    EXPECT_TRUE(SameBox(node->box, children)) << "level " << node->level;
  else
    EXPECT_TRUE(Contains(node->box, children)) << "level " << node->level;
}

// Checks the whole tree from the root. The current leaf, where new packets go, must be the
// rightmost one.
void CheckTree(const DISPLAY_LIST& list) {
  std::vector<const DL_LEAF*> inOrder;
  CheckNode(list, list.root, &inOrder);
  EXPECT_EQ(inOrder, Leaves(list));  // the links run left to right
  EXPECT_EQ(inOrder.back(), list.currentLeaf);
  for (const DL_LEAF* leaf : inOrder) {
    // Each leaf starts with its own colour packet, so a leaf replayed alone still draws in the
    // right colour.
    EXPECT_EQ(leaf->entry.words[0], PACKET_COLOUR);  // each leaf replays alone
    EXPECT_EQ(leaf->entry.words[leaf->entry.used], 0x0101);
    // One word of capacity is kept free so the 0x0101 word after the used words always fits.
    EXPECT_LE(leaf->entry.used, list.capacity - 1);
  }
}

using DisplayListTree = DisplayListTest;

TEST_F(DisplayListTree, GrowsToTheRightOverSeveralLevels) {
  // The root level is the smallest L with fanout^L at least the leaf count. With fanout 2, 8
  // leaves need 2^3 and 9 leaves need 16, so level 4. With fanout 3, 20 leaves fit in 27, so level
  // 3.
  struct GrowthCase {
    WORD fanout;
    int leaves;
    WORD rootLevel;
  };
  // A leaf of the smallest capacity holds its colour packet and 9 segments.
  for (const GrowthCase& c : {GrowthCase{2, 8, 3}, GrowthCase{3, 20, 3}, GrowthCase{2, 9, 4}}) {
    SCOPED_TRACE(c.fanout);
    // Set before the list is defined so it is built with this fanout and the smallest leaf
    // capacity.
    SetDisplayListShape(c.fanout, DL_CAPACITY_MIN);
    DISPLAY_LIST* list = recorder.Define(1);
    ASSERT_TRUE(StoreListColour(list, 3));
    // Segment i runs from (10i, i) to (10i + 5, i + 1), and 9 per leaf makes exactly c.leaves full
    // leaves.
    for (int i = 0; i < 9 * c.leaves; ++i) StoreSegment(list, 10 * i, i);
    EXPECT_EQ(list->root->level, c.rootLevel);
    const std::vector<const DL_LEAF*> leaves = Leaves(*list);
    ASSERT_EQ(leaves.size(), static_cast<size_t>(c.leaves));
    CheckTree(*list);
    DWORD bytes = 0;
    for (int i = 0; i < c.leaves; ++i) {
      EXPECT_EQ(leaves[i]->primitives, 9);
      const int first = 9 * i, last = 9 * i + 8;
      // Leaf i holds segments 9i to 9i + 8. Leaf 1, for example, spans x 90 to 175 and y 9 to 18.
      EXPECT_TRUE(SameBox(leaves[i]->box, DL_BOX{10 * first, 10 * last + 5, first, last + 1})) << i;
      // The byte counter counts two bytes per used word, summed over every leaf of every list.
      bytes += 2 * leaves[i]->entry.used;
    }
    EXPECT_EQ(DisplayListBytes(), bytes);
    // The list's own box mirrors the root's box.
    EXPECT_TRUE(SameBox(list->box, list->root->box));
    ReleaseDisplayList(list);
    EXPECT_EQ(DisplayListBytes(), 0u);
  }
}

TEST_F(DisplayListTree, ReplaysLeavesInOrderRewritingContextsForAnotherSurface) {
  SetDisplayListShape(2, DL_CAPACITY_MIN);
  DISPLAY_LIST* list = recorder.Define(1);
  StoreListColour(list, 3);
  for (int i = 0; i < 27; ++i) StoreSegment(list, 10 * i, 0);
  const std::vector<const DL_LEAF*> leaves = Leaves(*list);
  ASSERT_EQ(leaves.size(), 3u);

  // A null window draws every leaf.
  DrawDisplayList(list, nullptr);
  // Each leaf posts a surface-mode state of 0 followed by its words, so three leaves give six
  // posts.
  ASSERT_EQ(recorder.posts.size(), 6u);
  for (size_t i = 0; i < 3; ++i) {
    const Posted& mode = recorder.posts[2 * i];
    EXPECT_EQ(mode.kind, Posted::kState);
    EXPECT_EQ(mode.state, DL_SURFACE_MODE);
    EXPECT_EQ(mode.value, 0);
    const Posted& leaf = recorder.posts[2 * i + 1];
    ASSERT_EQ(leaf.kind, Posted::kLeaf);
    const DL_ENTRY& entry = leaves[i]->entry;
    ASSERT_EQ(leaf.words.size(), entry.used + 2u);  // used / 2 + 1 units: the fill word and one more
    EXPECT_EQ(std::vector<WORD>(leaf.words.begin(), leaf.words.begin() + entry.used),
              std::vector<WORD>(entry.words, entry.words + entry.used));
    EXPECT_EQ(leaf.words[entry.used], 0x0101);
  }

  recorder.posts.clear();
  // A different surface context makes replay stamp that context into every packet of the posted
  // copy.
  recorder.surfaceContext = 0x12345678;
  DrawDisplayList(list, nullptr);
  const std::vector<Posted> replayed = recorder.Of(Posted::kLeaf);
  ASSERT_EQ(replayed.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const std::vector<WORD>& words = replayed[i].words;
    const DWORD used = leaves[i]->entry.used;
    DWORD packets = 0;
    // Walks the posted words packet by packet, using PacketWords to step to the next packet start.
    for (DWORD at = 0; at < used; at += PacketWords(&words[at], used - at), ++packets)
      EXPECT_EQ(PacketContext(&words[at]), 0x12345678u) << "leaf " << i << " word " << at;
    EXPECT_EQ(packets, 10u);  // colour packet and 9 segments
    EXPECT_EQ(PacketContext(leaves[i]->entry.words), kContext);  // the list keeps its own
  }
}

TEST_F(DisplayListTree, ALeafOfPacketsForTwoSurfacesIsRewrittenWhole) {
  // A polyline for the full-screen surface lands in the current viewport's list beside its own packets.
  DISPLAY_LIST* list = recorder.Define(1);
  StoreListColour(list, 3);
  StoreSegment(list, 0, 0);
  const PACKET_POINT points[2] = {{50, 0}, {60, 0}};
  WORD packet[PACKET_MAX_WORDS];
  const DWORD words = BuildPolylinePacket(packet, 0xF00, points, 2, 2, TRUE);
  const DL_BOX box = PointsBox(points, 2);
  StoreDisplayPacket(list, packet, words, &box);
  DrawDisplayList(list, nullptr);
  const std::vector<Posted> leaf = recorder.Of(Posted::kLeaf);
  ASSERT_EQ(leaf.size(), 1u);
  // The colour packet fills words 0 to 9, the segment 10 to 23, and the 0xF00 polyline starts at
  // 24. The posted copy carries kContext in all three.
  EXPECT_EQ(PacketContext(&leaf[0].words[0]), kContext);
  EXPECT_EQ(PacketContext(&leaf[0].words[10]), kContext);
  EXPECT_EQ(PacketContext(&leaf[0].words[24]), kContext);
  // The stored copy keeps the context the packet was stored with.
  EXPECT_EQ(PacketContext(&list->currentLeaf->entry.words[24]), 0xF00u);
}

TEST_F(DisplayListTree, WindowBoxCullsLeavesInFullDrawsAndTraversals) {
  SetDisplayListShape(2, DL_CAPACITY_MIN);
  DISPLAY_LIST* list = recorder.Define(1);
  StoreListColour(list, 3);
  for (int i = 0; i < 9 * 6; ++i) StoreSegment(list, 10 * i, 0);  // leaf k covers x 90k .. 90k + 85
  const std::vector<const DL_LEAF*> leaves = Leaves(*list);
  struct WindowCase {
    const char* name;
    bool hasWindow;
    DL_BOX window;
    std::vector<int> drawn;
  };
  // Each leaf spans y 0 to 1, and window edges count as overlap. x 175 to 180 touches leaf 1's
  // right edge and leaf 2's left edge. y 2 to 10 lies wholly above every leaf.
  const WindowCase cases[] = {
      {"no window", false, {}, {0, 1, 2, 3, 4, 5}},
      {"inside leaf 2", true, {200, 210, -5, 5}, {2}},
      {"touching leaves 1 and 2 at their edges", true, {175, 180, 1, 1}, {1, 2}},
      {"leaves 3 to 5", true, {300, 100000, 0, 0}, {3, 4, 5}},
      {"above everything", true, {0, 1000, 2, 10}, {}},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    const DL_BOX* window = c.hasWindow ? &c.window : nullptr;
    std::vector<std::vector<WORD>> expected;
    for (int index : c.drawn) {
      const DL_ENTRY& entry = leaves[index]->entry;
      // Posted leaves carry two words past used, the 0x0101 word and one more, so the expectation
      // takes them too.
      expected.emplace_back(entry.words, entry.words + entry.used + 2);
    }
    // Collects the posted leaf words and clears the posts, so each draw is compared alone.
    auto drawnWords = [&] {
      std::vector<std::vector<WORD>> out;
      for (const Posted& posted : recorder.Of(Posted::kLeaf)) out.push_back(posted.words);
      recorder.posts.clear();
      return out;
    };
    DrawDisplayList(list, window);
    EXPECT_EQ(drawnWords(), expected) << "full draw";
    // A traversal with the same window must visit exactly the leaves the full draw did.
    ASSERT_TRUE(StartTraversal(list, window));
    EXPECT_TRUE(StepTraversal(list));  // runs to completion in one step
    EndTraversal(list);
    EXPECT_EQ(drawnWords(), expected) << "traversal";
  }
}

TEST_F(DisplayListTree, AutoCleanUpErasesAPolygonByRewritingItsOpcode) {
  SetAutoCleanUp(TRUE);
  DISPLAY_LIST* list = recorder.Define(1);
  const PACKET_POINT first[3] = {{0, 0}, {10, 0}, {0, 10}};
  const PACKET_POINT second[3] = {{50, 50}, {60, 50}, {50, 60}};
  WORD a[16], b[16];
  const DWORD aWords = BuildPolygonPacket(a, kContext, first, 3, TRUE);
  const DWORD bWords = BuildPolygonPacket(b, kContext, second, 3, TRUE);
  const DL_BOX aBox = PointsBox(first, 3), bBox = PointsBox(second, 3);
  StoreListColour(list, 5);
  StoreDisplayPacket(list, a, aWords, &aBox);
  StoreDisplayPacket(list, b, bWords, &bBox);
  const DWORD bytes = DisplayListBytes();

  StoreListColour(list, 0);  // the erase colour: its packet is not kept
  // Storing the same polygon in the erase colour removes it, so the store reports success though
  // nothing new is kept.
  EXPECT_TRUE(StoreDisplayPacket(list, a, aWords, &aBox));
  const DL_ENTRY& entry = list->currentLeaf->entry;
  // All three packets stay in place: the erased polygon is marked by rewriting its opcode rather
  // than dropped. This is why the byte count below is unchanged.
  EXPECT_EQ(Opcodes(entry.words, entry.used), (std::vector<WORD>{0x0402, 0x0501, 0x0902}));
  EXPECT_EQ(entry.words[10 + 1], 6);  // count doubled: 8 + 4k bytes is still the packet's size
  // Two polygons were drawn and one erased.
  EXPECT_EQ(list->currentLeaf->primitives, 1);
  EXPECT_EQ(DisplayListBytes(), bytes);  // nothing stored

  // The rewritten packet no longer matches, so a repeat erase returns FALSE.
  EXPECT_FALSE(RemoveMatching(list, first, 3, TRUE, TRUE));  // a second erase finds nothing
  recorder.surfaceContext = 0x77;
  DrawDisplayList(list, nullptr);
  const std::vector<Posted> leaf = recorder.Of(Posted::kLeaf);
  ASSERT_EQ(leaf.size(), 1u);
  EXPECT_EQ(PacketContext(&leaf[0].words[10]), 0x77u);  // removed packets are rewritten too
}

TEST_F(DisplayListTree, AutoCleanUpClearsSingleSegmentsOfAPolyline) {
  DISPLAY_LIST* list = recorder.Define(1);
  const PACKET_POINT points[4] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};
  WORD packet[PACKET_MAX_WORDS];
  const DWORD words = BuildPolylinePacket(packet, kContext, points, 4, 0xE, TRUE);
  const DL_BOX box = PointsBox(points, 4);
  StoreListColour(list, 5);
  StoreDisplayPacket(list, packet, words, &box);
  DL_LEAF* leaf = list->currentLeaf;
  EXPECT_EQ(leaf->primitives, 3);
  // The polyline starts at word 10, after the 10-word colour packet, and its segment mask is the
  // 32-bit value at its word 4.
  const WORD* mask = leaf->entry.words + 10 + 4;

  const PACKET_POINT middle[2] = {{10, 0}, {20, 0}};
  const PACKET_POINT reversed[2] = {{20, 0}, {10, 0}};
  // Matching follows direction: the same segment given end first is not found.
  EXPECT_FALSE(RemoveMatching(list, reversed, 2, FALSE, TRUE));
  EXPECT_TRUE(RemoveMatching(list, middle, 2, FALSE, TRUE));
  // 0xE with bit 2, the segment ending at point 2, cleared gives 0xA.
  EXPECT_EQ(ReadPacketLong(mask), 0xAu);
  EXPECT_EQ(leaf->primitives, 2);
  // The leaf of the last successful removal is remembered.
  EXPECT_EQ(list->lastHitLeaf, leaf);
  // The bit is already clear, so the same segment cannot be removed twice.
  EXPECT_FALSE(RemoveMatching(list, middle, 2, FALSE, TRUE));
  EXPECT_FALSE(RemoveMatching(list, middle, 2, FALSE, FALSE));  // a 16-bit target never matches 32-bit packets

  // Erasing through the store path: a colour-0 polyline removes each of its drawn segments.
  SetAutoCleanUp(TRUE);
  StoreListColour(list, 0);
  // The colour-0 store clears the two remaining segments, bits 1 and 3, which drops the leaf's
  // primitive count to zero.
  StoreDisplayPacket(list, packet, words, &box);
  // The leaf's last primitive went, and it was the only leaf: the list starts anew.
  EXPECT_EQ(list->colour, -1);
  ASSERT_NE(list->root, nullptr);
  EXPECT_EQ(list->currentLeaf->entry.used, 0);
  EXPECT_EQ(DisplayListBytes(), 0u);
}

TEST_F(DisplayListTree, EmptiedLeavesAreFreedAndTheTreeKeepsGrowing) {
  SetDisplayListShape(2, DL_CAPACITY_MIN);
  DISPLAY_LIST* list = recorder.Define(1);
  StoreListColour(list, 3);
  // 45 segments fill exactly five leaves of nine.
  for (int i = 0; i < 9 * 5; ++i) StoreSegment(list, 10 * i, 0);
  std::vector<const DL_LEAF*> leaves = Leaves(*list);
  ASSERT_EQ(leaves.size(), 5u);

  const DWORD middleBytes = 2u * leaves[2]->entry.used;
  const DWORD before = DisplayListBytes();
  // Segments 18 to 26 are all of leaf 2. Removing them frees the leaf, and its bytes leave the
  // counter.
  for (int i = 18; i < 27; ++i) EXPECT_TRUE(RemoveSegment(list, 10 * i, 0));
  EXPECT_EQ(DisplayListBytes(), before - middleBytes);
  EXPECT_EQ(Leaves(*list), (std::vector<const DL_LEAF*>{leaves[0], leaves[1], leaves[3], leaves[4]}));
  // The remembered hit leaf was the one freed, so it is cleared.
  EXPECT_EQ(list->lastHitLeaf, nullptr);

  // The newest leaf goes: the one before it is current, and its now empty level-1 node with it.
  for (int i = 36; i < 45; ++i) EXPECT_TRUE(RemoveSegment(list, 10 * i, 0));
  EXPECT_EQ(list->currentLeaf, leaves[3]);
  // Three leaves remain, and 36 new segments add four more: seven.
  for (int i = 100; i < 100 + 9 * 4; ++i) StoreSegment(list, 10 * i, 0);
  EXPECT_EQ(Leaves(*list).size(), 7u);
  for (const DL_LEAF* leaf : Leaves(*list)) EXPECT_NE(leaf->primitives, 0);
  std::vector<const DL_LEAF*> inOrder;
  // Not exact: the boxes above the freed leaves were not shrunk.
  CheckNode(*list, list->root, &inOrder, false);
  EXPECT_EQ(inOrder, Leaves(*list));

  // Removing everything leaves a fresh, empty list.
  for (int i = 0; i < 18; ++i) EXPECT_TRUE(RemoveSegment(list, 10 * i, 0));
  for (int i = 27; i < 36; ++i) EXPECT_TRUE(RemoveSegment(list, 10 * i, 0));
  for (int i = 100; i < 100 + 9 * 4; ++i) EXPECT_TRUE(RemoveSegment(list, 10 * i, 0));
  EXPECT_EQ(Leaves(*list).size(), 1u);
  EXPECT_EQ(list->root->level, 1);
  EXPECT_EQ(DisplayListBytes(), 0u);
}

TEST_F(DisplayListTree, InitialisingOneListKeepsTheOtherListsBytes) {
  DISPLAY_LIST* one = recorder.Define(1);
  DISPLAY_LIST* two = recorder.Define(2);
  StoreListColour(one, 3);
  StoreSegment(one, 0, 0);
  StoreListColour(two, 4);
  StoreSegment(two, 0, 0);
  StoreSegment(two, 50, 0);
  // Taken before the other list is initialised, to show that initialising it leaves this list's
  // bytes alone.
  const DWORD twoBytes = two->bytes;
  EXPECT_EQ(DisplayListBytes(), one->bytes + twoBytes);
  ASSERT_TRUE(InitialiseDisplayList(one));  // what it held is released first
  EXPECT_EQ(DisplayListBytes(), twoBytes);
  ReleaseDisplayList(two);
  EXPECT_EQ(DisplayListBytes(), 0u);  // no underflow
}

// An allocator that fails once its budget is spent and knows every live block.
std::set<void*> g_live;
// How many allocations may still succeed.
int g_budget = 0;
void* BudgetAllocate(DWORD bytes) {
  // Post-decrement: with a budget of 0 the very next call fails, and every call after it fails
  // too.
  if (g_budget-- <= 0) return nullptr;
  void* block = malloc(bytes);
  g_live.insert(block);
  return block;
}
void BudgetFree(void* block) {
  g_live.erase(block);
  free(block);
}

TEST_F(DisplayListTree, RunningOutOfMemoryReleasesTheListAndMarksItInvalid) {
  // Fail at each allocation growth needs in turn (leaf, leaf words, new root, chain node).
  for (int spare = 0; spare < 6; ++spare) {
    SCOPED_TRACE(spare);
    SetDisplayListAllocator(BudgetAllocate, BudgetFree);
    SetDisplayListShape(2, DL_CAPACITY_MIN);
    // A generous budget so that setup never fails.
    g_budget = 1000;
    DISPLAY_LIST* list = recorder.Define(1);
    StoreListColour(list, 3);
    for (int i = 0; i < 18; ++i) StoreSegment(list, 10 * i, 0);  // two full leaves
    g_budget = spare;
    BOOL stored = TRUE;
    // Stores until one fails. The 182 further segments give the failure plenty of room to come.
    for (int i = 18; i < 200 && stored; ++i) {
      const PACKET_POINT points[2] = {{10 * i, 0}, {10 * i + 5, 1}};
      WORD packet[PACKET_MAX_WORDS];
      const DWORD words = BuildPolylinePacket(packet, kContext, points, 2, 2, TRUE);
      const DL_BOX box = PointsBox(points, 2);
      stored = StoreDisplayPacket(list, packet, words, &box);
    }
    // A failed store releases the whole list: invalid, no root, no live blocks, and a counter of
    // zero.
    EXPECT_FALSE(stored);
    EXPECT_TRUE(list->invalid);
    EXPECT_EQ(list->root, nullptr);
    EXPECT_TRUE(g_live.empty()) << g_live.size() << " blocks leaked";
    EXPECT_EQ(DisplayListBytes(), 0u);

    // The next redraw asks AutoCAD to regenerate and starts the list anew.
    g_budget = 1000;
    Record redraw(8);
    redraw.Word(0, 24).Word(2, 7).Word(4, 0).Word(6, 1);
    DL_REQUEST request = redraw.request();
    RedrawControl(&request);
    EXPECT_EQ(redraw.status(), 0);
    EXPECT_FALSE(list->invalid);
    EXPECT_NE(list->root, nullptr);
    ReleaseDisplayList(list);
    recorder.lists.clear();
    EXPECT_TRUE(g_live.empty());
    SetDisplayListAllocator(nullptr, nullptr);
  }
}

}  // namespace
}  // namespace display_list_test
