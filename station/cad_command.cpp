// `ovx cad DRAWING.dxf`: the CAD program with the display-list driver in a
// default station. The drawing is converted to the CAD host's primitive file
// (tools/dxf_to_primitives.py), CADHOST.EXE regenerates it through the driver,
// the station redraws it from the display lists and saves the screen.
#include "cad_command.h"

#include <windows.h>

#include <cad_host/cad_host.h>
#include <host/gdi.h>
#include <host/station.h>
#include <host/user.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "station_layout.h"

namespace fs = std::filesystem;

namespace ovx {

namespace {

constexpr char kCadFolder[] = "C:\\CADHOST";
constexpr char kDriver[] = "DSORV32A.DLL";
// The driver's SpyGlass window class and its menu's "Zoom Dyn".
constexpr char kSpyGlassClass[] = "SpyGlass";
constexpr WPARAM kSpyGlassZoomDyn = 102;

int CadUsage() {
  std::fputs(
      "usage: ovx cad DRAWING.dxf [--viewports N] [--zoom FACTOR] [--spyglass] [--screenshot FILE] [--station DIR]\n"
      "               [--driver MODULE]   another driver module of the build (CADREC32.DLL records and draws)\n",
      stderr);
  return 2;
}

std::string ModuleFolder() {
  const char* dir = std::getenv("OVX_MODULE_DIR");
  return dir ? dir : OVX_BUILD_MODULE_DIR;
}

// Runs the converter with Debian's Python, which has ezdxf.
bool ConvertDrawing(const std::string& dxf, const std::string& output) {
  std::string command = std::string("'") + OVX_PYTHON3 + "' '" + OVX_TOOLS_DIR + "/dxf_to_primitives.py' '" + dxf +
                        "' '" + output + "' --summary";
  std::printf("converting %s\n", dxf.c_str());
  std::fflush(stdout);
  return std::system(command.c_str()) == 0;
}

LRESULT AskHost(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendMessageA(window, message, wParam, lParam);
}

// The host's main window once its start sequence ran, or nullptr when it ended or failed first.
HWND WaitForHost(DWORD process, DWORD timeoutMs) {
  for (DWORD waited = 0; waited < timeoutMs; waited += 100) {
    if (host::WaitForProgram(process, 0) != STILL_ACTIVE) return nullptr;
    HWND window = FindWindowA(cadhost::kMainClass, nullptr);
    if (window && AskHost(window, cadhost::kGetStatus, cadhost::kFailed)) return nullptr;
    if (window && AskHost(window, cadhost::kGetStatus, cadhost::kStarted)) return window;
    Sleep(100);
  }
  return nullptr;
}


// What a start of the CAD host needs.
struct CadRun {
  std::string drawing;  // the DXF file on this machine
  std::string driver = kDriver;
  int viewports = 1;
  double zoom = 1.0;
  bool spyGlass = false;
};

// In the booted station: converts and installs the drawing, starts CADHOST.EXE on it and waits for its start
// sequence. Its main window, or nullptr with the reason in `why`.
HWND StartCadHost(const CadRun& run, std::string* why) {
  if (!fs::exists(run.drawing)) {
    *why = "no drawing " + run.drawing;
    return nullptr;
  }
  if (!fs::exists(fs::path(ModuleFolder()) / run.driver)) {
    *why = "the CAD display-list driver " + run.driver + " is missing (not in " + ModuleFolder() + ")";
    return nullptr;
  }
  std::error_code error;
  fs::create_directories(host::HostPath(kCadFolder), error);
  std::string primitives = std::string(kCadFolder) + "\\DRAWING.PRM";
  if (!ConvertDrawing(run.drawing, host::HostPath(primitives))) {
    *why = run.drawing + " could not be converted";
    return nullptr;
  }
  if (!host::InstallModule("CADHOST.EXE", kCadFolder) || !host::InstallModule(run.driver, kCadFolder)) {
    *why = "CADHOST.EXE or " + run.driver + " is not in the build's modules";
    return nullptr;
  }
  char commandLine[512];
  std::snprintf(commandLine, sizeof commandLine, "%s\\CADHOST.EXE /driver %s /viewports %d /zoom %g%s %s", kCadFolder,
                run.driver.c_str(), run.viewports, run.zoom, run.spyGlass ? " /spyglass" : "", primitives.c_str());
  DWORD process = host::StartProgram(commandLine);
  HWND window = process ? WaitForHost(process, 60000) : nullptr;
  if (!window) {
    *why = "the CAD host did not start the driver (see its message)";
    return nullptr;
  }
  host::user::WaitUntilIdle(window, 5000);
  if (run.spyGlass) {
    HWND spyGlass = FindWindowA(kSpyGlassClass, nullptr);
    if (!spyGlass) {
      *why = "the SpyGlass did not open";
      return nullptr;
    }
    host::user::WaitUntilIdle(spyGlass, 5000);
  }
  return window;
}

long HostStatus(HWND window, WPARAM field) { return static_cast<long>(AskHost(window, cadhost::kGetStatus, field)); }

void PrintHostStatus(HWND window, std::FILE* out) {
  std::fprintf(out, "regenerations %ld, redraws %ld, requests %ld\n", HostStatus(window, cadhost::kRegenerations),
               HostStatus(window, cadhost::kRedraws), HostStatus(window, cadhost::kRequests));
}

// ---- The scenarios' CAD verbs

HWND g_scriptHost;  // the host `cad-start` started in this station

std::string ScriptStart(const std::vector<std::string>& args, std::FILE* out) {
  CadRun run;
  run.drawing = args[0];
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--spyglass")
      run.spyGlass = true;
    else if (args[i] == "--viewports" && i + 1 < args.size())
      run.viewports = std::atoi(args[++i].c_str());
  }
  std::string why;
  std::fflush(out);
  g_scriptHost = StartCadHost(run, &why);
  if (!g_scriptHost) return why;
  std::fprintf(out, "CAD host started: ");
  PrintHostStatus(g_scriptHost, out);
  return "";
}

// Settles the host and its SpyGlass: the driver works on the host's thread.
void SettleHost() {
  host::user::WaitUntilIdle(g_scriptHost, 5000);
  if (HWND spyGlass = FindWindowA(kSpyGlassClass, nullptr)) host::user::WaitUntilIdle(spyGlass, 5000);
}

void MouseTo(HWND window, int x, int y) {
  POINT at{x, y};
  ClientToScreen(window, &at);
  host::user::MoveMouse(at.x, at.y);
  SettleHost();
}

void ClickAt(HWND window, int x, int y, host::user::Button button = host::user::Button::Left) {
  MouseTo(window, x, y);
  host::user::PressButton(button);
  SettleHost();
  host::user::ReleaseButton(button);
  SettleHost();
}

// The SpyGlass client area's pixels on the screen, row by row.
std::vector<COLORREF> ClientPixels(HWND window, RECT* area) {
  GetClientRect(window, area);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(area), 2);
  return host::gdi::ScreenPixels(*area);
}

// The width of what changed between two looks at the same area (the XOR box as the eye finds it); 0: nothing.
int ChangedWidth(const std::vector<COLORREF>& before, const std::vector<COLORREF>& after, const RECT& area) {
  const int width = area.right - area.left;
  int left = width, right = -1;
  for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
    if (before[i] == after[i]) continue;
    const int x = static_cast<int>(i % width);
    left = std::min(left, x);
    right = std::max(right, x);
  }
  return right < left ? 0 : right - left + 1;
}

// As a person does it: Zoom Dyn from the SpyGlass menu; a click places the box (the frame's size) in the
// middle of the SpyGlass, where it is seen whole and measured; it follows the mouse to the middle of X0..X1,
// Y0..Y1; a click there starts sizing, and the mouse moves right or left until the box is X1 - X0 wide (each
// pixel it moves changes the width by four of the SpyGlass's pixels: both halves grow by twice the move);
// its height keeps the frame's proportions; a right click accepts. The SpyGlass leaves the box as a window
// event for the host's next input poll.
std::string ScriptZoomBox(const std::vector<std::string>& args) {
  HWND spyGlass = FindWindowA(kSpyGlassClass, nullptr);
  if (!spyGlass || !IsWindowVisible(spyGlass)) return "no SpyGlass is open (cad-start DRAWING --spyglass)";
  const int x0 = std::atoi(args[0].c_str()), y0 = std::atoi(args[1].c_str());
  const int x1 = std::atoi(args[2].c_str()), y1 = std::atoi(args[3].c_str());
  RECT client;
  GetClientRect(spyGlass, &client);
  if (x1 >= client.right || y1 >= client.bottom)
    return "the box leaves the SpyGlass's client area (" + std::to_string(client.right) + " x " +
           std::to_string(client.bottom) + ")";
  const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const int middleX = client.right / 2, middleY = client.bottom / 2;
  constexpr int kApart = 6;  // the placing click lies apart from the sizing click: no double click
  SetForegroundWindow(spyGlass);
  PostMessageA(spyGlass, WM_COMMAND, kSpyGlassZoomDyn, 0);  // as its menu delivers the choice
  SettleHost();
  RECT area;
  const std::vector<COLORREF> without = ClientPixels(spyGlass, &area);
  ClickAt(spyGlass, middleX - kApart, middleY);
  MouseTo(spyGlass, middleX, middleY);
  // What changed spans the box at both places. A box of the whole range lies on the drawing area's edge, out
  // of sight: it is as wide as that area, the largest of the host's view proportions in the client area.
  int shown = ChangedWidth(without, ClientPixels(spyGlass, &area), area) - kApart;
  if (shown <= 0) {
    const double viewWidth = HostStatus(g_scriptHost, cadhost::kWindowX1) - HostStatus(g_scriptHost, cadhost::kWindowX0) + 1;
    const double viewHeight = HostStatus(g_scriptHost, cadhost::kWindowY1) - HostStatus(g_scriptHost, cadhost::kWindowY0) + 1;
    shown = static_cast<int>(std::min<double>(client.right, client.bottom * viewWidth / viewHeight));
  }
  MouseTo(spyGlass, cx, cy);
  ClickAt(spyGlass, cx == middleX - kApart ? cx + 1 : cx, cy);
  const int move = ((x1 - x0 + 1) - shown) / 4;
  MouseTo(spyGlass, cx + move, cy);
  ClickAt(spyGlass, cx + move, cy, host::user::Button::Right);
  return "";
}

std::string ScriptLine(const std::string& verb, const std::vector<std::string>& args, std::FILE* out) {
  if (verb == "cad-start") {
    if (g_scriptHost) return "a CAD host runs already";
    return ScriptStart(args, out);
  }
  if (!g_scriptHost || !IsWindow(g_scriptHost)) return "no CAD host runs (cad-start first)";
  if (verb == "cad-zoom-box") return ScriptZoomBox(args);
  if (verb == "cad-poll") {
    AskHost(g_scriptHost, cadhost::kPoll);
    SettleHost();
    return "";
  }
  if (verb == "print-cad") {
    std::fprintf(out, "CAD host: ");
    PrintHostStatus(g_scriptHost, out);
    std::fprintf(out, "CAD host: viewport 1 shows %ld %ld %ld %ld\n", HostStatus(g_scriptHost, cadhost::kWindowX0),
                 HostStatus(g_scriptHost, cadhost::kWindowY0), HostStatus(g_scriptHost, cadhost::kWindowX1),
                 HostStatus(g_scriptHost, cadhost::kWindowY1));
    return "";
  }
  return "no CAD action for \"" + verb + "\"";
}

// ---- The tour's page

constexpr char kTourDrawing[] = "/usr/share/librecad/library/sheets/A0H.dxf";

int TourPage(const std::string& folder, std::FILE* out) {
  CadRun run;
  run.drawing = kTourDrawing;
  std::fprintf(out, "ovx cad %s: CADHOST.EXE regenerates it through %s\n", kTourDrawing, kDriver);
  std::fflush(out);
  std::string why;
  HWND window = StartCadHost(run, &why);
  if (!window) {
    std::fprintf(out, "(no CAD page: %s)\n", why.c_str());
    return 1;
  }
  AskHost(window, cadhost::kRedraw);
  host::user::WaitUntilIdle(window, 5000);
  PrintHostStatus(window, out);
  std::string path = (fs::path(folder) / "cad.png").string();
  if (host::gdi::SaveScreenshot(path)) std::fprintf(out, "screenshot: %s\n", path.c_str());
  // The host ends as its user closes it: close (2), clsapp_dsacad and the driver unloaded.
  PostMessageA(window, WM_CLOSE, 0, 0);
  for (int i = 0; i < 100 && IsWindow(window); ++i) Sleep(50);
  std::fflush(out);
  return 0;
}

}  // namespace

void InstallCadHooks() {
  CadHooks hooks;
  hooks.tourPage = TourPage;
  hooks.scriptLine = ScriptLine;
  SetCadHooks(hooks);
}

int CadCommand(int argc, char** argv) {
  CadRun run;
  std::string screenshot, station;
  for (int i = 0; i < argc; ++i) {
    bool option = !std::strncmp(argv[i], "--", 2);
    if (!std::strcmp(argv[i], "--spyglass")) {
      run.spyGlass = true;
      continue;
    }
    if (option && i + 1 >= argc) return CadUsage();
    if (!std::strcmp(argv[i], "--viewports")) {
      run.viewports = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--zoom")) {
      run.zoom = std::atof(argv[++i]);
    } else if (!std::strcmp(argv[i], "--screenshot")) {
      screenshot = argv[++i];
    } else if (!std::strcmp(argv[i], "--station")) {
      station = argv[++i];
    } else if (!std::strcmp(argv[i], "--driver")) {
      run.driver = argv[++i];
    } else if (option || !run.drawing.empty()) {
      return CadUsage();
    } else {
      run.drawing = argv[i];
    }
  }
  if (run.drawing.empty() || run.viewports < 1 || run.viewports > 16 || !(run.zoom > 0) || run.zoom > 1e6)
    return CadUsage();
  if (!fs::exists(run.drawing)) {
    std::fprintf(stderr, "ovx cad: no drawing %s\n", run.drawing.c_str());
    return 1;
  }
  // Without the driver there is nothing to draw with: say so instead of starting a host that fails.
  if (!fs::exists(fs::path(ModuleFolder()) / run.driver)) {
    std::fprintf(stderr, "ovx cad: the CAD display-list driver %s is missing (not in %s)\n",
                 run.driver.c_str(), ModuleFolder().c_str());
    return 1;
  }
  bool temporary = station.empty();
  if (!BootCommandStation(station, "cad")) return 1;
  int result = 1;
  std::string why;
  HWND window = StartCadHost(run, &why);
  if (!window) {
    std::fprintf(stderr, "ovx cad: %s\n", why.c_str());
  } else {
    // Redraw from the display lists, as the CAD program's REDRAW does, and let the paints settle.
    AskHost(window, cadhost::kRedraw);
    host::user::WaitUntilIdle(window, 5000);
    if (HWND spyGlass = FindWindowA(kSpyGlassClass, nullptr)) host::user::WaitUntilIdle(spyGlass, 5000);
    PrintHostStatus(window, stdout);
    result = 0;
    if (!screenshot.empty()) {
      if (host::gdi::SaveScreenshot(screenshot)) {
        std::printf("screenshot: %s\n", screenshot.c_str());
      } else {
        std::fprintf(stderr, "ovx cad: could not write %s\n", screenshot.c_str());
        result = 1;
      }
    }
  }
  std::fflush(stdout);
  host::ShutdownStation();
  std::error_code error;
  if (temporary) fs::remove_all(station, error);
  return result;
}

}  // namespace ovx
