// The visible pieces of the drawing window become the viewport surface's clip list: accelerated drawing
// never reaches a window laid over the drawing window, and a capture that fills its store grows it.
#include <cstdlib>

#include "viewport_fixture.h"
#include "../test_palette.h"

namespace cad_viewports::testing {
namespace {

// The fixture reads results back from the display itself: SetUp opens a screen DC and builds the
// driver's colour map from a palette that is black except entry 1, which is red, so a line drawn
// in colour 1 shows as a non-white pixel.
class CaptureTest : public ViewportTest {
 protected:
  void SetUp() override {
    ViewportTest::SetUp();
    screen_ = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    HPALETTE palette = cad_testing::CreateTestPalette({{1, RGB(255, 0, 0)}});
    CadBuildColourMap(screen_, palette);
    DeleteObject(palette);
  }
  void TearDown() override {
    // SetUp may have stopped before the DC was opened, so a null handle is skipped.
    if (screen_) DeleteDC(screen_);
    ViewportTest::TearDown();
  }
  // A topmost window painted green.
  HWND GreenCover(const RECT& screen) {
    HWND cover = Cover(screen);
    HDC dc = GetDC(cover);
    // FillRect works in the cover's client coordinates, so the rectangle starts at 0,0 with the
    // cover's size: a cover at {200, 100, 300, 200} is filled as {0, 0, 100, 100}.
    RECT all = {0, 0, screen.right - screen.left, screen.bottom - screen.top};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(dc, &all, green);
    DeleteObject(green);
    ReleaseDC(cover, dc);
    return cover;
  }
  // A horizontal line in colour 1 across the whole viewport at device y, drawn through the batch.
  void DrawAcross(LONG y) {
    WORD words[64];
    // The colour packet enters the batch before the polyline so the line is drawn in colour 1; one
    // 64-word buffer serves both packets, with n giving each packet's length.
    UINT n = CadBuildColourPacket(words, CadCurrentContext(), 1);
    ASSERT_TRUE(CadBatchAppend(words, n));
    PACKET_POINT points[2] = {{0, y}, {kWidth - 1, y}};
    n = BuildPolylinePacket(words, CadCurrentContext(), points, 2, 0x2, TRUE);
    ASSERT_TRUE(CadBatchAppend(words, n));
    // The flush sends the batch, so the pixels exist before a test reads them.
    ASSERT_TRUE(CadBatchFlush());
  }
  COLORREF Pixel(int x, int y) { return GetPixel(screen_, x, y); }

  HDC screen_ = nullptr;
};

// Clip rectangles are four SHORTs (left, top, right, bottom) whose right and bottom lie inside the
// piece, while the RECT's lie outside it: a piece ending at x 199 does not overlap a cover
// starting at 200, since 199 >= 200 fails.
bool Overlaps(const SHORT* rect, const RECT& screen) {
  return rect[0] < screen.right && rect[2] >= screen.left && rect[1] < screen.bottom && rect[3] >= screen.top;
}

TEST_F(CaptureTest, NothingIsDrawnUnderATopmostWindow) {
  CadViewport* v = Define(1, 0, 0, kWidth - 1, kHeight - 1);
  const RECT cover = {200, 100, 300, 200};
  GreenCover(cover);
  // A capture that succeeds returns the kind asked for; a refused one returns -1.
  ASSERT_EQ(CadCaptureClipRects(CAD_CAPTURE_VIEWPORT), CAD_CAPTURE_VIEWPORT);
  ASSERT_GT(v->clipCount, 1u) << "the cover cuts the window into pieces";
  for (UINT i = 0; i < v->clipCount; ++i) {
    const SHORT* r = v->clipRects + 4 * i;
    EXPECT_FALSE(Overlaps(r, cover)) << i;
    EXPECT_GE(r[0], kClient.left);
    EXPECT_LT(r[2], kClient.right);
  }
  // What the adapter holds is what was captured.
  auto installed = control_->clipRects(v->surface.clipList);
  ASSERT_EQ(installed.size(), v->clipCount);
  EXPECT_EQ(installed[0].left, v->clipRects[0]);

  ASSERT_TRUE(CadPostCapturedClip(CAD_CAPTURE_VIEWPORT));
  DrawAcross(kClient.bottom - 150);  // screen line y = 150 crosses the cover
  // The line's colour is read left of the cover rather than assumed, and it must match at x 450,
  // right of the cover.
  const COLORREF red = Pixel(150, 150);
  EXPECT_NE(red, RGB(255, 255, 255)) << "the line was drawn beside the cover";
  EXPECT_EQ(Pixel(450, 150), red);
  // Every seventh pixel under the cover, x 200, 207 and so on up to 298, must stay green.
  for (int x = cover.left; x < cover.right; x += 7) EXPECT_EQ(Pixel(x, 150), RGB(0, 255, 0)) << x;
  EXPECT_EQ(Pixel(150, 151), RGB(255, 255, 255)) << "one line only";
}

TEST_F(CaptureTest, AFullStoreGrowsAndCapturesAgain) {
  CadViewport* v = Define(1, 0, 0, kWidth - 1, kHeight - 1);
  // Sixty two-pixel covers leave sixty-one visible columns.
  for (LONG x = kClient.left + 3; x < kClient.left + 3 + 60 * 6; x += 6) Cover({x, 0, x + 2, 600});
  CadClipStore* store = &CadState()->stores[CAD_CAPTURE_VIEWPORT];
  ASSERT_EQ(store->capacity, static_cast<DWORD>(CAD_CLIP_STORE_FIRST_CAPACITY));
  ASSERT_EQ(CadCaptureClipRects(CAD_CAPTURE_VIEWPORT), CAD_CAPTURE_VIEWPORT);
  // Filling the first capacity grows the store by exactly one growth step.
  EXPECT_EQ(store->capacity, static_cast<DWORD>(CAD_CLIP_STORE_FIRST_CAPACITY + CAD_CLIP_STORE_GROWTH));
  EXPECT_EQ(store->count, 61u);
  EXPECT_EQ(v->clipCount, 61u);
  EXPECT_EQ(control_->clipRects(v->surface.clipList).size(), 61u);
}

TEST_F(CaptureTest, AHiddenWindowInstallsTheEmptyRectangle) {
  CadViewport* v = Define(1, 0, 0, kWidth - 1, kHeight - 1);
  Cover({0, 0, 1024, 768});
  ASSERT_EQ(CadCaptureClipRects(CAD_CAPTURE_VIEWPORT), CAD_CAPTURE_VIEWPORT);
  // With nothing visible the viewport keeps no rectangles, yet the adapter is still given one,
  // with right and bottom 0.
  EXPECT_EQ(v->clipCount, 0u);
  auto installed = control_->clipRects(v->surface.clipList);
  ASSERT_EQ(installed.size(), 1u);
  EXPECT_EQ(installed[0].right, 0);
  EXPECT_EQ(installed[0].bottom, 0);
}

TEST_F(CaptureTest, NoCaptureWithoutAViewportOrWhileMinimised) {
  EXPECT_EQ(CadCaptureClipRects(CAD_CAPTURE_VIEWPORT), -1) << "no current viewport";
  EXPECT_EQ(CadCaptureClipRects(CAD_CAPTURE_FULL_SCREEN), CAD_CAPTURE_FULL_SCREEN);
  Define(1, 0, 0, 99, 99);
  CadState()->hostMinimised = TRUE;
  control_->ClearRecord();
  // The record was cleared just before, so an empty call list shows that a minimised host stops
  // both kinds of capture before the adapter is reached.
  EXPECT_EQ(CadCaptureClipRects(CAD_CAPTURE_VIEWPORT), -1);
  EXPECT_EQ(CadCaptureClipRects(CAD_CAPTURE_FULL_SCREEN), -1);
  EXPECT_TRUE(control_->calls().empty());
  // The minimised flag lives in the driver state, so it is put back for the tests that follow.
  CadState()->hostMinimised = FALSE;
}

TEST_F(CaptureTest, TheSpyGlassCapturesOnlyWhenStale) {
  RECT area = {0, 0, 99, 99};
  CadSurface* surface = CadFullScreenSurface();
  // Marking every store stale makes the first spy-glass capture run; that capture leaves its store
  // fresh, holding one rectangle for the area.
  CadMarkCaptureStoresStale();
  EXPECT_EQ(CadCaptureSpyGlass(window_, &area, surface), CAD_CAPTURE_SPYGLASS);
  EXPECT_FALSE(CadState()->stores[CAD_CAPTURE_SPYGLASS].stale);
  EXPECT_EQ(CadState()->stores[CAD_CAPTURE_SPYGLASS].count, 1u);
  control_->ClearRecord();
  EXPECT_EQ(CadCaptureSpyGlass(window_, &area, surface), CAD_CAPTURE_SPYGLASS);
  EXPECT_TRUE(control_->calls().empty()) << "the last capture stands";
}

}  // namespace
}  // namespace cad_viewports::testing
