// The monitor on the adapter's output: where the timing in force puts the picture, and when the monitor shows its
// own notice instead.
#include <host/adapter.h>
#include <host_testing/station_fixture.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "monitor_view.h"

namespace {

using host::adapter::MonitorLimits;
using host::monitor::Image;
using host::monitor::Scan;
using host::monitor::Signal;

constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);

// The fifteen words of a timing block.
struct Words {
  DWORD w[15];
};

// 1024 x 768 at 60 Hz, as the adapter has it built in (negative syncs).
Words Timing1024() { return Words{{65000, 1024, 24, 136, 160, 0, 768, 3, 6, 29, 0, 0, 0, 1, 1}}; }

// A timing of round totals, 1000 x 500 lines, for rates chosen by the clock and the vertical total.
Words RoundTiming(DWORD clockKHz, DWORD vTotal, bool interlaced = false) {
  return Words{{clockKHz, 800, 40, 80, 80, 0, vTotal - 40, 5, 5, 30, 0, 0, interlaced ? 1u : 0u, 1, 1}};
}

class MonitorView : public host::testing::StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    HDC dc = GetDC(NULL);  // a white screen: the picture stands out on the black tube
    PatBlt(dc, 0, 0, 1024, 768, WHITENESS);
    ReleaseDC(NULL, dc);
  }
  // Programs a timing as the timing panel does (0xC4D8ACE3).
  static void Program(const Words& timing) {
    BYTE in[64] = {};
    DWORD words[16] = {0xC4D8ACE3};
    std::copy(std::begin(timing.w), std::end(timing.w), words + 1);
    for (int i = 0; i < 16; ++i)
      for (int b = 0; b < 4; ++b) in[4 * i + b] = static_cast<BYTE>(words[i] >> (8 * b));
    DWORD ok = 0;
    HDC dc = GetDC(NULL);
    ExtEscape(dc, 0x8008, sizeof(in), reinterpret_cast<LPCSTR>(in), sizeof(ok), reinterpret_cast<LPSTR>(&ok));
    ReleaseDC(NULL, dc);
    ASSERT_EQ(ok, 1u);
  }
  static void UseMonitor(const MonitorLimits& limits) {
    host::adapter::Config config = host::adapter::CurrentConfig();
    config.monitor = limits;
    ASSERT_TRUE(host::adapter::Configure(config));
  }
};

// The lit part of a tube row or column: first and one past the last non-black pixel.
struct Edges {
  int first = -1, last = -1;
  bool operator==(const Edges&) const = default;
};

Edges LitRow(const Image& image, int y) {
  Edges edges;
  for (int x = 0; x < image.width; ++x)
    if (image.At(x, y) != kBlack) {
      if (edges.first < 0) edges.first = x;
      edges.last = x + 1;
    }
  return edges;
}

Edges LitColumn(const Image& image, int x) {
  Edges edges;
  for (int y = 0; y < image.height; ++y)
    if (image.At(x, y) != kBlack) {
      if (edges.first < 0) edges.first = y;
      edges.last = y + 1;
    }
  return edges;
}

TEST_F(MonitorView, TheBuiltInTimingShowsTheWholePictureWithBlackBorders) {
  Image image = host::monitor::RenderMonitor();
  ASSERT_EQ(image.width, host::monitor::kTubeWidth);
  Edges row = LitRow(image, image.height / 2), column = LitColumn(image, image.width / 2);
  // 1024 pixels of 1344 start 296 after the sync: from 0.220 to 0.982 of the line, of which the tube shows 0.17
  // to 0.99; 768 lines of 806 from 0.043 to 0.996 of the field, the tube 0.03 to 1.
  EXPECT_EQ(row, (Edges{63, 1014}));
  EXPECT_EQ(column, (Edges{11, 765}));
  EXPECT_EQ(image.At(image.width / 2, image.height / 2), kWhite);
}

// A wider back porch (the front porch narrower, the line as long) moves the picture right; a wider vertical back
// porch moves it down. Its size stays.
TEST_F(MonitorView, PorchesMoveThePicture) {
  struct Case {
    const char* name;
    int word, other, by;  // word grows by `by`, other shrinks by it
    int dx, dy;           // the expected move on the tube, in pixels (rounded)
  } cases[] = {
      {"horizontal back porch", 4, 2, 8, 7, 0},
      {"horizontal front porch", 2, 4, 8, -7, 0},
      {"vertical back porch", 9, 7, 2, 0, 2},
      {"vertical front porch", 7, 9, 2, 0, -2},
  };
  Program(Timing1024());
  Image before = host::monitor::RenderMonitor();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Words moved = Timing1024();
    moved.w[c.word] += c.by;
    moved.w[c.other] -= c.by;
    Program(moved);
    Image after = host::monitor::RenderMonitor();
    Edges rowBefore = LitRow(before, 384), rowAfter = LitRow(after, 384);
    Edges columnBefore = LitColumn(before, 512), columnAfter = LitColumn(after, 512);
    EXPECT_NEAR(rowAfter.first - rowBefore.first, c.dx, 1);
    EXPECT_NEAR(rowAfter.last - rowBefore.last, c.dx, 1);
    EXPECT_NEAR(columnAfter.first - columnBefore.first, c.dy, 1);
    EXPECT_NEAR(columnAfter.last - columnBefore.last, c.dy, 1);
  }
}

TEST_F(MonitorView, APictureMovedPastTheTubesEdgeIsCut) {
  Words timing = Timing1024();
  timing.w[4] += 20;  // back porch 180, front porch 4: the picture ends past the line's end
  timing.w[2] -= 20;
  Program(timing);
  Image image = host::monitor::RenderMonitor();
  Edges row = LitRow(image, 384);
  EXPECT_EQ(row.last, image.width);
  EXPECT_EQ(image.At(image.width - 1, 384), kWhite);
}

// The rates a monitor accepts, inclusive; the vertical rate of an interlaced timing is its field rate.
TEST_F(MonitorView, TimingsOutsideTheMonitorsRatesAreOutOfRange) {
  struct Case {
    const char* name;
    Words timing;
    double lineKHz, refreshHz;
    Signal signal;
  } cases[] = {
      {"line rate at the lower limit", RoundTiming(30000, 500), 30, 60, Signal::Picture},
      {"line rate just below", RoundTiming(29999, 500), 29.999, 59.998, Signal::OutOfRange},
      {"line rate at the upper limit", RoundTiming(70000, 1000), 70, 70, Signal::Picture},
      {"line rate just above", RoundTiming(70001, 1000), 70.001, 70.001, Signal::OutOfRange},
      {"refresh at the lower limit", RoundTiming(50000, 1000), 50, 50, Signal::Picture},
      {"refresh just below", RoundTiming(50000, 1001), 50, 49.95, Signal::OutOfRange},
      {"refresh at the upper limit", RoundTiming(60000, 500), 60, 120, Signal::Picture},
      {"refresh just above", RoundTiming(60001, 500), 60.001, 120.002, Signal::OutOfRange},
      {"interlaced: 45 frames are 90 fields", RoundTiming(45000, 1000, true), 45, 90, Signal::Picture},
      {"45 frames without interlace", RoundTiming(45000, 1000), 45, 45, Signal::OutOfRange},
      {"interlaced: 70 frames are 140 fields", RoundTiming(35000, 500, true), 35, 140, Signal::OutOfRange},
      {"no clock", RoundTiming(0, 500), 0, 0, Signal::NoSignal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scan scan = host::monitor::PlaceScan(c.timing.w, MonitorLimits{});
    EXPECT_EQ(scan.signal, c.signal);
    EXPECT_NEAR(scan.lineRateHz / 1000, c.lineKHz, 1e-6);
    EXPECT_NEAR(scan.refreshHz, c.refreshHz, 1e-3);
  }
}

TEST_F(MonitorView, InterlaceKeepsThePicturesPlace) {
  Scan progressive = host::monitor::PlaceScan(RoundTiming(45000, 500).w, MonitorLimits{});
  Scan interlaced = host::monitor::PlaceScan(RoundTiming(45000, 500, true).w, MonitorLimits{});
  EXPECT_EQ(interlaced.refreshHz, 2 * progressive.refreshHz);
  EXPECT_EQ(interlaced.left, progressive.left);
  EXPECT_EQ(interlaced.top, progressive.top);
  EXPECT_EQ(interlaced.bottom, progressive.bottom);
}

TEST_F(MonitorView, OutOfRangeShowsTheMonitorsNoticeInsteadOfThePicture) {
  ASSERT_NO_FATAL_FAILURE(UseMonitor(MonitorLimits{30000, 50000, 50, 120, false}));  // 48.4 kHz still fits
  EXPECT_EQ(host::monitor::RenderMonitor().At(512, 384), kWhite);
  ASSERT_NO_FATAL_FAILURE(UseMonitor(MonitorLimits{30000, 45000, 50, 120, false}));
  Image image = host::monitor::RenderMonitor();
  // A framed blue box in the middle, lettered in white; black elsewhere, nothing of the white screen.
  EXPECT_EQ(image.At(233, 384), kWhite);  // the frame's left edge
  EXPECT_EQ(image.At(250, 384), RGB(0, 0, 128));
  EXPECT_EQ(image.At(100, 384), kBlack);
  EXPECT_EQ(image.At(512, 100), kBlack);
  int ink = 0;
  for (int y = 300; y < 468; ++y)
    for (int x = 250; x < 774; ++x) ink += image.At(x, y) == kWhite;
  EXPECT_GT(ink, 1000);
  EXPECT_TRUE(host::monitor::SaveMonitorScreenshot(root() + "/out-of-range.png"));
  EXPECT_GT(std::filesystem::file_size(root() + "/out-of-range.png"), 0u);
}

// A monitor that senses only negative syncs takes the end of a positive pulse for its start: the picture comes a
// sync width early. A multisync one places it the same either way.
TEST_F(MonitorView, SyncPolarityOnAMonitorThatSensesOnlyNegativePulses) {
  Words negative = Timing1024(), positive = Timing1024();
  positive.w[13] = positive.w[14] = 0;
  MonitorLimits multisync, negativeOnly;
  negativeOnly.negativeSyncOnly = true;
  Scan a = host::monitor::PlaceScan(negative.w, multisync), b = host::monitor::PlaceScan(positive.w, multisync);
  EXPECT_EQ(a.left, b.left);
  EXPECT_EQ(a.top, b.top);
  Scan c = host::monitor::PlaceScan(negative.w, negativeOnly), d = host::monitor::PlaceScan(positive.w, negativeOnly);
  EXPECT_EQ(c.left, a.left);
  double tubeLine = host::monitor::kTubeWidth / (host::monitor::kVisibleLineEnd - host::monitor::kVisibleLineStart);
  double tubeField =
      host::monitor::kTubeHeight / (host::monitor::kVisibleFieldEnd - host::monitor::kVisibleFieldStart);
  EXPECT_NEAR(c.left - d.left, 136.0 / 1344 * tubeLine, 1e-9);
  EXPECT_NEAR(c.top - d.top, 6.0 / 806 * tubeField, 1e-9);
}

TEST_F(MonitorView, TheTubeShowsTheVisiblePartEnlargedByTheZoom) {
  host::adapter::Config config = host::adapter::CurrentConfig();
  config.desktopWidth = 1600;
  config.desktopHeight = 1200;
  config.zoom = 2;
  ASSERT_TRUE(host::adapter::Configure(config));
  host::adapter::SetOrigin(100, 50);
  HDC dc = GetDC(NULL);
  PatBlt(dc, 0, 0, 1600, 1200, BLACKNESS);
  PatBlt(dc, 100, 50, 256, 192, WHITENESS);  // the visible 512 x 384's top-left quarter
  ReleaseDC(NULL, dc);
  Image image = host::monitor::RenderMonitor();
  Scan scan = host::monitor::PlaceScan(host::adapter::CurrentState().timing, config.monitor);
  int middleX = static_cast<int>((scan.left + scan.right) / 2), middleY = static_cast<int>((scan.top + scan.bottom) / 2);
  EXPECT_EQ(image.At(middleX - 4, middleY - 4), kWhite);
  EXPECT_EQ(image.At(middleX + 4, middleY - 4), kBlack);
  EXPECT_EQ(image.At(middleX - 4, middleY + 4), kBlack);
}

TEST_F(MonitorView, TheMonitorsRatesAreKeptInTheAdapterFile) {
  host::adapter::Config config;
  config.monitor = MonitorLimits{31000, 32000, 59, 71, true};
  std::string path = root() + "/monitor.ini", error;
  ASSERT_TRUE(host::adapter::WriteConfigFile(path, config));
  host::adapter::Config back;
  ASSERT_TRUE(host::adapter::ReadConfigFile(path, back, &error)) << error;
  EXPECT_EQ(back.monitor.minLineRateHz, 31000u);
  EXPECT_EQ(back.monitor.maxLineRateHz, 32000u);
  EXPECT_EQ(back.monitor.minRefreshHz, 59u);
  EXPECT_EQ(back.monitor.maxRefreshHz, 71u);
  EXPECT_TRUE(back.monitor.negativeSyncOnly);
  for (const char* bad : {"monitor_refresh_hz = 120-50\n", "monitor_line_rate_hz = 30000\n", "monitor_sync = both\n"}) {
    SCOPED_TRACE(bad);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bad;
    EXPECT_FALSE(host::adapter::ReadConfigFile(path, back, &error));
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
  }
  // The fixed-frequency preset shows its own 640 x 480 mode and nothing faster.
  ASSERT_TRUE(host::adapter::UseConfig("fixed-monitor", &error)) << error;
  EXPECT_EQ(host::monitor::PlaceScan(host::adapter::CurrentState().timing, host::adapter::CurrentConfig().monitor)
                .signal,
            Signal::Picture);
  EXPECT_EQ(host::monitor::PlaceScan(Timing1024().w, host::adapter::CurrentConfig().monitor).signal,
            Signal::OutOfRange);
}

}  // namespace
