// GDI primitives light the pixels they should (the last one included), in the drawing window and, when
// mirroring, in the backing copy; pens are rebuilt only when their colour or style bits change.
#include "viewport_fixture.h"

namespace cad_viewports::testing {
namespace {

// In these tests untouched pixels read white and colour 1 reads red.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

class DrawingTest : public ViewportTest {
 protected:
  void SetUp() override {
    ViewportTest::SetUp();
    UsePalette();
  }
  void TearDown() override {
    // Only a test that called UseBackingCopy has drawing objects and a backing copy to release,
    // and they are released before the base teardown.
    if (copy_) {
      CadReleaseDrawingObjects(context_);
      CadReleaseBackingCopy(context_);
    }
    ViewportTest::TearDown();
  }
  // A backing copy the size of the window, mirrored into.
  void UseBackingCopy() {
    // The copy gets the window's palette so colour 1 resolves to the same red in both DCs.
    copy_ = CreateCompatibleDC(dc_);
    SelectPalette(copy_, palette_, FALSE);
    // The device record keeps handles in 32-bit fields, so each handle is stored as a DWORD.
    CadSetDeviceDword(device_.data(), CAD_DEV_COPY_DC, static_cast<DWORD>(reinterpret_cast<UINT_PTR>(copy_)));
    CadSetDeviceDword(device_.data(), CAD_DEV_BACKGROUND_BRUSH,
                      static_cast<DWORD>(reinterpret_cast<UINT_PTR>(GetStockObject(WHITE_BRUSH))));
    // Mirroring needs both this flag and the copy DC stored above; the flag alone does not mirror.
    CadSetDeviceDword(device_.data(), CAD_DEV_DRIVER_FLAGS, CAD_DRIVER_MIRROR);
    // The bitmap is created after the record holds the DC and the brush, and it starts filled with
    // the background, white here.
    ASSERT_TRUE(CadCreateBackingBitmap(context_));
  }
  // Pixels of the host point (y growing upwards).
  COLORREF At(HDC dc, LONG x, LONG y) { return GetPixel(dc, x, kHeight - 1 - y); }

  HDC copy_ = nullptr;
};

TEST_F(DrawingTest, VectorsLightTheirLastPixel) {
  struct Case {
    const char* what;
    std::vector<POINT> points;
    std::vector<POINT> lit;
    std::vector<POINT> unlit;
  } cases[] = {
      {"horizontal 10 to 20", {{10, 100}, {20, 100}}, {{10, 100}, {15, 100}, {20, 100}}, {{9, 100}, {21, 100}}},
      {"horizontal leftwards", {{20, 110}, {10, 110}}, {{10, 110}, {20, 110}}, {{9, 110}, {21, 110}}},
      {"vertical", {{30, 10}, {30, 20}}, {{30, 10}, {30, 20}}, {{30, 9}, {30, 21}}},
      {"diagonal: an extra point right of the end", {{50, 50}, {60, 60}}, {{50, 50}, {60, 60}}, {{61, 60}, {61, 61}}},
      {"a polyline", {{70, 70}, {80, 70}, {80, 80}}, {{75, 70}, {80, 75}, {80, 80}}, {{80, 81}, {81, 70}}},
      {"a single point", {{90, 90}, {90, 90}}, {{90, 90}}, {{91, 90}, {89, 90}}},
  };
  // The cases share one window without clearing it, so each one draws in its own area.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(CadDrawVector(context_, c.points.data(), static_cast<UINT>(c.points.size()), 1, 0));
    for (POINT p : c.lit) EXPECT_EQ(At(dc_, p.x, p.y), kRed) << p.x << "," << p.y;
    for (POINT p : c.unlit) EXPECT_EQ(At(dc_, p.x, p.y), kWhite) << p.x << "," << p.y;
  }
  // A single point is refused, while two equal points draw one pixel.
  POINT one = {5, 5};
  EXPECT_FALSE(CadDrawVector(context_, &one, 1, 1, 0));
}

TEST_F(DrawingTest, ColourCodesAndTheXorColour) {
  POINT line[2] = {{10, 10}, {20, 10}};
  ASSERT_TRUE(CadDrawVector(context_, line, 2, -7, 0));
  EXPECT_EQ(At(dc_, 15, 10), kRed) << "-7 is special colour 1";
  POINT other[2] = {{10, 20}, {20, 20}};
  ASSERT_TRUE(CadDrawVector(context_, other, 2, 300, 0));
  EXPECT_EQ(At(dc_, 15, 20), kRed) << "beyond 255 is colour 1";
  // The XOR colour over white gives black; twice gives the white back.
  POINT xorLine[2] = {{10, 30}, {20, 30}};
  // -1 is the XOR colour: one pass over white gives black, and a second pass restores white.
  ASSERT_TRUE(CadDrawVector(context_, xorLine, 2, -1, 0));
  EXPECT_EQ(At(dc_, 15, 30), RGB(0, 0, 0));
  ASSERT_TRUE(CadDrawVector(context_, xorLine, 2, -1, 0));
  EXPECT_EQ(At(dc_, 15, 30), kWhite);
}

TEST_F(DrawingTest, PenRebuiltOnlyForColourOrStyleBitsZeroAndThree) {
  // Only the colour and bits 0 and 3 of the style count: 0 to 0x02 keeps the pen, 0x02 to 0x08
  // sets bit 3, 0x08 to 0x0A keeps bit 3, 0x0A to 0x01 flips both bits, and colour 1 to 2 changes
  // the colour.
  CadSelectDrawingPen(context_, 1, 0);
  HPEN pen = context_->drawPen;
  ASSERT_NE(pen, nullptr);
  struct Step {
    SHORT colour;
    WORD style;
    bool rebuilt;
  } steps[] = {{1, 0, false}, {1, 0x02, false}, {1, 0x08, true}, {1, 0x0A, false}, {1, 0x01, true}, {2, 0x01, true}};
  for (const Step& s : steps) {
    CadSelectDrawingPen(context_, s.colour, s.style);
    EXPECT_EQ(context_->drawPen != pen, s.rebuilt) << s.colour << "/" << s.style;
    pen = context_->drawPen;
  }
  // The newest pen is the one selected into the window DC.
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_PEN), context_->drawPen);
}

TEST_F(DrawingTest, FilledPolygonWithoutOutline) {
  POINT square[4] = {{100, 100}, {140, 100}, {140, 140}, {100, 140}};
  // The pen selected before the fill is kept so the test can check that the fill puts it back.
  HGDIOBJ pen = GetCurrentObject(dc_, OBJ_PEN);
  ASSERT_TRUE(CadFillPolygonGdi(context_, square, 4, 1, 0));
  EXPECT_EQ(At(dc_, 120, 120), kRed);
  // The square spans 100 to 140, so 150 on either axis lies outside it.
  EXPECT_EQ(At(dc_, 150, 120), kWhite);
  EXPECT_EQ(At(dc_, 120, 150), kWhite);
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_PEN), pen) << "the pen is restored";
  // Two points are too few for a polygon.
  EXPECT_FALSE(CadFillPolygonGdi(context_, square, 2, 1, 0));
}

TEST_F(DrawingTest, MirroringRepeatsEveryDrawingInTheBackingCopy) {
  UseBackingCopy();
  EXPECT_EQ(At(copy_, 15, 10), kWhite) << "the copy starts in the background";
  POINT line[2] = {{10, 10}, {20, 10}};
  ASSERT_TRUE(CadDrawVector(context_, line, 2, 1, 0));
  POINT square[4] = {{100, 100}, {140, 100}, {140, 140}, {100, 140}};
  ASSERT_TRUE(CadFillPolygonGdi(context_, square, 4, 1, 0));
  // Both DCs must hold the same pixels: the line's last pixel at x 20 is lit and x 21 is not.
  for (HDC dc : {dc_, copy_}) {
    EXPECT_EQ(At(dc, 20, 10), kRed);
    EXPECT_EQ(At(dc, 21, 10), kWhite);
    EXPECT_EQ(At(dc, 120, 120), kRed);
  }
}

TEST_F(DrawingTest, HighlightWithBitFourteenDrawsIntoTheBackingCopyOnce) {
  UseBackingCopy();
  CadViewport* v = Define(1, 0, 0, kWidth - 1, kHeight - 1);
  (void)v;
  // Both flags are cleared first so the request's setting of them shows.
  CadState()->clearedOnce = FALSE;
  CadState()->pendingClear = FALSE;
  Record r(96, 26);
  // Word 4 is the colour, word 6 the style with the backing-copy bit, the longs at 8, 12, 16 and
  // 20 the ends (10,10) and (50,10), and word 24 the viewport.
  r.Word(4, 1).Word(6, CAD_HIGHLIGHT_BACKING_COPY).Long(8, 10).Long(12, 10).Long(16, 50).Long(20, 10).Word(24, 1);
  ASSERT_TRUE(CadHighlightLineRequest(context_, r.data(), r.size()));
  EXPECT_TRUE(CadState()->pendingClear);
  EXPECT_TRUE(CadState()->clearedOnce);
  EXPECT_EQ(At(copy_, 10, 10), kRed);
  EXPECT_EQ(At(copy_, 50, 10), kRed);
  EXPECT_EQ(At(copy_, 51, 10), kWhite);
  EXPECT_EQ(CadHighlightCount(), 0u) << "bit 14 alone keeps no segment";
}

}  // namespace
}  // namespace cad_viewports::testing

namespace cad_viewports::testing {
namespace {

TEST_F(DrawingTest, ClearFillsTheViewportOrTheWholeArea) {
  // A black background brush makes a cleared area stand out against the white window.
  CadSetDeviceDword(device_.data(), CAD_DEV_BACKGROUND_BRUSH,
                    static_cast<DWORD>(reinterpret_cast<UINT_PTR>(GetStockObject(BLACK_BRUSH))));
  Define(2, 10, 10, 49, 29);
  // One segment is listed: a successful clear drops it and the refused clear keeps it, so the
  // refused case must run first.
  CadHighlightSegment mark = {1, 1, 2, 2, 3, 2, 0x10, 0};
  CadToggleHighlight(&mark);
  struct Case {
    const char* what;
    WORD viewport;
    BOOL result;
    POINT black, white;  // host points
  } cases[] = {
      {"a viewport that does not exist", 9, FALSE, {-1, -1}, {20, 20}},
      {"viewport 2: its device rectangle", 2, TRUE, {10, 29}, {50, 20}},
      {"viewport 0: everything", 0, TRUE, {300, 200}, {-1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Record r(3, 6);
    // Word 2 is set to 7, and each request leaves it 0 whether it is accepted or refused.
    r.Word(2, 7).Word(4, c.viewport);
    EXPECT_EQ(CadClearRequest(context_, r.data(), r.size()), c.result);
    EXPECT_EQ(r.WordAt(2), 0);
    // A point with x -1 means that check is skipped.
    if (c.black.x >= 0) EXPECT_EQ(At(dc_, c.black.x, c.black.y), RGB(0, 0, 0));
    if (c.white.x >= 0) EXPECT_EQ(At(dc_, c.white.x, c.white.y), kWhite);
    EXPECT_EQ(CadHighlightCount(), c.result ? 0u : 1u);
  }
}

}  // namespace
}  // namespace cad_viewports::testing
