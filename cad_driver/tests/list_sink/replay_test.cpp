// The display lists over the real sink and the adapter stand-in: what a drawing's requests paint, and what the
// list replays, are the pixels GDI paints for the same figures, over the whole screen; AutoCleanUp's erase
// leaves a list whose replay no longer shows the erased figures.
#include <host/gdi.h>

#include <cstdlib>
#include <vector>

#include "hardware_fixture.h"
#include "list_requests.h"
#include "list_sink.h"
#include "recording_sink.h"
#include "../test_palette.h"

namespace cad_hw::testing {
namespace {

using display_list_test::Record;
using display_list_test::Vector;

// AutoCAD's first colours, all in the system palette so palette and true-colour screens show them exactly.
const COLORREF kColours[] = {RGB(0, 0, 0),   RGB(255, 0, 0),   RGB(255, 255, 0), RGB(0, 255, 0),
                             RGB(0, 255, 255), RGB(0, 0, 255), RGB(255, 0, 255), RGB(255, 255, 255)};

// One figure of a drawing: entered as a request, and drawn by GDI in screen points.
struct Figure {
  enum Kind { kVectors, kPolyline, kPolygon } kind;
  SHORT colour;
  std::vector<PACKET_POINT> points;  // drawing coordinates (y up); vectors: start, end pairs
};

class ListSinkTest : public HardwareTest {
 protected:
  void SetUp() override {
    HardwareTest::SetUp();
    StartAndSetUp(TRUE);
    screen_ = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    std::map<int, COLORREF> colours;
    for (int i = 0; i < 8; ++i) colours[i] = kColours[i];
    HPALETTE palette = cad_testing::CreateTestPalette(colours);
    CadBuildColourMap(screen_, palette);
    DeleteObject(palette);
    width_ = CadHwGetDescription()->screenWidth;
    height_ = CadHwGetDescription()->screenHeight;
    whole_ = {0, 0, width_, height_};
    InstallCadListSink();
    // One viewport over the whole screen whose window is the screen's pixels (y up).
    RECT screen = {0, 0, width_ - 1, height_ - 1};
    DL_BOX window = {0, width_ - 1, 0, height_ - 1};
    ASSERT_TRUE(OpenScreenViewport(&viewport_, 1, &screen, &window));
    SetCadViewportTable(&viewport_.table);
    ResetDisplayListRequests();
    SetAutoCleanUp(FALSE);
  }
  void TearDown() override {
    CloseScreenViewport(&viewport_);
    RemoveCadListSink();
    ResetDisplayListRequests();
    SetAutoCleanUp(FALSE);
    EXPECT_EQ(DisplayListBytes(), 0u);
    if (screen_) DeleteDC(screen_);
    HardwareTest::TearDown();
  }

  void ClearScreen() {
    SelectClipRgn(screen_, nullptr);
    FillRect(screen_, &whole_, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  std::vector<COLORREF> Screen() { return host::gdi::ScreenPixels(whole_); }
  POINT ToScreen(const PACKET_POINT& p) const { return {p.x, height_ - 1 - p.y}; }

  // As the dispatcher does around requests: queued polygons are flushed before anything but another polygon;
  // at the end the chain is emitted and the batch posted.
  void Enter(const std::vector<Figure>& figures) {
    for (const Figure& f : figures) {
      if (PolygonsQueued() && f.kind != Figure::kPolygon) FlushPolygonQueues();
      if (f.kind != Figure::kVectors) EmitVectorChain();
      if (f.kind == Figure::kVectors) {
        std::vector<Vector> vectors;
        for (size_t i = 0; i + 1 < f.points.size(); i += 2)
          vectors.push_back({f.colour, f.points[i].x, f.points[i].y, f.points[i + 1].x, f.points[i + 1].y, 1});
        Record r = display_list_test::VectorBatch(vectors);
        DL_REQUEST request = r.request();
        EnterVectorBatch(&request);
      } else if (f.kind == Figure::kPolyline) {
        Record r = display_list_test::Polyline(1, f.colour, 0, f.points);
        DL_REQUEST request = r.request();
        EnterPolyline(&request);
      } else {
        Record r = display_list_test::Polygon(1, f.colour, 0, f.points, TRUE);
        DL_REQUEST request = r.request();
        QueuePolygon(&request, TRUE);
      }
    }
    FlushPolygonQueues();
    EmitVectorChain();
    CadBatchFlush();
  }

  void Replay() {
    DrawDisplayList(&viewport_.list, nullptr);
    CadBatchFlush();
  }

  void DrawWithGdi(const std::vector<Figure>& figures) {
    for (const Figure& f : figures) {
      std::vector<POINT> points;
      for (const PACKET_POINT& p : f.points) points.push_back(ToScreen(p));
      if (f.kind == Figure::kPolygon) {
        HBRUSH brush = CreateSolidBrush(kColours[f.colour]);
        HGDIOBJ oldBrush = SelectObject(screen_, brush);
        HGDIOBJ oldPen = SelectObject(screen_, GetStockObject(NULL_PEN));
        Polygon(screen_, points.data(), static_cast<int>(points.size()));
        SelectObject(screen_, oldPen);
        SelectObject(screen_, oldBrush);
        DeleteObject(brush);
        continue;
      }
      HPEN pen = CreatePen(PS_SOLID, 1, kColours[f.colour]);
      HGDIOBJ old = SelectObject(screen_, pen);
      const size_t step = f.kind == Figure::kVectors ? 2 : 1;
      for (size_t i = 0; i + 1 < points.size(); i += step) {
        MoveToEx(screen_, points[i].x, points[i].y, nullptr);
        LineTo(screen_, points[i + 1].x, points[i + 1].y);
      }
      SelectObject(screen_, old);
      DeleteObject(pen);
    }
  }

  static size_t Lit(const std::vector<COLORREF>& pixels) {
    size_t n = 0;
    for (COLORREF p : pixels) n += p != RGB(0, 0, 0);
    return n;
  }

  HDC screen_ = nullptr;
  LONG width_ = 0, height_ = 0;
  RECT whole_ = {};
  CAD_SCREEN_VIEWPORT viewport_ = {};
};

// A plan: a grid of walls as vectors (connected runs and separate ones), a long polyline crossing several
// packets, filled rooms of 3, 4 and 7 points (the last cut into triangles), in several colours.
std::vector<Figure> Plan() {
  std::vector<Figure> plan;
  Figure grid{Figure::kVectors, 3, {}};
  for (LONG x = 40; x <= 400; x += 60) grid.points.insert(grid.points.end(), {{x, 30}, {x, 330}});
  for (LONG y = 30; y <= 330; y += 50) grid.points.insert(grid.points.end(), {{40, y}, {400, y}});
  plan.push_back(grid);
  Figure walls{Figure::kVectors, 1, {}};
  PACKET_POINT at = {450, 40};
  for (int i = 0; i < 24; ++i) {  // a connected run, with one jump
    PACKET_POINT next = {at.x + (i % 2 ? 0 : 17), at.y + (i % 2 ? 11 : 0)};
    if (i == 12) at = {460, 250};
    walls.points.insert(walls.points.end(), {at, next});
    at = next;
  }
  plan.push_back(walls);
  Figure route{Figure::kPolyline, 5, {}};
  for (LONG i = 0; i < 70; ++i) route.points.push_back({20 + 9 * i, 360 + (i * 37) % 53});
  plan.push_back(route);
  plan.push_back({Figure::kPolygon, 2, {{70, 60}, {150, 60}, {110, 130}}});
  plan.push_back({Figure::kPolygon, 2, {{180, 90}, {270, 70}, {280, 150}, {190, 160}}});
  plan.push_back({Figure::kPolygon, 4, {{300, 180}, {390, 190}, {395, 260}, {350, 300}, {320, 240}, {290, 290}, {280, 220}}});
  plan.push_back({Figure::kVectors, 6, {{30, 20}, {600, 340}}});
  return plan;
}

TEST_F(ListSinkTest, EnteredAndReplayedDrawingsHaveGdisPixels) {
  const std::vector<Figure> plan = Plan();
  ClearScreen();
  Enter(plan);
  const auto entered = Screen();

  ClearScreen();
  control_->ClearRecord();
  Replay();
  const auto replayed = Screen();
  EXPECT_FALSE(control_->posts().empty());

  ClearScreen();
  DrawWithGdi(plan);
  const auto gdi = Screen();
  EXPECT_GT(Lit(gdi), 15000u);
  EXPECT_TRUE(entered == gdi) << "entering drew other pixels than GDI";
  EXPECT_TRUE(replayed == gdi) << "the replay drew other pixels than GDI";
}

TEST_F(ListSinkTest, AutoCleanUpEraseLeavesAListWithoutTheErasedFigures) {
  SetAutoCleanUp(TRUE);
  const Figure kept{Figure::kVectors, 1, {{50, 50}, {300, 80}}};
  const Figure wall{Figure::kVectors, 1, {{60, 200}, {320, 260}}};
  const Figure room{Figure::kPolygon, 2, {{400, 100}, {480, 100}, {480, 170}, {430, 190}, {400, 170}}};
  ClearScreen();
  Enter({kept, wall, room});
  Figure wallErased = wall, roomErased = room;
  wallErased.colour = roomErased.colour = 0;
  Enter({wallErased, roomErased});
  const auto afterErase = Screen();

  ClearScreen();
  Replay();
  const auto replayed = Screen();

  ClearScreen();
  DrawWithGdi({kept});
  const auto gdi = Screen();
  EXPECT_GT(Lit(gdi), 200u);
  EXPECT_TRUE(afterErase == gdi) << "the erase left pixels of the erased figures";
  EXPECT_TRUE(replayed == gdi) << "the replay still shows erased figures";
}

// A replayed leaf sets the adapter's colour behind the surface's back: a figure drawn after it in the colour the
// surface had before still gets its colour packet.
TEST_F(ListSinkTest, AfterAReplayTheNextFigureHasItsOwnColour) {
  const Figure stored{Figure::kVectors, 1, {{50, 50}, {300, 80}}};
  const Figure later{Figure::kVectors, 2, {{60, 200}, {320, 260}}};
  ClearScreen();
  Enter({stored});
  // Drawn without being stored (style 2): the surface's colour is now 2, the list's last colour 1.
  Record unstored = display_list_test::Polyline(1, 2, 2, {{400, 100}, {500, 150}});
  DL_REQUEST request = unstored.request();
  EnterPolyline(&request);
  CadBatchFlush();

  ClearScreen();
  Replay();
  Enter({later});
  const auto drawn = Screen();

  ClearScreen();
  DrawWithGdi({stored, later});
  EXPECT_TRUE(drawn == Screen()) << "the figure after the replay took the replayed leaf's colour";
}

}  // namespace
}  // namespace cad_hw::testing
