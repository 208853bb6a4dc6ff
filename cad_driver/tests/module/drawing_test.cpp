// Drawings entered into the display lists (97, 133, 101) and drawn again from them (24): the same pixels
// after a clear, a pan and a zoom that move them as the window says, and several viewports at once.

#include "driver_host.h"

namespace cad_module::testing {
namespace {

class Drawing : public DriverHost {
 protected:
  void SetUp() override {
    DriverHost::SetUp();
    Start();
  }
  // A viewport over the client rectangle (right, bottom exclusive) whose window maps one unit to a pixel.
  void Viewport(WORD number, const RECT& client) {
    const LONG maxY = kHeightPixels - 1;
    const LONG x0 = client.left, x1 = client.right - 1, y0 = maxY - (client.bottom - 1), y1 = maxY - client.top;
    Record define = DefineViewport(number, x0, y0, x1, y1);
    define.Word(2, number);
    Send(define);
    Send(SetWindow(number, 0, 0, x1 - x0, y1 - y0));
  }
  // The same small drawing in every viewport given: vectors, a polyline and a filled polygon.
  void EnterDrawing(const std::vector<WORD>& viewports) {
    std::vector<Vector> batch;
    for (int step = 0; step < 3; ++step)
      for (WORD v : viewports) batch.push_back({1, 10 + 20 * step, 10, 60 + 20 * step, 90, v});
    Send(VectorBatch(batch));
    for (WORD v : viewports) {
      Send(Polyline(v, 2, 0, {{5, 5}, {120, 5}, {120, 100}, {5, 100}}));
      Send(Polygon32(v, 3, {{70, 20}, {110, 20}, {110, 60}, {70, 60}}));
    }
    Send(Redraw(8, 0));  // any request ends the batch and empties the queues
  }
};

// Pixels that differ between two captures of the same rectangle.
size_t Differences(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
  if (a.size() != b.size()) return a.size() > b.size() ? a.size() : b.size();
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

constexpr RECT kLeft = {0, 0, 200, 150};
constexpr RECT kRight = {250, 0, 450, 150};
constexpr RECT kLowLeft = {0, 200, 200, 350};
constexpr RECT kLowRight = {250, 200, 450, 350};

TEST_F(Drawing, RedrawFromTheListPaintsWhatWasEntered) {
  Viewport(1, kLeft);
  EnterDrawing({1});
  const std::vector<COLORREF> entered = Pixels(kLeft);
  ASSERT_GT(Drawn(kLeft), 200u) << "the drawing reached the screen";
  Send(Clear(1));
  ASSERT_EQ(Drawn(kLeft), 0u) << "cleared";
  EXPECT_EQ(Send(Redraw(0, 1)), 1);
  EXPECT_EQ(Differences(Pixels(kLeft), entered), 0u);
}

TEST_F(Drawing, PanAndZoomMoveTheDrawingAsTheWindowSays) {
  Viewport(1, kLeft);
  Send(VectorBatch({{1, 20, 50, 120, 50, 1}}));  // a horizontal line at y 50
  Send(Redraw(8, 0));
  // The columns of the lit pixels, row by row.
  auto litColumns = [&] {
    std::vector<LONG> columns;
    const RECT band = {0, 0, 200, 150};
    const std::vector<COLORREF> pixels = Pixels(band);
    for (LONG y = 0; y < 150; ++y)
      for (LONG x = 0; x < 200; ++x)
        if (pixels[y * 200 + x] != RGB(255, 255, 255)) columns.push_back(x);
    return columns;
  };
  const std::vector<LONG> before = litColumns();
  ASSERT_FALSE(before.empty());
  // Pan: the window moves 15 units to the right, the line 15 pixels to the left.
  Send(Clear(1));
  Send(SetWindow(1, 15, 0, 15 + 199, 149));
  EXPECT_EQ(Send(Redraw(0, 1)), 1);
  std::vector<LONG> panned = litColumns();
  ASSERT_EQ(panned.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(panned[i], before[i] - 15);
  // Zoom: half the window, twice the length.
  Send(Clear(1));
  Send(SetWindow(1, 0, 0, 99, 74));
  EXPECT_EQ(Send(Redraw(0, 1)), 1);
  const std::vector<LONG> zoomed = litColumns();
  ASSERT_FALSE(zoomed.empty());
  EXPECT_NEAR(zoomed.front(), 2 * before.front(), 2);
  EXPECT_EQ(zoomed.back(), 199) << "the line now runs past the viewport's right edge and is clipped there";
}

TEST_F(Drawing, TwoViewportsDrawAndRedrawEachTheirOwn) {
  Viewport(1, kLeft);
  Viewport(2, kRight);
  // One after the other, so that both are drawn in the same order (the vector chain of one viewport is
  // emitted when another's run begins).
  EnterDrawing({1});
  EnterDrawing({2});
  const std::vector<COLORREF> left = Pixels(kLeft), right = Pixels(kRight);
  EXPECT_GT(Drawn(kLeft), 200u);
  EXPECT_EQ(Differences(left, right), 0u) << "the same drawing in both";
  Send(Clear(0));
  ASSERT_EQ(Drawn(kLeft) + Drawn(kRight), 0u);
  EXPECT_EQ(Send(Redraw(0, 2)), 1);
  EXPECT_EQ(Drawn(kLeft), 0u) << "only viewport 2";
  EXPECT_EQ(Differences(Pixels(kRight), right), 0u);
  EXPECT_EQ(Send(Redraw(0, 0)), 1);
  EXPECT_EQ(Differences(Pixels(kLeft), left), 0u);
}

TEST_F(Drawing, FourViewportsRedrawTogether) {
  const RECT quarters[4] = {kLeft, kRight, kLowLeft, kLowRight};
  for (WORD v = 1; v <= 4; ++v) Viewport(v, quarters[v - 1]);
  EnterDrawing({1, 2, 3, 4});
  std::vector<std::vector<COLORREF>> entered;
  for (const RECT& quarter : quarters) {
    entered.push_back(Pixels(quarter));
    EXPECT_GT(Drawn(quarter), 200u);
  }
  Send(Clear(0));
  EXPECT_EQ(Send(Redraw(0, 0)), 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Differences(Pixels(quarters[i]), entered[i]), 0u) << "viewport " << i + 1;
  // A viewport deleted stays blank at the next redraw.
  Send(Record(39, 4).Word(2, 3));
  Send(Clear(0));
  Send(Redraw(0, 0));
  EXPECT_EQ(Drawn(kLowLeft), 0u);
  EXPECT_EQ(Differences(Pixels(kLowRight), entered[3]), 0u);
}

}  // namespace
}  // namespace cad_module::testing
