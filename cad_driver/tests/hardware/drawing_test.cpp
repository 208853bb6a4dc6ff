// Accelerated drawing reaches the screen: posted polylines and filled
// polygons light exactly the pixels GDI's own lines and fills light, inside
// the surface's clip list and its clip rectangle only.
#include <host/gdi.h>

#include <cstdlib>

#include "hardware_fixture.h"
#include "../test_palette.h"

namespace cad_hw::testing {
namespace {

// Screen rectangle that is cleared, read back and compared; as a GDI RECT its right and bottom
// edges are exclusive, so it covers 220 by 180 pixels, read row by row.
constexpr RECT kArea = {100, 100, 320, 280};

class DrawingTest : public HardwareTest {
 protected:
  void SetUp() override {
    HardwareTest::SetUp();
    // Set-up is wide, so the polyline and polygon packets built below carry 32-bit coordinates.
    StartAndSetUp(TRUE);
    screen_ = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    // Colour codes 1 and 2 used by PostColour map to red and blue through this palette, which is
    // why GDI draws with RGB(255, 0, 0) and RGB(0, 0, 255).
    HPALETTE palette = cad_testing::CreateTestPalette({{1, RGB(255, 0, 0)}, {2, RGB(0, 0, 255)}});
    CadBuildColourMap(screen_, palette);
    DeleteObject(palette);
    // Kept to flip y between the surface's upward drawing coordinates and GDI's downward screen
    // coordinates.
    height_ = CadHwGetDescription()->screenHeight;
  }
  void TearDown() override {
    if (screen_) DeleteDC(screen_);
    HardwareTest::TearDown();
  }

  void ClearArea() {
    // A clip region left by an earlier GdiClip is dropped first, so the whole area turns white.
    SelectClipRgn(screen_, nullptr);
    FillRect(screen_, &kArea, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  std::vector<COLORREF> AreaPixels() { return host::gdi::ScreenPixels(kArea); }
  // Screen point of a drawing point of the full-screen surface (y grows upwards).
  POINT Screen(LONG x, LONG y) const { return {x, height_ - 1 - y}; }

  void PostColour(int code) {
    WORD colour[CAD_COLOUR_PACKET_WORDS];
    // Packets only join the batch; nothing reaches the screen until CadBatchFlush.
    CadBuildColourPacket(colour, CadCurrentContext(), code);
    ASSERT_TRUE(CadBatchAppend(colour, CAD_COLOUR_PACKET_WORDS));
  }
  void PostPolyline(const std::vector<LONG>& xy) {
    auto words = Polyline32(CadCurrentContext(), xy);
    ASSERT_TRUE(CadBatchAppend(words.data(), static_cast<UINT>(words.size())));
  }
  void PostPolygon(const std::vector<LONG>& xy) {
    WORD words[256];
    // TRUE asks for 32-bit points; a result of 0 means the 256 words had no room, which the
    // assertion catches before anything is appended.
    UINT n = CadBuildPolygonPackets(words, 256, xy.data(), static_cast<UINT>(xy.size() / 2), TRUE);
    ASSERT_GT(n, 0u);
    ASSERT_TRUE(CadBatchAppend(words, n));
  }

  // GDI's own rendering of the same figures, in screen points.
  void GdiPolyline(const std::vector<POINT>& points, COLORREF colour) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    // The old pen goes back in before the new one is deleted, so the pen is never deleted while
    // selected; points must not be empty, since points[0] is read unguarded.
    HGDIOBJ old = SelectObject(screen_, pen);
    MoveToEx(screen_, points[0].x, points[0].y, nullptr);
    for (size_t i = 1; i < points.size(); ++i) LineTo(screen_, points[i].x, points[i].y);
    SelectObject(screen_, old);
    DeleteObject(pen);
  }
  void GdiPolygon(const std::vector<POINT>& points, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ oldBrush = SelectObject(screen_, brush);
    // NULL_PEN leaves only the interior filled, with no outline added around the fill.
    HGDIOBJ oldPen = SelectObject(screen_, GetStockObject(NULL_PEN));
    Polygon(screen_, points.data(), static_cast<int>(points.size()));
    SelectObject(screen_, oldPen);
    SelectObject(screen_, oldBrush);
    DeleteObject(brush);
  }
  void GdiClip(const std::vector<RECT>& rects) {
    // Starts from an empty region and ORs each rectangle into it; SelectClipRgn keeps its own
    // copy, so the region can be deleted straight after.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& r : rects) {
      HRGN piece = CreateRectRgnIndirect(&r);
      CombineRgn(region, region, piece, RGN_OR);
      DeleteObject(piece);
    }
    SelectClipRgn(screen_, region);
    DeleteObject(region);
  }
  static size_t Count(const std::vector<COLORREF>& pixels, COLORREF colour) {
    size_t n = 0;
    for (COLORREF p : pixels) n += p == colour;
    return n;
  }

  HDC screen_ = nullptr;
  LONG height_ = 0;
};

TEST_F(DrawingTest, PolylinesAndPolygonsHaveGdisPixels) {
  // Drawing coordinates of the full-screen surface: y up from the bottom row.
  auto up = [&](LONG x, LONG y) { return std::vector<LONG>{x, height_ - 1 - y}; };
  std::vector<LONG> line, pentagon, triangle;
  // Screen points are converted to drawing coordinates, so each figure lies inside kArea once
  // flipped back; the line nearly returns to its start at (111, 111).
  for (auto p : {up(110, 110), up(300, 130), up(305, 135), up(150, 270), up(150, 200), up(111, 111)})
    line.insert(line.end(), p.begin(), p.end());
  for (auto p : {up(160, 150), up(240, 140), up(270, 200), up(210, 250), up(150, 210)})
    pentagon.insert(pentagon.end(), p.begin(), p.end());
  for (auto p : {up(250, 240), up(310, 260), up(260, 275)}) triangle.insert(triangle.end(), p.begin(), p.end());

  ClearArea();
  // Blue polygons first, then the red polyline on top; the GDI pass below uses the same order, so
  // overlapping pixels end up the same colour.
  PostColour(2);
  PostPolygon(pentagon);
  PostPolygon(triangle);
  PostColour(1);
  PostPolyline(line);
  ASSERT_TRUE(CadBatchFlush());
  auto accelerated = AreaPixels();

  ClearArea();
  auto points = [&](const std::vector<LONG>& xy) {
    std::vector<POINT> out;
    // Screen undoes up: for any height h, h - 1 - (h - 1 - y) gives back y.
    for (size_t i = 0; i < xy.size(); i += 2) out.push_back(Screen(xy[i], xy[i + 1]));
    return out;
  };
  GdiPolygon(points(pentagon), RGB(0, 0, 255));
  GdiPolygon(points(triangle), RGB(0, 0, 255));
  GdiPolyline(points(line), RGB(255, 0, 0));
  auto gdi = AreaPixels();

  // Both floors guard against a blank result, which would make the equality below pass with
  // nothing drawn.
  EXPECT_GT(Count(gdi, RGB(255, 0, 0)), 300u);
  EXPECT_GT(Count(gdi, RGB(0, 0, 255)), 5000u);
  EXPECT_EQ(accelerated, gdi);
}

TEST_F(DrawingTest, ClipListAndClipRectangleLimitTheDrawing) {
  struct Case {
    const char* what;
    // Four values per rectangle: left, top, right, bottom.
    std::vector<SHORT> clipList;  // inclusive screen rectangles installed on the surface
    RECT viewport;                // inclusive; the window maps its own size onto it
  } cases[] = {
      {"two visible pieces", {120, 110, 180, 200, 200, 150, 280, 250}, {0, 0, 1023, 767}},
      {"a viewport inside the screen", {0, 0, 1023, 767}, {150, 120, 249, 219}},
      {"both", {100, 100, 200, 180}, {150, 120, 249, 219}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearArea();
    CadSurface* full = CadFullScreenSurface();
    // The full-screen surface gets the case's clip list; the count is rectangles, four SHORTs
    // each.
    ASSERT_TRUE(CadSurfaceInstallClip(full, c.clipList.data(), static_cast<UINT>(c.clipList.size() / 4)));
    const RECT& v = c.viewport;
    ASSERT_TRUE(CadPostClipRect(v.left, v.top, v.right, v.bottom));
    // The window spans right - left units across right - left + 1 inclusive pixels, a one-to-one
    // scale: with viewport {150, 120, 249, 219}, window x 10 lands on screen x 160.
    ASSERT_TRUE(CadPostWindow(0, 0, v.right - v.left, v.bottom - v.top));
    // In window coordinates: (x, y) is at (left + x, bottom - y) on the screen.
    auto at = [&](LONG sx, LONG sy) { return std::vector<LONG>{sx - v.left, v.bottom - sy}; };
    std::vector<LONG> lines;
    // Several of these points lie outside kArea and outside the viewport, e.g. (200, 90) becomes
    // (50, 129) in a window whose top is 99, so clipping has something to cut.
    for (auto p : {at(90, 95), at(330, 290), at(330, 170), at(90, 170), at(200, 90), at(200, 290)})
      lines.insert(lines.end(), p.begin(), p.end());
    std::vector<LONG> square;
    for (auto p : {at(105, 105), at(315, 105), at(315, 130), at(105, 130)}) square.insert(square.end(), p.begin(), p.end());
    PostColour(2);
    PostPolygon(square);
    PostColour(1);
    PostPolyline(lines);
    ASSERT_TRUE(CadBatchFlush());
    auto accelerated = AreaPixels();

    ClearArea();
    std::vector<RECT> clip;
    // Inclusive bounds become GDI's exclusive ones by adding 1 on the right and bottom.
    RECT view = {v.left, v.top, v.right + 1, v.bottom + 1};
    for (size_t i = 0; i < c.clipList.size(); i += 4) {
      RECT piece = {c.clipList[i], c.clipList[i + 1], c.clipList[i + 2] + 1, c.clipList[i + 3] + 1}, r;
      // The expected clip is each clip-list piece intersected with the clip rectangle; pieces
      // wholly outside it are dropped.
      if (IntersectRect(&r, &piece, &view)) clip.push_back(r);
    }
    GdiClip(clip);
    // GDI is given the screen points passed to at above, so no mapping is needed.
    GdiPolygon({{105, 105}, {315, 105}, {315, 130}, {105, 130}}, RGB(0, 0, 255));
    GdiPolyline({{90, 95}, {330, 290}, {330, 170}, {90, 170}, {200, 90}, {200, 290}}, RGB(255, 0, 0));
    auto gdi = AreaPixels();
    // Each case must leave some red, or the comparison could hold with nothing drawn.
    EXPECT_GT(Count(gdi, RGB(255, 0, 0)), 50u);
    EXPECT_EQ(accelerated, gdi);

    // Nothing outside the clip.
    for (LONG y = kArea.top; y < kArea.bottom; ++y)
      for (LONG x = kArea.left; x < kArea.right; ++x) {
        POINT p = {x, y};
        bool inside = false;
        for (const RECT& r : clip) inside |= PtInRect(&r, p) != FALSE;
        // Row-major index into the read-back: row y - top, 220 pixels per row.
        COLORREF pixel = accelerated[(y - kArea.top) * (kArea.right - kArea.left) + (x - kArea.left)];
        if (!inside && pixel != RGB(255, 255, 255)) {
          ADD_FAILURE() << "drawn outside the clip at " << x << ", " << y;
          // Returning stops after the first stray pixel; any remaining cases do not run after it.
          return;
        }
      }
  }
}

TEST_F(DrawingTest, NothingIsDrawnWhileTheAdapterOnlyCounts) {
  // In count-only mode the adapter records the packets but draws nothing.
  control_->settings().countOnly = true;
  ClearArea();
  auto before = AreaPixels();
  PostColour(1);
  // Drawing coordinates of screen points (110, 110) and (300, 259), both inside kArea.
  PostPolyline({110, height_ - 111, 300, height_ - 260});
  ASSERT_TRUE(CadBatchFlush());
  EXPECT_EQ(AreaPixels(), before);
  // At least the colour packet and the polyline packet must have been counted.
  EXPECT_GE(control_->counts().packets, 2u);
}

}  // namespace
}  // namespace cad_hw::testing
