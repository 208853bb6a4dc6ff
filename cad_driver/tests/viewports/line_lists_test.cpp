// The highlight-segment and dotted-line lists: toggling, free-slot reuse, refusal when full, and what
// requests 96 and 73 post.
#include <algorithm>

#include "list_requests.h"
#include "viewport_fixture.h"

namespace cad_viewports::testing {
namespace {

// A vertical segment from (i,0) to (i,10) in colour 3, in the given viewport, with style 0x10, a
// style the list keeps.
CadHighlightSegment Segment(LONG i, WORD viewport = 1) { return {i, 0, i, 10, 3, viewport, 0x10, 0}; }

class LineListTest : public ViewportTest {
 protected:
  void SetUp() override {
    ViewportTest::SetUp();
    // The lists are driver state shared between tests, so each test starts with them empty and
    // with viewport 1 defined for its requests.
    CadClearLineLists();
    Define(1, 0, 0, kWidth - 1, kHeight - 1);
  }
  // The packets of the batch post (the one holding polylines), without the state packets the flush adds.
  std::vector<std::vector<WORD>> BatchPackets() {
    // The first post that holds a polyline packet is taken as the batch; word 0 of each packet is
    // its opcode.
    for (const hwpl16::Post& post : control_->posts()) {
      std::vector<std::vector<WORD>> words;
      bool polyline = false;
      for (const hwpl16::Packet& p : post.packets) {
        words.push_back(p.words);
        polyline = polyline || p.opcode() == CAD_OP_POLYLINE32;
      }
      if (polyline) return words;
    }
    return {};
  }
  std::vector<WORD> BatchOpcodes() {
    std::vector<WORD> opcodes;
    for (const auto& p : BatchPackets()) opcodes.push_back(p[0]);
    return opcodes;
  }
};

TEST(LineLists, ToggleTwiceLeavesTheListAsBefore) {
  CadClearLineLists();
  CadHighlightSegment a = Segment(1), b = Segment(2), c = Segment(3);
  for (auto* s : {&a, &b, &c}) EXPECT_EQ(CadToggleHighlight(s), CAD_TOGGLE_ADDED);
  // Toggling an entry that is already listed removes it.
  EXPECT_EQ(CadToggleHighlight(&b), CAD_TOGGLE_REMOVED);
  EXPECT_EQ(CadHighlightCount(), 2u);
  // Equality ignores the colour: the same segment in another colour takes it off.
  CadHighlightSegment recoloured = c;
  recoloured.colour = 9;
  EXPECT_EQ(CadToggleHighlight(&recoloured), CAD_TOGGLE_REMOVED);
  EXPECT_EQ(CadToggleHighlight(&c), CAD_TOGGLE_ADDED);
  // New segments take the first free slots, so the order is a, c, d.
  CadHighlightSegment d = Segment(4);
  EXPECT_EQ(CadToggleHighlight(&d), CAD_TOGGLE_ADDED);
  ASSERT_EQ(CadHighlightCount(), 3u);
  EXPECT_EQ(CadHighlightAt(0)->x1, 1);
  EXPECT_EQ(CadHighlightAt(1)->x1, 3);
  EXPECT_EQ(CadHighlightAt(2)->x1, 4);
  EXPECT_EQ(CadHighlightAt(3), nullptr);
  // A segment in another viewport or with other style words is another segment.
  CadHighlightSegment elsewhere = Segment(1, 2), styled = Segment(1);
  styled.style1 = 0x20;
  EXPECT_EQ(CadToggleHighlight(&elsewhere), CAD_TOGGLE_ADDED);
  EXPECT_EQ(CadToggleHighlight(&styled), CAD_TOGGLE_ADDED);
  // Dropping viewport 2 removes only elsewhere, which leaves a, c, d and styled.
  CadDropViewportLines(2);
  EXPECT_EQ(CadHighlightCount(), 4u);
  CadClearLineLists();
  EXPECT_EQ(CadHighlightCount(), 0u);
}

TEST(LineLists, FullListsRefuseNewEntriesButStillRemove) {
  CadClearLineLists();
  for (LONG i = 0; i < CAD_LINE_LIST_ENTRIES; ++i) {
    CadHighlightSegment s = Segment(i);
    ASSERT_EQ(CadToggleHighlight(&s), CAD_TOGGLE_ADDED) << i;
    CadDottedLine d = {i, 0, 1, 0, 2, 1, 0};
    ASSERT_EQ(CadToggleDottedLine(&d), CAD_TOGGLE_ADDED) << i;
  }
  CadHighlightSegment extra = Segment(5000);
  CadDottedLine extraDots = {5000, 0, 1, 0, 2, 1, 0};
  // A full list answers FULL, and its count stays the same.
  EXPECT_EQ(CadToggleHighlight(&extra), CAD_TOGGLE_FULL);
  EXPECT_EQ(CadToggleDottedLine(&extraDots), CAD_TOGGLE_FULL);
  EXPECT_EQ(CadHighlightCount(), static_cast<UINT>(CAD_LINE_LIST_ENTRIES));
  CadHighlightSegment last = Segment(CAD_LINE_LIST_ENTRIES - 1);
  // Removing from a full list still works, and the extra entry then takes the freed slot.
  EXPECT_EQ(CadToggleHighlight(&last), CAD_TOGGLE_REMOVED);
  EXPECT_EQ(CadToggleHighlight(&extra), CAD_TOGGLE_ADDED);
  CadClearLineLists();
}

TEST_F(LineListTest, HighlightRequestsRefusedWhenTheListIsFull) {
  for (LONG i = 0; i < CAD_LINE_LIST_ENTRIES; ++i) {
    CadHighlightSegment s = Segment(i);
    ASSERT_EQ(CadToggleHighlight(&s), CAD_TOGGLE_ADDED);
  }
  // Clearing the record means the later packet checks see only this request.
  control_->ClearRecord();
  Record r(96, 26);
  // A listed style 0x10 at x 7000, which is not in the full list, so the request is refused.
  r.Word(4, 3).Word(6, 0x10).Long(8, 7000).Long(16, 7000).Long(20, 10).Word(24, 1);
  EXPECT_FALSE(CadHighlightLineRequest(context_, r.data(), r.size()));
  EXPECT_EQ(r.WordAt(2), 0);
  CadBatchFlush();
  EXPECT_TRUE(BatchPackets().empty()) << "nothing drawn that the list could not take back";
  // Taking a listed segment off still works.
  Record off(96, 26);
  // This request matches Segment(0), (0,0) to (0,10) in colour 3 with style 0x10 in viewport 1, so
  // it is taken off the list.
  off.Word(4, 3).Word(6, 0x10).Long(8, 0).Long(12, 0).Long(16, 0).Long(20, 10).Word(24, 1);
  EXPECT_TRUE(CadHighlightLineRequest(context_, off.data(), off.size()));
  EXPECT_EQ(CadHighlightCount(), static_cast<UINT>(CAD_LINE_LIST_ENTRIES - 1));
  // Unlisted styles are drawn whatever the list holds.
  Record plain(96, 26);
  // Style 0 is not listed, so it is drawn even when the list is nearly full.
  plain.Word(4, 3).Word(6, 0).Long(16, 20).Word(24, 1);
  EXPECT_TRUE(CadHighlightLineRequest(context_, plain.data(), plain.size()));
}

TEST_F(LineListTest, HighlightPacketsFollowColourAndStyle) {
  // Each case gives the opcodes of the batch and how many segments the request puts on the list.
  struct Case {
    const char* what;
    SHORT colour;
    WORD style;
    std::vector<WORD> opcodes;
    UINT listed;
  } cases[] = {
      {"plain", 3, 0, {CAD_OP_COLOUR, CAD_OP_POLYLINE32}, 0},
      {"negative colour: dashed",
       -1,
       0x100,
       {CAD_OP_COLOUR, CAD_OP_LINE_PATTERN, CAD_OP_POLYLINE32, CAD_OP_LINE_PATTERN},
       1},
      {"style bit 0: fill pattern",
       3,
       0x21,
       {CAD_OP_COLOUR, CAD_OP_FILL_PATTERN, CAD_OP_FILL_COLOUR, CAD_OP_POLYLINE32, CAD_OP_FILL_PATTERN,
        CAD_OP_FILL_COLOUR},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CadClearLineLists();
    // The flag is cleared so that the request's setting of it shows.
    SetVectorChainPending(FALSE);
    control_->ClearRecord();
    Record r(96, 26);
    r.Word(4, static_cast<WORD>(c.colour))
        .Word(6, c.style)
        .Long(8, 5)
        .Long(12, 6)
        .Long(16, 70)
        .Long(20, 80)
        .Word(24, 1);
    ASSERT_TRUE(CadHighlightLineRequest(context_, r.data(), r.size()));
    EXPECT_TRUE(VectorChainPending()) << "the dispatcher flushes at the next request";
    EXPECT_EQ(CadHighlightCount(), c.listed);
    ASSERT_TRUE(CadBatchFlush());
    EXPECT_EQ(BatchOpcodes(), c.opcodes);
    auto packets = BatchPackets();
    auto line = std::find_if(packets.begin(), packets.end(), [](auto& p) { return p[0] == CAD_OP_POLYLINE32; });
    ASSERT_NE(line, packets.end());
    // Word 1 of the polyline packet is 2, and words 6 and 10 hold the low halves of x1 = 5 and x2
    // = 70, taken from the longs at 8 and 16.
    EXPECT_EQ((*line)[1], 2);
    EXPECT_EQ((*line)[6], 5);
    EXPECT_EQ((*line)[10], 70);
  }
}

TEST_F(LineListTest, DottedLineModes) {
  struct Case {
    const char* what;
    WORD mode;
    LONG x, y, stepX, stepY;
    std::vector<POINT> dots;
  } cases[] = {
      {"mode 0: plain steps", 0, 10, 20, 3, 1, {{10, 20}, {13, 21}, {16, 22}}},
      {"mode 1: fixed-point steps", 1, 10, 20, 0x18000, 0x10000, {{10, 20}, {11, 21}, {13, 22}}},
      {"mode 2: fixed-point start", 2, 10 << 16, 20 << 16, 2, 3, {{10, 20}, {12, 23}, {14, 26}}},
      {"mode 3: both fixed-point", 3, 10 << 16, 20 << 16, 0x8000, 0x10000, {{10, 20}, {10, 21}, {11, 22}}},
  };
  // Fixed-point values are 16.16 and dots are truncated: mode 1 steps x by 0x18000, which is 1.5,
  // giving 10, then 11.5 cut to 11, then 13; mode 3 steps x by 0x8000, which is 0.5, giving 10, 10
  // and 11.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CadClearLineLists();
    control_->ClearRecord();
    Record r(73, 26);
    // The longs at 2 and 6 are the start, 10 and 14 the step and 18 the dot count; word 22 is the
    // viewport and word 24 the mode.
    r.Long(2, c.x).Long(6, c.y).Long(10, c.stepX).Long(14, c.stepY).Long(18, 3).Word(22, 1).Word(24, c.mode);
    ASSERT_TRUE(CadDottedLineRequest(r.data(), r.size()));
    EXPECT_EQ(CadDottedLineCount(), 1u);
    std::vector<POINT> dots;
    std::vector<WORD> opcodes = BatchOpcodes();
    for (const auto& p : BatchPackets()) {
      if (p[0] != CAD_OP_POLYLINE32) continue;
      // Each dot's polyline holds its two ends in words 6 to 9 and 10 to 13 as 32-bit values, low
      // word first.
      LONG x0 = static_cast<LONG>(p[6] | p[7] << 16), y0 = static_cast<LONG>(p[8] | p[9] << 16);
      EXPECT_EQ(x0, static_cast<LONG>(p[10] | p[11] << 16)) << "a zero-length line";
      EXPECT_EQ(y0, static_cast<LONG>(p[12] | p[13] << 16));
      dots.push_back({x0, y0});
    }
    ASSERT_EQ(dots.size(), c.dots.size());
    for (size_t i = 0; i < dots.size(); ++i) {
      EXPECT_EQ(dots[i].x, c.dots[i].x) << i;
      EXPECT_EQ(dots[i].y, c.dots[i].y) << i;
    }
    // The line pattern is set before the dots and set again after them.
    EXPECT_EQ(opcodes.front(), CAD_OP_LINE_PATTERN);
    EXPECT_EQ(opcodes.back(), CAD_OP_LINE_PATTERN);
    // The same line again takes it off the list (and draws it again, XOR).
    ASSERT_TRUE(CadDottedLineRequest(r.data(), r.size()));
    EXPECT_EQ(CadDottedLineCount(), 0u);
  }
}

TEST_F(LineListTest, DottedLineCountsAreBounded) {
  // Only packet counts are checked here.
  control_->settings().countOnly = true;
  struct Case {
    LONG count;
    unsigned long long dots;
  } cases[] = {{-5, 0}, {0, 0}, {0x7FFFFFFF, CAD_MAX_DOTS}};
  for (const Case& c : cases) {
    CadClearLineLists();
    control_->ClearRecord();
    auto before = control_->counts().packets;
    Record r(73, 26);
    r.Long(18, c.count).Word(22, 1);
    ASSERT_TRUE(CadDottedLineRequest(r.data(), r.size()));
    auto posted = control_->counts().packets - before;
    // Each dot is a polyline; the rest are the flushes' state packets.
    EXPECT_GE(posted, c.dots) << c.count;
    EXPECT_LT(posted, c.dots + 2000) << c.count;
  }
}

TEST_F(LineListTest, RedrawAfterARepaintDrawsEveryListedLine) {
  Record dots(73, 26);
  // Two dots in viewport 1, starting at (1,1) and stepping by (1,0).
  dots.Long(2, 1).Long(6, 1).Long(10, 1).Long(14, 0).Long(18, 2).Word(22, 1);
  ASSERT_TRUE(CadDottedLineRequest(dots.data(), dots.size()));
  Record seg(96, 26);
  // A colour 5 segment in a listed style.
  seg.Word(4, 5).Word(6, 0x10).Long(16, 9).Word(24, 1);
  ASSERT_TRUE(CadHighlightLineRequest(context_, seg.data(), seg.size()));
  // The requests' batch is flushed and the record cleared, so only the redraw's packets are
  // counted.
  CadBatchFlush();
  control_->ClearRecord();
  CadRedrawLineLists();
  auto opcodes = BatchOpcodes();
  EXPECT_EQ(std::count(opcodes.begin(), opcodes.end(), CAD_OP_POLYLINE32), 3) << "two dots and a segment";
}

}  // namespace
}  // namespace cad_viewports::testing
