// Define, delete, set window, view parameters and move as tables: the record in, the viewport state and what
// reached the adapter out; a viewport that does not exist is refused without a packet.
#include <algorithm>
#include <cmath>

#include "viewport_fixture.h"

namespace cad_viewports::testing {
namespace {

// True when the opcode appears anywhere in the posted list; order and repeats are ignored, so the
// tests only check that a kind of packet was sent.
bool Contains(const std::vector<WORD>& opcodes, WORD opcode) {
  return std::find(opcodes.begin(), opcodes.end(), opcode) != opcodes.end();
}

// Each case defines a new viewport number on top of the earlier ones, and the expected region box
// is the device rectangle flipped against the 300-pixel window height: the first case gives top
// 300 - 169 = 131 and an exclusive bottom of 300 - 20 + 1 = 281.
TEST_F(ViewportTest, DefineStoresTheViewportAndItsRegion) {
  struct Case {
    const char* what;
    BOOL wide;
    LONG x0, y0, x1, y1, extentX, extentY;
    // In the third case y1 = 500 exceeds the height, so it is replaced by 300 - 16 = 284 and the
    // top lands at 16.
    RECT region;  // box of the clip region in the drawing window
  } cases[] = {
      {"16-bit extents", FALSE, 10, 20, 209, 169, 1000, 800, {10, kHeight - 169, 210, kHeight - 20 + 1}},
      {"32-bit extents", TRUE, 0, 0, 399, 299, 70000, 80000, {0, 1, 400, kHeight + 1}},
      {"top beyond the window: 16 pixels below the top", TRUE, 0, 0, 199, 500, 10, 10, {0, 16, 200, kHeight + 1}},
  };
  // Numbers start at 1 because 0 is refused as the full screen, and nothing is released between
  // cases, so after each define the viewport count equals the number just used.
  WORD number = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied per case so PostedOpcodes sees only this definition's packets.
    control_->ClearRecord();
    Record r = DefineRecord(number, c.x0, c.y0, c.x1, c.y1, c.extentX, c.extentY, c.wide);
    ASSERT_TRUE(CadDefineViewportRequest(r.data(), r.size(), c.wide));
    CadViewport* v = CadFindViewport(number);
    ASSERT_NE(v, nullptr);
    // Offset 2 carries the viewport number in; a successful define leaves it, while a refusal
    // writes 0 there.
    EXPECT_EQ(r.WordAt(2), number) << "the status word is left as the host set it";
    EXPECT_EQ(v->x0, c.x0);
    EXPECT_EQ(v->y1, c.y1);
    EXPECT_EQ(v->width, c.x1 - c.x0 + 1);
    EXPECT_EQ(v->height, c.y1 - c.y0 + 1);
    EXPECT_EQ(v->extentX, c.extentX);
    EXPECT_EQ(v->extentY, c.extentY);
    // The aspect uses the spans without the +1 of width and height, 199 / 149 in the first case.
    EXPECT_DOUBLE_EQ(v->aspect, static_cast<double>(c.x1 - c.x0) / (c.y1 - c.y0));
    ASSERT_NE(v->clipRegion, nullptr);
    RECT box;
    GetRgnBox(v->clipRegion, &box);
    EXPECT_EQ(box.left, c.region.left);
    EXPECT_EQ(box.top, c.region.top);
    EXPECT_EQ(box.right, c.region.right);
    EXPECT_EQ(box.bottom, c.region.bottom);
    EXPECT_TRUE(v->surface.ready);
    EXPECT_EQ(CadCurrentViewport(), v);
    EXPECT_EQ(CadCurrentSurface(), &v->surface);
    // The surface clip list starts as the drawing window's client area on the screen.
    ASSERT_EQ(v->clipCount, 1u);
    // The window placed at kClient has its client area on screen at (100, 50) to (499, 349);
    // rectangles are stored as left, top, right, bottom, so index 3 is the inclusive bottom.
    EXPECT_EQ(v->clipRects[0], kClient.left);
    EXPECT_EQ(v->clipRects[3], kClient.bottom - 1);
    auto opcodes = PostedOpcodes();
    EXPECT_TRUE(Contains(opcodes, CAD_OP_SURFACE_MODE));
    EXPECT_TRUE(Contains(opcodes, CAD_OP_WINDOW32));
    EXPECT_EQ(CadViewportCount(), number);
    ++number;
  }
}

TEST_F(ViewportTest, RedefiningClearsTheListAndReplacesTheSurface) {
  // Define clears the call record, so the first packet read below comes from the redefinition
  // itself.
  CadViewport* v = Define(3, 0, 0, 99, 99);
  DWORD oldContext = v->surface.context;
  DWORD oldClipList = v->surface.clipList;
  Record r = DefineRecord(3, 10, 10, 59, 59, 5, 5, TRUE);
  ASSERT_TRUE(CadDefineViewportRequest(r.data(), r.size(), TRUE));
  EXPECT_EQ(CadFindViewport(3), v) << "the same record";
  EXPECT_EQ(CadViewportCount(), 1);
  // The old list is emptied and its surface cleared before the new surface is set up.
  auto packets = PostedPackets();
  ASSERT_FALSE(packets.empty());
  // The old surface is still current and ready when the redefinition starts, so its clear goes out
  // first, naming its context low word in word 2 and high word in word 3.
  EXPECT_EQ(packets[0][0], CAD_OP_CLEAR);
  EXPECT_EQ(packets[0][2] | packets[0][3] << 16, oldContext);
  EXPECT_FALSE(control_->IsLive(oldContext)) << "the previous surface's handles are given back";
  EXPECT_FALSE(control_->IsLive(oldClipList));
  EXPECT_TRUE(control_->IsLive(v->surface.context));
  // 59 - 10 + 1 = 50: the new device rectangle replaced the old one.
  EXPECT_EQ(v->width, 50);
}

// The viewport is 200 x 100 pixels and scales are (pixels << 16) / window span, so 0..399 gives
// 32768, half a pixel per unit. A reversed window 5..4 has span 0, which counts as 1, the same as
// the single unit 7..7, so both give 200 << 16 and 100 << 16.
TEST_F(ViewportTest, SetWindowStoresScalesRepliesAndPostsTheWindow) {
  struct Case {
    const char* what;
    BOOL wide;
    LONG x0, y0, x1, y1;
    DWORD scaleX, scaleY;
  } cases[] = {
      {"16-bit, two units per pixel", FALSE, 0, 0, 399, 199, (200u << 16) / 400, (100u << 16) / 200},
      {"32-bit, beyond 16 bits", TRUE, 100000, -50000, 100199, -49901, 1u << 16, 1u << 16},
      {"degenerate: zero span", TRUE, 5, 5, 4, 4, 200u << 16, 100u << 16},
      {"one unit", TRUE, 7, 7, 7, 7, 200u << 16, 100u << 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Redefining each round puts the window back on the device rectangle before the request.
    CadViewport* v = Define(4, 0, 0, 199, 99);
    Record r = WindowRecord(4, c.x0, c.y0, c.x1, c.y1, c.wide);
    ASSERT_TRUE(CadSetWindowRequest(r.data(), r.size(), c.wide));
    EXPECT_EQ(v->windowX0, c.x0);
    EXPECT_EQ(v->windowY1, c.y1);
    EXPECT_EQ(v->scaleX, c.scaleX);
    EXPECT_EQ(v->scaleY, c.scaleY);
    // The reply follows the four coordinates, at 4 + 4 * 2 = 12 for 16-bit and 4 + 4 * 4 = 20 for
    // 32-bit, and holds the number and then 0.
    const size_t reply = c.wide ? 20 : 12;
    EXPECT_EQ(r.WordAt(reply), 4);
    EXPECT_EQ(r.WordAt(reply + 2), 0);
    // Made current: clip rectangle of the device rectangle, then the window.
    auto packets = PostedPackets();
    ASSERT_GE(packets.size(), 2u);
    EXPECT_EQ(packets.front()[0], CAD_OP_CLIP_RECT);
    // Word 6 of the clip-rectangle packet carries the device rectangle's right edge, 199.
    EXPECT_EQ(packets.front()[6], 199);
    const auto& window = packets.back();
    // The window opcode follows the coordinate width chosen when the driver was set up, not the
    // request's, so the 16-bit case also expects CAD_OP_WINDOW32.
    ASSERT_EQ(window[0], CAD_OP_WINDOW32) << "the coordinate width set up decides";
    // Each value travels as low word then high word, x0 in words 4 and 5, y1 in words 10 and 11;
    // the cast brings back negative values such as -49901.
    EXPECT_EQ(static_cast<LONG>(window[4] | window[5] << 16), c.x0);
    EXPECT_EQ(static_cast<LONG>(window[10] | window[11] << 16), c.y1);
  }
}

// A plain test without the fixture, since CadUpdateSeenRange touches only the seen fields of the
// zeroed record. Only a strictly wider window replaces the range; otherwise it keeps its size and
// slides, e.g. seen 0..100 with window x 80..130 overshoots by 30 and becomes 30..130, and equal
// width 100 is not wider.
TEST(SeenRange, WidthDecidesBetweenTakingAndMovingTheRange) {
  struct Case {
    const char* what;
    LONG seen[4];    // x0, x1, y0, y1
    LONG window[4];  // x0, y0, x1, y1
    LONG expected[4];
  } cases[] = {
      {"wider: the window becomes the range", {0, 100, 0, 100}, {-10, 5, 200, 50}, {-10, 200, 5, 50}},
      {"narrower but taller: height kept, moved up", {0, 100, 0, 100}, {10, 50, 60, 400}, {0, 100, 300, 400}},
      {"left of the range", {0, 100, 0, 100}, {-30, -20, 20, 10}, {-30, 70, -20, 80}},
      {"right of the range", {0, 100, 0, 100}, {80, 10, 130, 20}, {30, 130, 0, 100}},
      {"inside: nothing moves", {0, 100, 0, 100}, {10, 10, 20, 20}, {0, 100, 0, 100}},
      {"same width: moved, not taken", {0, 100, 0, 100}, {50, 0, 150, 100}, {50, 150, 0, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CadViewport v = {};
    v.seenX0 = c.seen[0];
    v.seenX1 = c.seen[1];
    v.seenY0 = c.seen[2];
    v.seenY1 = c.seen[3];
    // The window goes in as x0, y0, x1, y1, while seen and expected are listed as x0, x1, y0, y1.
    CadUpdateSeenRange(&v, c.window[0], c.window[1], c.window[2], c.window[3]);
    EXPECT_EQ(v.seenX0, c.expected[0]);
    EXPECT_EQ(v.seenX1, c.expected[1]);
    EXPECT_EQ(v.seenY0, c.expected[2]);
    EXPECT_EQ(v.seenY1, c.expected[3]);
  }
}

TEST_F(ViewportTest, ViewParametersAndMove) {
  CadViewport* v = Define(2, 0, 0, 99, 99);
  // Opcode 44 with 40 bytes: viewport 2 at offset 2, the flag at 6 and eight 32-bit values at
  // 8..39, which is exactly the minimum length.
  Record params(44, 40);
  params.Word(2, 2).Word(6, 1);
  for (int i = 0; i < 8; ++i) params.Long(8 + 4 * i, -1000 * i);
  ASSERT_TRUE(CadViewParametersRequest(params.data(), params.size()));
  EXPECT_EQ(v->viewFlag, 1);
  EXPECT_EQ(v->view[7], -7000);

  Record move(66, 12);
  // Opcode 66 moves viewport 2 to the single pixel (50, 60) to (50, 60).
  move.Word(2, 2).Word(4, 50).Word(6, 60).Word(8, 50).Word(10, 60);
  ASSERT_TRUE(CadMoveViewportRequest(move.data(), move.size()));
  EXPECT_EQ(v->width, 1);
  EXPECT_EQ(v->height, 1);
  EXPECT_EQ(v->aspect, 0.0) << "a one-pixel viewport divides by nothing";
  RECT box;
  ASSERT_NE(v->clipRegion, nullptr);
  GetRgnBox(v->clipRegion, &box);
  EXPECT_EQ(box.left, 50);
  // With height 300 the flipped top is 300 - 60 = 240.
  EXPECT_EQ(box.top, kHeight - 60);
  EXPECT_TRUE(PostedPackets().empty()) << "moving posts nothing";
}

// Viewport 1 exists; each case names viewport 9 or 0, or a record too short for its request, and
// must leave status 0, post nothing and change no state.
TEST_F(ViewportTest, RequestsForAViewportThatDoesNotExistAreRefused) {
  CadViewport* v = Define(1, 0, 0, 99, 99);
  const LONG windowBefore = v->windowX1;
  struct Case {
    const char* what;
    Record record;
    // Captureless lambdas convert to this pointer; the context is passed because the
    // highlight-line request takes it.
    BOOL (*perform)(CadDriverContext*, Record&);
  } cases[] = {
      {"delete", DeleteRecord(9),
       [](CadDriverContext*, Record& r) { return CadDeleteViewportRequest(r.data(), r.size()); }},
      {"set window 16", WindowRecord(9, 0, 0, 10, 10, FALSE),
       [](CadDriverContext*, Record& r) { return CadSetWindowRequest(r.data(), r.size(), FALSE); }},
      {"set window 32", WindowRecord(9, 0, 0, 10, 10, TRUE),
       [](CadDriverContext*, Record& r) { return CadSetWindowRequest(r.data(), r.size(), TRUE); }},
      {"view parameters", Record(44, 40).Word(2, 9),
       [](CadDriverContext*, Record& r) { return CadViewParametersRequest(r.data(), r.size()); }},
      {"move", Record(66, 12).Word(2, 9).Word(8, 5).Word(10, 5),
       [](CadDriverContext*, Record& r) { return CadMoveViewportRequest(r.data(), r.size()); }},
      {"highlight line", Record(96, 26).Word(4, 3).Long(16, 50).Word(24, 9),
       [](CadDriverContext* c, Record& r) { return CadHighlightLineRequest(c, r.data(), r.size()); }},
      {"dotted line", Record(73, 26).Long(18, 10).Word(22, 9),
       [](CadDriverContext*, Record& r) { return CadDottedLineRequest(r.data(), r.size()); }},
      {"define viewport 0 (the full screen)", DefineRecord(0, 0, 0, 9, 9, 1, 1, TRUE),
       [](CadDriverContext*, Record& r) { return CadDefineViewportRequest(r.data(), r.size(), TRUE); }},
      {"set window, record too short for the reply", Record(40, 14).Word(2, 1),
       [](CadDriverContext*, Record& r) { return CadSetWindowRequest(r.data(), r.size(), FALSE); }},
      {"define, record too short for the extents", Record(102, 18).Word(2, 5),
       [](CadDriverContext*, Record& r) { return CadDefineViewportRequest(r.data(), r.size(), TRUE); }},
  };
  // Not const, as a refused request writes its status into the record.
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    control_->ClearRecord();
    EXPECT_FALSE(c.perform(context_, c.record));
    EXPECT_EQ(c.record.WordAt(2), 0) << "status 0";
    EXPECT_TRUE(control_->posts().empty()) << "nothing reaches the adapter";
    EXPECT_EQ(CadViewportCount(), 1);
    // A refused set-window must not touch the stored window.
    EXPECT_EQ(v->windowX1, windowBefore);
    // The sum catches a line added to either list.
    EXPECT_EQ(CadHighlightCount() + CadDottedLineCount(), 0u);
  }
}

TEST_F(ViewportTest, FourViewportsThroughTheSinkEntries) {
  // Created out of numeric order, so the walk is seen to follow creation rather than numbers.
  for (WORD n : {4, 2, 7, 5}) Define(n, 0, 0, 99, 99);
  EXPECT_EQ(CadSinkViewportCount(nullptr), 4);
  std::vector<WORD> order;
  // Starting from 0 gives the first viewport; each step returns the next one's number, and 0 after
  // the last.
  for (WORD n = CadSinkNextViewport(nullptr, 0); n; n = CadSinkNextViewport(nullptr, n)) order.push_back(n);
  EXPECT_EQ(order, (std::vector<WORD>{4, 2, 7, 5})) << "creation order";
  EXPECT_EQ(CadSinkNextViewport(nullptr, 99), 0) << "an unknown viewport ends the walk";

  Record w = WindowRecord(7, -10, -20, 30, 40, TRUE);
  ASSERT_TRUE(CadSetWindowRequest(w.data(), w.size(), TRUE));
  DL_BOX box;
  ASSERT_TRUE(CadSinkViewportWindow(nullptr, 7, &box));
  EXPECT_EQ(box.minX, -10);
  EXPECT_EQ(box.maxX, 30);
  EXPECT_EQ(box.minY, -20);
  EXPECT_EQ(box.maxY, 40);
  // Viewport 8 was never defined.
  EXPECT_FALSE(CadSinkViewportWindow(nullptr, 8, &box));

  control_->ClearRecord();
  EXPECT_EQ(CadSinkViewportList(nullptr, 2), &CadFindViewport(2)->list);
  EXPECT_TRUE(control_->posts().empty()) << "the list alone makes nothing current";
  // Selecting posts the viewport's clip rectangle and window, since its surface is ready.
  EXPECT_EQ(CadSinkSelectViewport(nullptr, 2), &CadFindViewport(2)->list);
  EXPECT_EQ(CadCurrentViewport(), CadFindViewport(2));
  EXPECT_FALSE(control_->posts().empty());
  control_->ClearRecord();
  EXPECT_EQ(CadSinkSelectViewport(nullptr, 8), nullptr);
  EXPECT_TRUE(control_->posts().empty());
  // Viewport 0 returns no list but makes the full-screen surface current.
  EXPECT_EQ(CadSinkSelectViewport(nullptr, 0), nullptr);
  EXPECT_EQ(CadCurrentSurface(), CadFullScreenSurface()) << "viewport 0 is the full screen";
}

// When the current viewport is deleted, the first remaining one takes over only if at least two
// remain, so a single survivor is left not current, as the first case shows.
TEST_F(ViewportTest, DeleteKeepsTheCurrentViewportValid) {
  struct Case {
    const char* what;
    std::vector<WORD> defined;
    WORD current, deleted;
    WORD expectedCurrent;  // 0: none
  } cases[] = {
      {"two viewports, the current one deleted: none current", {1, 2}, 2, 2, 0},
      {"four, the current one deleted: the first", {1, 2, 3, 4}, 3, 3, 1},
      {"four, the first and current deleted: the new first", {1, 2, 3, 4}, 1, 1, 2},
      {"four, another deleted: unchanged", {1, 2, 3, 4}, 2, 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with no viewports, because they are all released at its end.
    for (WORD n : c.defined) Define(n, 0, 0, 49, 49);
    CadMakeViewportCurrent(CadFindViewport(c.current));
    CadViewport* doomed = CadFindViewport(c.deleted);
    // Read before the delete, since the record is freed with it.
    DWORD context = doomed->surface.context, clipList = doomed->surface.clipList, lights = doomed->surface.lightSources;
    // A highlight segment tagged with the doomed viewport's number, which the delete must drop.
    CadHighlightSegment mark = {1, 1, 2, 2, 3, c.deleted, 0x10, 0};
    CadToggleHighlight(&mark);
    Record r = DeleteRecord(c.deleted);
    ASSERT_TRUE(CadDeleteViewportRequest(r.data(), r.size()));
    EXPECT_EQ(CadFindViewport(c.deleted), nullptr);
    EXPECT_EQ(CadViewportCount(), c.defined.size() - 1);
    EXPECT_EQ(CadCurrentViewport(), c.expectedCurrent ? CadFindViewport(c.expectedCurrent) : nullptr);
    EXPECT_FALSE(control_->IsLive(context) || control_->IsLive(clipList) || control_->IsLive(lights));
    EXPECT_EQ(CadHighlightCount(), 0u) << "its highlight segments go with it";
    CadReleaseViewports();
  }
}

TEST_F(ViewportTest, OneReleaseFreesEveryViewportAndHandle) {
  std::vector<DWORD> handles;
  for (WORD n = 1; n <= 4; ++n) {
    CadViewport* v = Define(n, 0, 0, 99, 99);
    // Three handles per viewport, twelve in all.
    handles.insert(handles.end(), {v->surface.context, v->surface.clipList, v->surface.lightSources});
  }
  CadDottedLine dots = {0, 0, 1, 1, 3, 2, 0};
  CadToggleDottedLine(&dots);
  CadReleaseViewports();
  EXPECT_EQ(CadViewportCount(), 0);
  EXPECT_EQ(CadFirstViewport(), nullptr);
  EXPECT_EQ(CadCurrentViewport(), nullptr);
  EXPECT_EQ(CadDottedLineCount(), 0u);
  for (DWORD handle : handles) EXPECT_FALSE(control_->IsLive(handle)) << handle;
  EXPECT_EQ(CadCurrentSurface(), CadFullScreenSurface());
  CadReleaseViewports();  // twice is harmless
}

// The target is 100 pixels each way. In the second case y = -5 maps to -0.5, which truncates to 0,
// so it lands on the top edge without any snapping.
TEST_F(ViewportTest, MappingAVirtualPointStaysInTheTarget) {
  CadViewport* v = Define(1, 0, 0, 99, 99);
  RECT target = {10, 20, 109, 119};
  struct Case {
    LONG window[4];
    LONG x, y;
    POINT expected;
  } cases[] = {
      {{0, 0, 999, 999}, 500, 250, {60, 45}},
      {{0, 0, 999, 999}, 2000, -5, {10, 20}},  // outside: left and top edges
      {{5, 5, 4, 4}, 5, 5, {10, 20}},          // degenerate window
      {{0, 0, 0, 0}, 0, 0, {10, 20}},
  };
  for (const auto& c : cases) {
    v->windowX0 = c.window[0];
    v->windowY0 = c.window[1];
    v->windowX1 = c.window[2];
    v->windowY1 = c.window[3];
    POINT p = CadMapVirtualPoint(v, c.x, c.y, &target);
    EXPECT_EQ(p.x, c.expected.x);
    EXPECT_EQ(p.y, c.expected.y);
  }
}

}  // namespace
}  // namespace cad_viewports::testing
