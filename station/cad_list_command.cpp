// `ovx cad-list`: a generated floor plan entered into a display list through the real sink and replayed
// through hwpl32 into the station's screen.
#include "cad_list_command.h"

#include <windows.h>

#include <host/gdi.h>
#include <host/station.h>
#include <hwpl16_control.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "list_requests.h"
#include "list_sink.h"
#include "message_text.h"
#include "station_layout.h"

namespace fs = std::filesystem;

namespace ovx {
namespace {

// The drawing's colours: AutoCAD's first seven and darker tones, all in the system palette.
const COLORREF kColours[] = {RGB(0, 0, 0),       RGB(255, 0, 0),   RGB(255, 255, 0), RGB(0, 255, 0),
                             RGB(0, 255, 255),   RGB(0, 0, 255),   RGB(255, 0, 255), RGB(255, 255, 255),
                             RGB(128, 128, 128), RGB(192, 192, 192), RGB(128, 0, 0), RGB(0, 128, 0),
                             RGB(128, 128, 0),   RGB(0, 0, 128),   RGB(128, 0, 128), RGB(0, 128, 128)};
enum Colour : SHORT { kRed = 1, kYellow, kGreen, kCyan, kBlue, kMagenta, kWhite, kGrey, kLightGrey, kDarkRed,
                      kDarkGreen, kOlive, kNavy, kPurple, kTeal };

// The plan's units: centimetres; the building is 36 m by 24 m inside a 40 m wide window.
constexpr LONG kWindowWidth = 4000;
constexpr LONG kLeft = 200, kBottom = 250, kBayX = 600, kBayY = 600, kBaysX = 6, kBaysY = 4;

void Put16(std::vector<BYTE>& b, size_t at, DWORD v) {
  b[at] = static_cast<BYTE>(v);
  b[at + 1] = static_cast<BYTE>(v >> 8);
}
void Put32(std::vector<BYTE>& b, size_t at, LONG v) {
  Put16(b, at, static_cast<DWORD>(v) & 0xFFFF);
  Put16(b, at + 2, static_cast<DWORD>(v) >> 16);
}

struct Segment {
  LONG x1, y1, x2, y2;
};

// The requests of the drawing, in the order AutoCAD would send them, and what they hold.
struct Drawing {
  std::vector<std::vector<BYTE>> requests;
  long vectors = 0, polylines = 0, polygons = 0;

  // Request 97 in batches of at most 100 vectors of one colour.
  void Vectors(SHORT colour, const std::vector<Segment>& segments) {
    for (size_t first = 0; first < segments.size(); first += 100) {
      const size_t n = std::min<size_t>(100, segments.size() - first);
      std::vector<BYTE> r(6 + VECTOR_ENTRY_BYTES * n);
      Put16(r, 0, 97);
      Put16(r, 4, static_cast<DWORD>(n));
      for (size_t i = 0; i < n; ++i) {
        const Segment& s = segments[first + i];
        const size_t at = 6 + VECTOR_ENTRY_BYTES * i;
        Put16(r, at, static_cast<WORD>(colour));
        Put32(r, at + 4, s.x1);
        Put32(r, at + 8, s.y1);
        Put32(r, at + 12, s.x2);
        Put32(r, at + 16, s.y2);
        Put16(r, at + 20, 1);
      }
      requests.push_back(std::move(r));
    }
    vectors += static_cast<long>(segments.size());
  }
  // Request 133.
  void Polyline(SHORT colour, const std::vector<POINT>& points) {
    std::vector<BYTE> r(10 + 8 * points.size());
    Put16(r, 0, 133);
    Put16(r, 2, 1);
    Put16(r, 4, static_cast<WORD>(colour));
    Put16(r, 8, static_cast<DWORD>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
      Put32(r, 10 + 8 * i, points[i].x);
      Put32(r, 14 + 8 * i, points[i].y);
    }
    requests.push_back(std::move(r));
    ++polylines;
    vectors += static_cast<long>(points.size()) - 1;
  }
  // Request 101 (at most 12 points).
  void Polygon(SHORT colour, const std::vector<POINT>& points) {
    std::vector<BYTE> r(106);
    Put16(r, 0, 101);
    Put16(r, 2, static_cast<WORD>(colour));
    Put16(r, 6, static_cast<DWORD>(points.size()));
    for (size_t i = 0; i < points.size() && i < POLYGON_MAX_POINTS; ++i) {
      Put32(r, 8 + 8 * i, points[i].x);
      Put32(r, 12 + 8 * i, points[i].y);
    }
    Put16(r, 104, 1);
    requests.push_back(std::move(r));
    ++polygons;
  }
};

std::vector<Segment> Outline(const std::vector<POINT>& p) {
  std::vector<Segment> out;
  for (size_t i = 0; i < p.size(); ++i) {
    const POINT& a = p[i];
    const POINT& b = p[(i + 1) % p.size()];
    out.push_back({a.x, a.y, b.x, b.y});
  }
  return out;
}

std::vector<POINT> Arc(LONG cx, LONG cy, LONG radius, double from, double to, int steps) {
  std::vector<POINT> points;
  for (int i = 0; i <= steps; ++i) {
    const double a = from + (to - from) * i / steps;
    points.push_back({cx + std::lround(radius * std::cos(a)), cy + std::lround(radius * std::sin(a))});
  }
  return points;
}

// A floor plan: room fills (some L-shaped, cut into triangles), the structural grid, walls, door swings,
// tables, columns, a dimension line, and floor tiles in the rooms making up about `target` vectors.
Drawing MakePlan(long target) {
  Drawing fills, d;
  const double pi = 3.14159265358979;
  const SHORT roomColours[] = {kDarkGreen, kNavy, kTeal, kPurple, kOlive, kDarkRed};
  for (LONG j = 0; j < kBaysY; ++j)
    for (LONG i = 0; i < kBaysX; ++i) {
      const LONG x0 = kLeft + i * kBayX + 15, y0 = kBottom + j * kBayY + 15;
      const LONG x1 = x0 + kBayX - 30, y1 = y0 + kBayY - 30;
      const SHORT colour = roomColours[(i + 2 * j) % 6];
      if ((i + j) % 3 == 0)  // an L-shaped room around a store
        fills.Polygon(colour, {{x0, y0}, {x1, y0}, {x1, y1 - 220}, {x1 - 220, y1 - 220}, {x1 - 220, y1}, {x0, y1}});
      else
        fills.Polygon(colour, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    }
  // The structural grid, past the building on every side.
  std::vector<Segment> grid;
  for (LONG i = 0; i <= kBaysX; ++i)
    grid.push_back({kLeft + i * kBayX, kBottom - 120, kLeft + i * kBayX, kBottom + kBaysY * kBayY + 120});
  for (LONG j = 0; j <= kBaysY; ++j)
    grid.push_back({kLeft - 120, kBottom + j * kBayY, kLeft + kBaysX * kBayX + 120, kBottom + j * kBayY});
  d.Vectors(kRed, grid);
  // Walls: both faces of every wall, as connected runs, leaving door openings.
  std::vector<Segment> walls;
  for (LONG j = 0; j < kBaysY; ++j)
    for (LONG i = 0; i < kBaysX; ++i) {
      const LONG x0 = kLeft + i * kBayX + 15, y0 = kBottom + j * kBayY + 15;
      const LONG x1 = x0 + kBayX - 30, y1 = y0 + kBayY - 30;
      const LONG door = x0 + 60;
      auto room = Outline({{door + 90, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}, {door, y0}});
      room.pop_back();  // the opening
      walls.insert(walls.end(), room.begin(), room.end());
    }
  d.Vectors(kWhite, walls);
  // Door swings and tables.
  for (LONG j = 0; j < kBaysY; ++j)
    for (LONG i = 0; i < kBaysX; ++i) {
      const LONG x0 = kLeft + i * kBayX + 15, y0 = kBottom + j * kBayY + 15;
      std::vector<POINT> swing = Arc(x0 + 60, y0, 90, 0, pi / 2, 12);
      swing.insert(swing.begin(), POINT{x0 + 60, y0});
      d.Polyline(kYellow, swing);
      const LONG tx = x0 + 200, ty = y0 + 200;
      d.Polyline(kCyan, {{tx, ty}, {tx + 160, ty}, {tx + 160, ty + 90}, {tx, ty + 90}, {tx, ty}});
      for (LONG c = 0; c < 4; ++c) {
        const LONG cx = tx + 30 + c * 35;
        d.Polyline(kCyan, Arc(cx, ty - 25, 14, 0, 2 * pi, 10));
      }
    }
  // Columns at the grid's crossings: filled squares with a circle round them.
  for (LONG j = 0; j <= kBaysY; ++j)
    for (LONG i = 0; i <= kBaysX; ++i) {
      const LONG cx = kLeft + i * kBayX, cy = kBottom + j * kBayY;
      d.Polygon(kLightGrey, {{cx - 20, cy - 20}, {cx + 20, cy - 20}, {cx + 20, cy + 20}, {cx - 20, cy + 20}});
    }
  for (LONG j = 0; j <= kBaysY; ++j)
    for (LONG i = 0; i <= kBaysX; ++i) d.Polyline(kMagenta, Arc(kLeft + i * kBayX, kBottom + j * kBayY, 40, 0, 2 * pi, 24));
  // A dimension line under the building with its ticks.
  std::vector<Segment> dimension = {{kLeft, kBottom - 180, kLeft + kBaysX * kBayX, kBottom - 180}};
  for (LONG i = 0; i <= kBaysX; ++i) {
    const LONG x = kLeft + i * kBayX;
    dimension.push_back({x - 15, kBottom - 195, x + 15, kBottom - 165});
  }
  d.Vectors(kGreen, dimension);
  // Floor tiles in every room, after the fills and under the rest, as fine as the vectors left allow: each
  // tile edge is a vector, each row and column of them a connected run.
  const long perRoom = std::max(0L, target - d.vectors) / (kBaysX * kBaysY);
  const LONG tiles = static_cast<LONG>(std::sqrt(perRoom / 2.0));
  Drawing plan = std::move(fills);
  if (tiles >= 2) {
    std::vector<Segment> floor;
    for (LONG j = 0; j < kBaysY; ++j)
      for (LONG i = 0; i < kBaysX; ++i) {
        const LONG x0 = kLeft + i * kBayX + 15, y0 = kBottom + j * kBayY + 15, side = kBayX - 30;
        auto at = [&](LONG k) { return static_cast<LONG>(side * k / tiles); };
        for (LONG line = 1; line < tiles; ++line)
          for (LONG k = 0; k < tiles; ++k) {
            floor.push_back({x0 + at(k), y0 + at(line), x0 + at(k + 1), y0 + at(line)});
            floor.push_back({x0 + at(line), y0 + at(k), x0 + at(line), y0 + at(k + 1)});
          }
      }
    // Rows and columns alternate above; AutoCAD sends a run at a time.
    std::stable_partition(floor.begin(), floor.end(), [](const Segment& s) { return s.y1 == s.y2; });
    plan.Vectors(kGrey, floor);
  }
  plan.requests.insert(plan.requests.end(), d.requests.begin(), d.requests.end());
  plan.vectors += d.vectors;
  plan.polylines += d.polylines;
  plan.polygons += d.polygons;
  return plan;
}

// As the dispatcher does around requests: queued polygons are flushed before anything but another polygon,
// the chain is emitted before anything but another vector batch.
void Enter(const Drawing& d) {
  for (const std::vector<BYTE>& bytes : d.requests) {
    const WORD code = static_cast<WORD>(bytes[0] | bytes[1] << 8);
    DL_REQUEST request = {const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size())};
    if (PolygonsQueued() && code != 101) FlushPolygonQueues();
    if (code != 97) EmitVectorChain();
    if (code == 97)
      EnterVectorBatch(&request);
    else if (code == 133)
      EnterPolyline(&request);
    else
      QueuePolygon(&request, TRUE);
  }
  FlushPolygonQueues();
  EmitVectorChain();
  CadBatchFlush();
}

void BuildColourMap() {
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  std::vector<BYTE> block(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY), 0);
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 256;
  for (size_t i = 0; i < sizeof kColours / sizeof kColours[0]; ++i)
    lp->palPalEntry[i] = {GetRValue(kColours[i]), GetGValue(kColours[i]), GetBValue(kColours[i]), 0};
  HPALETTE palette = CreatePalette(lp);
  CadBuildColourMap(screen, palette);
  DeleteObject(palette);
  DeleteDC(screen);
}

void ClearScreen(const RECT& whole) {
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  FillRect(screen, &whole, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  DeleteDC(screen);
}

int DrawAndReplay(long vectors, const std::string& screenshot) {
  hwpl16::Control* control = hwpl16::LoadControl();
  HMODULE hwpl32 = LoadLibraryA("hwpl32.DLL");
  if (!control || !hwpl32) {
    std::fprintf(stderr, "ovx: the acceleration library (hwpl32.DLL, hwpl16.DLL) is missing\n");
    return 1;
  }
  OpenCadResources();
  UINT message = 0;
  if (!CadHwStartup(nullptr, &message) || !CadHwSetUp(TRUE)) {
    std::fprintf(stderr, "ovx: the acceleration path did not start (message %u)\n", message);
    CadHwRelease();
    CloseCadResources();
    return 1;
  }
  const CadHwDescription* hw = CadHwGetDescription();
  const LONG width = hw->screenWidth, height = hw->screenHeight;
  BuildColourMap();
  InstallCadListSink();
  const RECT screenRect = {0, 0, width - 1, height - 1};
  const DL_BOX window = {0, kWindowWidth - 1, 0, kWindowWidth * height / width - 1};
  CAD_SCREEN_VIEWPORT viewport;
  int result = 0;
  if (!OpenScreenViewport(&viewport, 1, &screenRect, &window)) {
    std::fprintf(stderr, "ovx: no surface for the viewport\n");
    result = 1;
  } else {
    SetCadViewportTable(&viewport.table);
    ResetDisplayListRequests();
    SetAutoCleanUp(FALSE);
    const Drawing plan = MakePlan(vectors);
    const RECT whole = {0, 0, width, height};
    ClearScreen(whole);
    Enter(plan);
    ClearScreen(whole);  // what the screenshot shows is the replay alone
    const hwpl16::Counts before = control->counts();
    DrawDisplayList(&viewport.list, nullptr);
    CadBatchFlush();
    hwpl16::Counts counts = control->counts();
    counts.posts -= before.posts;
    counts.packets -= before.packets;
    counts.words -= before.words;
    std::printf("screen %ldx%ld, %u bits per pixel in packets (%s)\n", width, height, hw->bitsPerPixel,
                hw->paletteMode ? "palette mode" : "true colour");
    std::printf("drawing: %zu requests: %ld vectors, of them %ld polylines; %ld filled polygons\n",
                plan.requests.size(), plan.vectors, plan.polylines, plan.polygons);
    std::printf("display list: %lu bytes\n", static_cast<unsigned long>(DisplayListBytes()));
    std::printf("replay: %llu posts, %llu packets, %llu words\n", counts.posts, counts.packets, counts.words);
    if (!screenshot.empty()) {
      if (host::gdi::SaveScreenshot(screenshot)) {
        std::printf("screenshot: %s\n", screenshot.c_str());
      } else {
        std::fprintf(stderr, "ovx: could not write %s\n", screenshot.c_str());
        result = 1;
      }
    }
    ResetDisplayListRequests();
    CloseScreenViewport(&viewport);
  }
  RemoveCadListSink();
  CadHwRelease();
  CloseCadResources();
  FreeLibrary(hwpl32);
  return result;
}

}  // namespace

int CadListCommand(const std::string& root, long vectors, const std::string& screenshot) {
  std::string station = root;
  const bool temporary = station.empty();
  if (!BootCommandStation(station, "cad-list")) return 1;
  const int result = DrawAndReplay(vectors, screenshot);
  std::fflush(stdout);
  host::ShutdownStation();
  if (temporary) fs::remove_all(station);
  return result;
}

}  // namespace ovx
