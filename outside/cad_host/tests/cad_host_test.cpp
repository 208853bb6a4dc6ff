// The CAD host against the recording driver: the order of calls, the request
// records' bytes at the interface's offsets, polygon splitting, vector batches
// interleaved by viewport, zoom and pan without regeneration, the poll.
#include <windows.h>

#include <cad_host/cad_host.h>
#include <gtest/gtest.h>
#include <host_testing/station_fixture.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "recording_driver.h"

namespace {

using cadhost::Drawing;
using cadhost::Point;
using cadhost::Primitive;
using cadhost::PrimitiveKind;

// Mirrors Get16 over a raw pointer without bounds checks.
int R16(const BYTE* b, DWORD offset) { return static_cast<short>(b[offset] | (b[offset + 1] << 8)); }
// Uses at(), so reading past a record throws and fails the test, where Get16 would quietly give 0.
int R16(const std::vector<BYTE>& b, DWORD offset) { return static_cast<short>(b.at(offset) | (b.at(offset + 1) << 8)); }
// Same byte order as Get32 but bounds-checked through at().
LONG R32(const std::vector<BYTE>& b, DWORD offset) {
  DWORD v = 0;
  for (DWORD i = 0; i < 4; ++i) v |= static_cast<DWORD>(b.at(offset + i)) << (8 * i);
  return static_cast<LONG>(v);
}

Primitive Make(PrimitiveKind kind, WORD colour, std::vector<Point> points) {
  Primitive p;
  p.kind = kind;
  p.colour = colour;
  p.points = std::move(points);
  return p;
}

// The n vertices lie counter-clockwise on a circle from angle 0, so the polygon is always convex;
// RegularPolygon(14, 100, 50, 40) spans x 60..140 and y 10..90.
std::vector<Point> RegularPolygon(int n, double cx, double cy, double r) {
  std::vector<Point> points;
  for (int i = 0; i < n; ++i)
    points.push_back({cx + r * std::cos(2 * M_PI * i / n), cy + r * std::sin(2 * M_PI * i / n)});
  return points;
}

// A line across the middle, a roof-shaped polyline and a 14-point polygon, over (0, 0) - (200, 100).
Drawing SmallDrawing() {
  // Every point lies inside (0, 0)-(200, 100), which the primitive-file test reads back as the
  // extents.
  Drawing d;
  d.primitives.push_back(Make(PrimitiveKind::Line, 1, {{0, 50}, {200, 50}}));
  d.primitives.push_back(Make(PrimitiveKind::Polyline, 2, {{0, 0}, {100, 100}, {200, 0}}));
  d.primitives.push_back(Make(PrimitiveKind::Polygon, 3, RegularPolygon(14, 100, 50, 40)));
  return d;
}

// Each test loads the recording driver and reaches its Recorder through the exported
// RecorderControl. Reset clears calls left by earlier tests, since the loaded driver keeps its
// state between them.
class CadHostTest : public host::testing::StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    HMODULE module = LoadLibraryA("CADREC32.DLL");
    ASSERT_NE(module, nullptr);
    auto control = reinterpret_cast<cadrec::Recorder*(WINAPI*)()>(GetProcAddress(module, "RecorderControl"));
    ASSERT_NE(control, nullptr);
    recorder_ = control();
    recorder_->Reset();
    options_.driver = "CADREC32.DLL";
    options_.drawing = "C:\\DRAWING.PRM";
    // The default drawing is written before every test; tests that need another call UseDrawing
    // again before Start.
    UseDrawing(SmallDrawing());
  }
  void TearDown() override {
    // Stopping here also covers tests that stop early on a failed assertion.
    host_.Stop();
    StationTest::TearDown();
  }
  void UseDrawing(const Drawing& drawing) {
    std::vector<BYTE> bytes = cadhost::WritePrimitives(drawing);
    WriteStationFile("C:\\DRAWING.PRM", std::string(bytes.begin(), bytes.end()));
  }
  // In gtest a fatal failure inside a helper returns only from that helper; the test body carries
  // on, and its own checks then fail.
  void Start() { ASSERT_TRUE(host_.Start(options_)) << host_.status().error; }

  // The dispatched requests with `code`, in order.
  std::vector<std::vector<BYTE>> Requests(int code) const {
    // Only "dispatch" calls count, so config and entry-point calls with the same code do not.
    std::vector<std::vector<BYTE>> out;
    for (const auto& call : recorder_->calls)
      if (call.entry == "dispatch" && call.code == code) out.push_back(call.bytes);
    return out;
  }
  // Entry and code of every call, runs of one code counted once.
  std::vector<std::string> CallOrder() const {
    // Calls with a negative code are named by their entry alone, such as "DSADI". Runs of one name
    // collapse to one, so the 256 palette entries show as a single "dispatch 2008".
    std::vector<std::string> order;
    for (const auto& call : recorder_->calls) {
      std::string name = call.code < 0 ? call.entry : call.entry + " " + std::to_string(call.code);
      if (order.empty() || order.back() != name) order.push_back(name);
    }
    return order;
  }

  cadrec::Recorder* recorder_ = nullptr;
  cadhost::Options options_;
  cadhost::Host host_;
};

TEST_F(CadHostTest, CallsTheDriverInAHostsOrder) {
  Start();
  host_.Stop();
  const std::vector<std::string> expected = {
      "DSADI",       "init_dsacad",   "config 60",     "dispatch 1",  "dispatch 57", "dispatch 2001",
      "dispatch 75", "dispatch 2008", "dispatch 2009", "dispatch 13", "dispatch 12", "dispatch 13",
  };
  std::vector<std::string> order = CallOrder();
  // The prefix covers loading, configuration, open, initialise, rendering setup, the palette and
  // the start of the screen menu.
  ASSERT_GE(order.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + expected.size()), expected);
  // After the screen menu: status line, viewports, regeneration, poll, close.
  std::vector<std::string> tail;
  // The menu alternates codes 13 and 12, which the run-collapsing keeps apart. Dropping both after
  // the prefix leaves the status line, viewport setup, one regeneration, the mode change, the poll
  // and the close.
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i] != "dispatch 13" && order[i] != "dispatch 12" && i >= expected.size()) tail.push_back(order[i]);
  const std::vector<std::string> expectedTail = {"dispatch 31",  "dispatch 102", "dispatch 44", "dispatch 3",
                                                 "dispatch 24",  "dispatch 103", "dispatch 97", "dispatch 133",
                                                 "dispatch 101", "dispatch 23",  "dispatch 47", "dispatch 2",
                                                 "clsapp_dsacad"};
  EXPECT_EQ(tail, expectedTail);
  // One palette entry request for each of the 256 colour indices.
  EXPECT_EQ(Requests(2008).size(), 256u);
  EXPECT_EQ(host_.status().regenerations, 1u);
}

TEST_F(CadHostTest, DeviceRecordHoldsTheWindowsAndDrawingObjects) {
  Start();
  // The device record as the recorder captured it when open was dispatched, expected to be 172
  // bytes.
  const std::vector<BYTE>& d = recorder_->deviceAtOpen;
  ASSERT_EQ(d.size(), 172u);
  RECT client;
  GetClientRect(host_.drawingWindow(), &client);
  // Handles are compared by their low 32 bits, as the record holds them.
  auto bits = [](auto handle) { return static_cast<LONG>(reinterpret_cast<DWORD_PTR>(handle)); };
  const struct {
    DWORD offset;
    int width;
    LONG expected;
  } kFields[] = {
      {0, 4, bits(GetDC(host_.drawingWindow()))},  // the class's own DC
      {4, 4, 0},
      {16, 4, bits(host_.mainWindow())},
      {20, 4, bits(host_.drawingWindow())},
      {64, 4, static_cast<LONG>(RGB(0, 0, 0))},
      {72, 4, static_cast<LONG>(RGB(0, 0, 0))},
      {76, 4, static_cast<LONG>(RGB(192, 192, 192))},
      {84, 2, client.right},
      {86, 2, client.bottom},
      {102, 2, 0},
      {124, 4, 0},
      {128, 4, 0},
      {160, 2, 0},
      {168, 4, static_cast<LONG>(PALETTEINDEX(7))},
  };
  for (const auto& field : kFields)
    EXPECT_EQ(field.width == 2 ? R16(d, field.offset) : R32(d, field.offset), field.expected)
        << "offset " << field.offset;
  // The object slots at 56, 68, 80 and 164 must be filled; 56 must hold a palette.
  for (DWORD offset : {56u, 68u, 80u, 164u}) EXPECT_NE(R32(d, offset), 0) << "object at " << offset;
  EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(static_cast<DWORD_PTR>(R32(d, 56)))), static_cast<DWORD>(OBJ_PAL));
  // CS_OWNDC is why GetDC returns the same DC the record holds at 0, and the same one the repaint
  // test expects.
  EXPECT_EQ(GetClassLongA(host_.drawingWindow(), GCL_STYLE) & (CS_OWNDC | CS_DBLCLKS),
            static_cast<DWORD>(CS_OWNDC | CS_DBLCLKS));
  EXPECT_EQ(GetFocus(), host_.drawingWindow());
  EXPECT_TRUE(GetWindowLongA(host_.paletteWindow(), GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(CadHostTest, RequestRecordsCarryTheirFieldsAtTheirOffsets) {
  // Two viewports, so every regeneration request appears once for each viewport.
  options_.viewports = 2;
  Start();
  const cadhost::Status& s = host_.status();
  const auto& v1 = host_.viewports()[0];
  const auto& v2 = host_.viewports()[1];
  // Each row names the request code, which request of that code to check, the field's offset and
  // width, and the expected value.
  const struct {
    int code;
    size_t index;  // which request of that code
    DWORD offset;
    int width;
    LONG expected;
  } kFields[] = {
      {2008, 1, 2, 2, 1},
      {2008, 1, 4, 2, 255},
      {2008, 1, 6, 2, 0},
      {2008, 1, 8, 2, 0},  // colour 1 is red
      {2008, 7, 4, 2, 255},
      {2008, 7, 6, 2, 255},
      {2008, 7, 8, 2, 255},  // colour 7 is white
      {13, 2, 2, 2, 2},      // menu line 2
      {12, 2, 4, 2, 6},      // "BLOCKS"
      {31, 0, 2, 2, 0},
      {31, 0, 4, 2, 0},
      {31, 0, 6, 2, 0},
      {31, 0, 10, 2, 0},
      {31, 0, 12, 2, 7},
      {102, 0, 2, 2, 1},
      {102, 0, 4, 2, 0},
      {102, 0, 6, 2, 0},
      {102, 0, 10, 2, s.graphicsMaxY},
      {102, 0, 12, 4, v1.extentX},
      {102, 0, 16, 4, v1.extentY},
      {102, 1, 2, 2, 2},
      {102, 1, 4, 2, v2.x0},
      {102, 1, 8, 2, s.graphicsMaxX},
      {44, 0, 2, 2, 1},
      {44, 0, 6, 2, 1},
      {24, 0, 4, 2, 1},
      {24, 0, 6, 2, 0},  // regeneration empties every list first
      {103, 0, 2, 2, 1},
      {103, 0, 4, 4, 0},
      {103, 0, 8, 4, 0},
      {103, 0, 12, 4, v1.extentX - 1},
      {103, 0, 16, 4, v1.extentY - 1},
      {103, 1, 2, 2, 2},
      {97, 0, 4, 2, 2},  // one line, once per viewport
      {97, 0, 6, 2, 1},
      {97, 0, 26, 2, 1},
      {97, 0, 28, 2, 1},
      {97, 0, 48, 2, 2},  // colour, viewport; colour, viewport
      {133, 0, 2, 2, 1},
      {133, 0, 4, 2, 2},
      {133, 0, 6, 2, 0},
      {133, 0, 8, 2, 3},
      {133, 1, 2, 2, 2},
      {101, 0, 2, 2, 3},
      {101, 0, 4, 2, 0},
      {101, 0, 6, 2, 12},
      {101, 0, 104, 2, 1},
      {101, 1, 104, 2, 2},
      {23, 0, 10, 2, -1},  // command mode
      {47, 0, 2, 2, 1},
  };
  // An ASSERT here stops the whole loop if a request of that code is missing, rather than indexing
  // past the list.
  for (const auto& field : kFields) {
    auto requests = Requests(field.code);
    ASSERT_GT(requests.size(), field.index) << "request " << field.code;
    const auto& bytes = requests[field.index];
    EXPECT_EQ(field.width == 2 ? R16(bytes, field.offset) : R32(bytes, field.offset), field.expected)
        << "request " << field.code << " #" << field.index << " offset " << field.offset;
  }
  // The third menu text is "BLOCKS". The record ends right after the text, so everything from 6 to
  // the end must be the name.
  auto menuText = Requests(12)[2];
  EXPECT_EQ(std::string(menuText.begin() + 6, menuText.end()), "BLOCKS");

  // The line across the middle: horizontal, centred on the virtual screen, the same in both viewports.
  auto batch = Requests(97)[0];
  LONG x1 = R32(batch, 10), y1 = R32(batch, 14), x2 = R32(batch, 18), y2 = R32(batch, 22);
  EXPECT_EQ(y1, y2);
  EXPECT_NEAR(y1, v1.extentY / 2, 1);
  EXPECT_NEAR((x1 + x2) / 2, v1.extentX / 2, 1);
  EXPECT_LT(x1, x2);
  // Both viewports share one transform, so their two entries carry identical coordinates.
  for (DWORD at : {10u, 14u, 18u, 22u}) EXPECT_EQ(R32(batch, at), R32(batch, at + 22));
  // The polyline's apex lies above its ends, in the middle.
  auto polyline = Requests(133)[0];
  EXPECT_EQ(R32(polyline, 14), R32(polyline, 30));
  EXPECT_GT(R32(polyline, 22), R32(polyline, 14));
  EXPECT_NEAR(R32(polyline, 18), (R32(polyline, 10) + R32(polyline, 26)) / 2, 1);
}

// The 14-point convex polygon is expected as a fan of 12 and 4 points, the 12-point one as it is,
// and the 13-point comb as triangles.
TEST_F(CadHostTest, PolygonsAreSplitAtTheTwelvePointLimit) {
  Drawing d;
  d.primitives.push_back(Make(PrimitiveKind::Polygon, 4, RegularPolygon(14, 100, 50, 40)));  // convex: a fan
  d.primitives.push_back(Make(PrimitiveKind::Polygon, 5, RegularPolygon(12, 100, 50, 40)));  // fits as it is
  // A comb: concave, 13 points, goes as triangles.
  d.primitives.push_back(Make(PrimitiveKind::Polygon, 6,
                              {{0, 0},
                               {120, 0},
                               {120, 40},
                               {100, 40},
                               {100, 10},
                               {80, 10},
                               {80, 40},
                               {60, 40},
                               {60, 10},
                               {40, 10},
                               {40, 40},
                               {20, 40},
                               {20, 10}}));
  UseDrawing(d);
  Start();
  std::vector<std::pair<int, int>> pieces;  // colour, count
  for (const auto& r : Requests(101)) {
    pieces.push_back({R16(r, 2), R16(r, 6)});
    // Past the last point and up to the viewport at 104 every byte must stay zero, as the
    // fixed-size record leaves it.
    for (DWORD at = 8 + 8 * R16(r, 6); at < 104; ++at) ASSERT_EQ(r[at], 0) << "beyond the points, offset " << at;
  }
  std::vector<std::pair<int, int>> expected = {{4, 12}, {4, 4}, {5, 12}};
  // A polygon of n points triangulates into n − 2 triangles, so 13 points give 11.
  for (int i = 0; i < 11; ++i) expected.push_back({6, 3});  // 13 points make 11 triangles
  EXPECT_EQ(pieces, expected);
  // The fan's second piece starts at the first point and goes on from the first piece's last point.
  auto first = Requests(101)[0], second = Requests(101)[1];
  // The fan's hub is the first point, so piece two begins there. Its next point equals piece one's
  // twelfth point, at offset 8 + 8×11 = 96, so the pieces share an edge: 0, 11, 12, 13 make 4
  // points.
  EXPECT_EQ(R32(second, 8), R32(first, 8));
  EXPECT_EQ(R32(second, 16), R32(first, 8 + 8 * 11));
}

// 100 lines in 3 viewports give 300 entries. At 120 per batch that is 120, 120 and 60, and since
// 120 divides by 3 no line's three copies are split across batches.
TEST_F(CadHostTest, VectorBatchesInterleaveTheViewports) {
  Drawing d;
  for (int i = 0; i < 100; ++i)
    d.primitives.push_back(Make(PrimitiveKind::Line, 1 + i % 7, {{0, i * 1.0}, {50, i + 20.0}}));
  UseDrawing(d);
  options_.viewports = 3;
  Start();
  std::vector<int> counts;
  for (const auto& batch : Requests(97)) {
    int n = R16(batch, 4);
    counts.push_back(n);
    ASSERT_EQ(n % 3, 0);
    for (int entry = 0; entry < n; ++entry) {
      DWORD at = 6 + 22 * entry;
      // Within a batch the viewports cycle 1, 2, 3 entry by entry.
      ASSERT_EQ(R16(batch, at + 20), entry % 3 + 1) << "entry " << entry;
      // Entries i, i + 3, ... are one viewport's run: the three copies of a vector agree.
      DWORD first = 6 + 22 * (entry - entry % 3);
      ASSERT_EQ(R16(batch, at), R16(batch, first));
      // Fields 4, 8, 12 and 16 are the two points' coordinates, which must match across the group.
      for (DWORD field = 4; field < 20; field += 4) ASSERT_EQ(R32(batch, at + field), R32(batch, first + field));
    }
  }
  EXPECT_EQ(counts, (std::vector<int>{120, 120, 60}));
}

TEST_F(CadHostTest, ZoomAndPanSetTheWindowThenRedrawWithoutRegenerating) {
  options_.viewports = 2;
  Start();
  unsigned regenerations = host_.status().regenerations;
  const auto before = host_.viewports()[0];
  // Clearing the calls leaves only what the zoom and the pan send.
  recorder_->calls.clear();
  // The zoom reaches every viewport, while the pan's third argument limits it to viewport 2; hence
  // clears for 1, 2, 2.
  host_.Zoom(2);
  host_.Pan(0.25, 0, 2);
  // Each viewport: its old picture cleared, the new window, a redraw from its list.
  EXPECT_EQ(CallOrder(),
            (std::vector<std::string>{"dispatch 3", "dispatch 103", "dispatch 24", "dispatch 3", "dispatch 103",
                                      "dispatch 24", "dispatch 3", "dispatch 103", "dispatch 24"}));
  auto clears = Requests(3);
  ASSERT_EQ(clears.size(), 3u);
  EXPECT_EQ(R16(clears[0], 4), 1);
  EXPECT_EQ(R16(clears[1], 4), 2);
  EXPECT_EQ(R16(clears[2], 4), 2);
  auto windows = Requests(103);
  auto redraws = Requests(24);
  ASSERT_EQ(windows.size(), 3u);
  // Zoom 2 keeps the centre and halves the window; the pan then shifts it a quarter of its new
  // width. With width 32768 the zoomed window is 8192..24575, and after the pan 12288..28671.
  LONG width = before.wx1 - before.wx0 + 1, height = before.wy1 - before.wy0 + 1;
  const struct {
    size_t index;
    int viewport;
    LONG x0, y0, x1, y1;
  } kWindows[] = {
      {0, 1, width / 4, height / 4, width / 4 + width / 2 - 1, height / 4 + height / 2 - 1},
      {1, 2, width / 4, height / 4, width / 4 + width / 2 - 1, height / 4 + height / 2 - 1},
      {2, 2, width / 4 + width / 8, height / 4, width / 4 + width / 8 + width / 2 - 1, height / 4 + height / 2 - 1},
  };
  for (const auto& w : kWindows) {
    const auto& r = windows[w.index];
    EXPECT_EQ(R16(r, 2), w.viewport);
    EXPECT_NEAR(R32(r, 4), w.x0, 1) << w.index;
    EXPECT_NEAR(R32(r, 8), w.y0, 1) << w.index;
    EXPECT_NEAR(R32(r, 12), w.x1, 1) << w.index;
    EXPECT_NEAR(R32(r, 16), w.y1, 1) << w.index;
    // Flags 0: the driver redraws from its stored list instead of receiving new vectors.
    EXPECT_EQ(R16(redraws[w.index], 4), 0) << "a full redraw from the list";
    EXPECT_EQ(R16(redraws[w.index], 6), w.viewport);
  }
  EXPECT_EQ(host_.status().regenerations, regenerations);
  // No vector batch at all shows nothing was regenerated.
  EXPECT_TRUE(Requests(97).empty());
}

TEST_F(CadHostTest, RegeneratesWhenTheDriverCannotRedrawOrTheViewLeavesTheVirtualScreen) {
  Start();
  unsigned regenerations = host_.status().regenerations;
  // With redraw status 0 the redraw fails, and the host is expected to fall back to a
  // regeneration.
  recorder_->settings.redrawStatus = 0;  // the driver's list was invalid
  recorder_->calls.clear();
  host_.Redraw();
  EXPECT_EQ(host_.status().regenerations, regenerations + 1);
  auto order = CallOrder();
  ASSERT_GE(order.size(), 7u);
  // The failed clear and redraw come first, then the regeneration's clear, the redraw with flags 1
  // to empty the lists, the window and the drawing's vectors.
  EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 7),
            (std::vector<std::string>{"dispatch 3", "dispatch 24", "dispatch 3", "dispatch 24", "dispatch 103",
                                      "dispatch 97", "dispatch 133"}));
  EXPECT_EQ(R16(Requests(24)[1], 4), 1) << "the regeneration empties the lists first";

  recorder_->settings.redrawStatus = 1;
  // A window moved two of its widths lies off the virtual screen, so only a regeneration can show
  // it.
  host_.Pan(2.0, 0);  // two windows to the right: past the virtual screen
  EXPECT_EQ(host_.status().regenerations, regenerations + 2);
  // A window smaller than one virtual unit cannot be drawn from the list either.
  host_.Zoom(1e6);  // finer than the virtual screen's units
  EXPECT_EQ(host_.status().regenerations, regenerations + 3);
}

TEST_F(CadHostTest, PollDeliversCommandsAndZoomWindowEvents) {
  Start();
  recorder_->calls.clear();
  recorder_->settings.pendingCommand = "'_redrawall ";
  host_.Poll();
  // The pending command is expected to lead to a clear and a list redraw, with no new window.
  EXPECT_EQ(CallOrder(), (std::vector<std::string>{"dispatch 47", "dispatch 3", "dispatch 24"}));
  EXPECT_EQ(R16(Requests(24)[0], 4), 0);

  recorder_->calls.clear();
  const auto& v = host_.viewports()[0];
  // The event's corners cover the middle half of the virtual screen, from a quarter to three
  // quarters minus one.
  recorder_->settings.pendingEvent = true;
  LONG qx = v.extentX / 4, qy = v.extentY / 4;
  recorder_->settings.event[0] = qx;
  recorder_->settings.event[1] = qy;
  recorder_->settings.event[2] = 3 * qx - 1;
  recorder_->settings.event[3] = 3 * qy - 1;
  host_.Poll();
  // The poll reports an event, the fetch (wide code 104) reads it, and the host zooms to that
  // rectangle without regenerating.
  EXPECT_EQ(CallOrder(),
            (std::vector<std::string>{"dispatch 47", "dispatch 104", "dispatch 3", "dispatch 103", "dispatch 24"}));
  auto window = Requests(103)[0];
  EXPECT_NEAR(R32(window, 4), qx, 1);
  EXPECT_NEAR(R32(window, 8), qy, 1);
  EXPECT_NEAR(R32(window, 12), 3 * qx - 1, 1);
  EXPECT_NEAR(R32(window, 16), 3 * qy - 1, 1);
}

TEST_F(CadHostTest, SixteenBitDriverGetsTheSixteenBitForms) {
  // With a narrow driver the wide codes 102, 103 and 101 must never be sent; 38, 40 and 6 replace
  // them.
  recorder_->settings.wide = false;
  Start();
  EXPECT_TRUE(Requests(102).empty());
  EXPECT_TRUE(Requests(103).empty());
  EXPECT_TRUE(Requests(101).empty());
  const auto& v = host_.viewports()[0];
  // The extents must fit the 16-bit fields of the narrow requests.
  EXPECT_LE(v.extentX, 32767);
  EXPECT_LE(v.extentY, 32767);
  auto define = Requests(38).at(0);
  EXPECT_EQ(define.size(), 16u);
  EXPECT_EQ(R16(define, 12), v.extentX);
  EXPECT_EQ(R16(define, 14), v.extentY);
  auto window = Requests(40).at(0);
  EXPECT_EQ(R16(window, 8), v.extentX - 1);
  EXPECT_EQ(R16(window, 10), v.extentY - 1);
  auto polygons = Requests(6);
  ASSERT_EQ(polygons.size(), 2u);  // 14 points: 12 and 4
  EXPECT_EQ(R16(polygons[0], 2), 3);
  EXPECT_EQ(R16(polygons[0], 6), 12);
  // In the narrow polygon record the viewport follows the 12 point slots at 56.
  EXPECT_EQ(R16(polygons[0], 56), 1);
  EXPECT_EQ(R16(polygons[1], 6), 4);
  // The first piece's x values sit at 8 + 4i and must lie on the virtual screen.
  for (int i = 0; i < 12; ++i) {
    EXPECT_GE(R16(polygons[0], 8 + 4 * i), 0);
    EXPECT_LT(R16(polygons[0], 8 + 4 * i), v.extentX);
  }
}

TEST_F(CadHostTest, ANewWindowSizeInitialisesAgainAndRegenerates) {
  Start();
  recorder_->calls.clear();
  RECT frame;
  GetWindowRect(host_.mainWindow(), &frame);
  // Resizing the main window is expected to send initialise again, redefine the viewports for the
  // new client size and regenerate.
  MoveWindow(host_.mainWindow(), frame.left, frame.top, 640, 480, TRUE);
  RECT client;
  GetClientRect(host_.drawingWindow(), &client);
  auto initialise = Requests(57);
  ASSERT_EQ(initialise.size(), 1u);
  ASSERT_FALSE(Requests(102).empty());
  // The viewport's top edge at 10 is the client height less one.
  EXPECT_EQ(R16(Requests(102)[0], 10), client.bottom - 1) << "the viewport follows the new height";
  EXPECT_EQ(host_.status().regenerations, 2u);
  // The host keeps the device record current with the new client size at 84 and 86.
  EXPECT_EQ(R16(host_.deviceRecord(), 84), client.right);
  EXPECT_EQ(R16(host_.deviceRecord(), 86), client.bottom);
}

TEST_F(CadHostTest, APaintOfTheDrawingWindowRepaintsThroughTheDriver) {
  Start();
  recorder_->calls.clear();
  InvalidateRect(host_.drawingWindow(), nullptr, TRUE);
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  auto repaints = Requests(136);
  ASSERT_EQ(repaints.size(), 1u);
  // The repaint carries the drawing window's own DC.
  EXPECT_EQ(R32(repaints[0], 2), static_cast<LONG>(reinterpret_cast<DWORD_PTR>(GetDC(host_.drawingWindow()))));
}

TEST_F(CadHostTest, ReportsAMissingDriverAndABadDrawing) {
  options_.driver = "DSNONE.DLL";
  // The missing DLL is reported by its name.
  EXPECT_FALSE(host_.Start(options_));
  EXPECT_EQ(host_.status().error, "the CAD display driver DSNONE.DLL is missing");
  host_.Stop();

  // A fresh Host is used for the bad-drawing case.
  cadhost::Host other;
  WriteStationFile("C:\\BAD.PRM", "OVXPRIM1\x01");
  options_.driver = "CADREC32.DLL";
  options_.drawing = "C:\\BAD.PRM";
  EXPECT_FALSE(other.Start(options_));
  EXPECT_EQ(other.status().error, "C:\\BAD.PRM: not a primitive file (no OVXPRIM1 header)");
  // The drawing is read before the driver is called, so a refused file leaves the recorder's call
  // list empty.
  EXPECT_TRUE(recorder_->calls.empty()) << "no driver call for a drawing that cannot be read";
}

TEST_F(CadHostTest, RegeneratesARealSheetDrawing) {
  // CAD_DRAWINGS_DIR comes from the build, which is expected to have converted the A0 sheet there.
  std::ifstream file(CAD_DRAWINGS_DIR "/A0H.PRM", std::ios::binary);
  ASSERT_TRUE(file) << "the build converts the A0 sheet";
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  WriteStationFile("C:\\DRAWING.PRM", bytes);
  Start();
  const Drawing& d = host_.drawing();
  size_t lines = 0;
  for (const auto& p : d.primitives) lines += p.kind == PrimitiveKind::Line;
  EXPECT_GT(lines, 4000u);  // the sheet's frame, grid and title block
  size_t entries = 0;
  for (const auto& batch : Requests(97)) entries += R16(batch, 4);
  // With one viewport each line makes one entry, and at the drawing's own extents nothing is
  // culled.
  EXPECT_EQ(entries, lines) << "nothing is culled at the drawing's extents";
  // The sheet is wider than tall: it fills the virtual screen's width.
  LONG minX = LONG_MAX, maxX = LONG_MIN;
  for (const auto& batch : Requests(97))
    for (int i = 0; i < R16(batch, 4); ++i)
      for (DWORD at : {10u, 18u}) {
        // 6 + 22i + at − 6 is 22i + 4 or 22i + 12 past the entry start, the from x and to x
        // fields.
        minX = std::min(minX, R32(batch, 6 + 22 * i + at - 6));
        maxX = std::max(maxX, R32(batch, 6 + 22 * i + at - 6));
      }
  const auto& v = host_.viewports()[0];
  // The fit leaves a margin of 1.1, so the sheet's width covers about 1/1.1 of the virtual screen.
  EXPECT_NEAR(static_cast<double>(maxX - minX) / v.extentX, 1 / 1.1, 0.02);
}

TEST(PrimitiveFile, RefusesDamagedFiles) {
  Drawing d = SmallDrawing();
  std::vector<BYTE> good = cadhost::WritePrimitives(d);
  auto patched = [&](size_t offset, BYTE value) {
    std::vector<BYTE> b = good;
    b.at(offset) = value;
    return b;
  };
  // Eight bytes of all ones over the first point's x make a NaN double.
  std::vector<BYTE> nan = good;
  for (size_t i = 0; i < 8; ++i) nan[16 + 8 + i] = 0xFF;  // first x: all ones is a NaN
  const struct {
    const char* name;
    std::vector<BYTE> bytes;
    const char* error;
  } kCases[] = {
      {"empty", {}, "not a primitive file (no OVXPRIM1 header)"},
      {"wrong magic", patched(0, 'X'), "not a primitive file (no OVXPRIM1 header)"},
      {"header flags", patched(12, 1), "unknown header flags"},
      {"count beyond the file", patched(8, 200), "record count 200 exceeds the file"},
      {"unknown kind", patched(16, 9), "record 0: unknown kind"},
      {"pad byte", patched(17, 1), "record 0: unknown kind"},
      {"colour 256", patched(19, 1), "record 0: colour beyond 255"},
      {"line of three points", patched(20, 3), "record 0: wrong point count for its kind"},
      {"points past the end", patched(16 + 8 + 32 + 4, 0x7F), "record 1: points run past the end of the file"},
      {"not a number", nan, "record 0: coordinate is not a finite number"},
      {"cut short", std::vector<BYTE>(good.begin(), good.end() - 1), "record 2: points run past the end of the file"},
  };
  // Seeding the output with a primitive shows that a failed read leaves it empty, not holding
  // partial data.
  for (const auto& c : kCases) {
    Drawing out;
    out.primitives.push_back({});
    std::string error;
    EXPECT_FALSE(cadhost::ReadPrimitives(c.bytes.data(), static_cast<DWORD>(c.bytes.size()), &out, &error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    EXPECT_TRUE(out.primitives.empty()) << c.name;
  }
  // One trailing byte after the last record must be refused too.
  std::vector<BYTE> longer = good;
  longer.push_back(0);
  Drawing out;
  std::string error;
  EXPECT_FALSE(cadhost::ReadPrimitives(longer.data(), static_cast<DWORD>(longer.size()), &out, &error));
  EXPECT_EQ(error, "bytes after the last record");

  // The same bytes without damage read back as the three primitives and the drawing's extents.
  ASSERT_TRUE(cadhost::ReadPrimitives(good.data(), static_cast<DWORD>(good.size()), &out, &error)) << error;
  ASSERT_EQ(out.primitives.size(), 3u);
  EXPECT_EQ(out.primitives[2].points.size(), 14u);
  EXPECT_EQ(out.primitives[1].colour, 2);
  EXPECT_DOUBLE_EQ(out.extents.x1, 200);
  EXPECT_DOUBLE_EQ(out.extents.y1, 100);
}

TEST(CommandLine, ParsesOptionsAndRefusesBadOnes) {
  cadhost::Options o;
  std::string error;
  // A quoted path with a space is one drawing argument, and /nomenu turns the screen menu off.
  ASSERT_TRUE(
      cadhost::ParseCommandLine("/viewports 3 /zoom 2.5 /nomenu /spyglass \"C:\\My Drawings\\A.PRM\"", &o, &error));
  EXPECT_TRUE(o.spyGlass);
  EXPECT_EQ(o.viewports, 3);
  EXPECT_DOUBLE_EQ(o.zoom, 2.5);
  EXPECT_FALSE(o.screenMenu);
  EXPECT_EQ(o.drawing, "C:\\My Drawings\\A.PRM");
  const struct {
    const char* tail;
    const char* error;
  } kBad[] = {{"/viewports 0", "/viewports takes 1 to 16"},
              {"/viewports", "/viewports needs a value"},
              {"/zoom -1", "/zoom takes a positive factor"},
              {"/zoom x", "/zoom takes a positive factor"},
              {"/fast", "unknown option /fast"},
              {"A B", "more than one drawing"}};
  // A fresh Options for each case, so an earlier case's values do not carry over.
  for (const auto& c : kBad) {
    cadhost::Options bad;
    EXPECT_FALSE(cadhost::ParseCommandLine(c.tail, &bad, &error)) << c.tail;
    EXPECT_EQ(error, c.error) << c.tail;
  }
}

}  // namespace
