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
#include <filesystem>
#include <string>

#include "station_layout.h"

namespace fs = std::filesystem;

namespace ovx {

namespace {

constexpr char kCadFolder[] = "C:\\CADHOST";
constexpr char kDriver[] = "DSORV32A.DLL";

int CadUsage() {
  std::fputs(
      "usage: ovx cad DRAWING.dxf [--viewports N] [--zoom FACTOR] [--screenshot FILE] [--station DIR]\n"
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

}  // namespace

int CadCommand(int argc, char** argv) {
  std::string drawing, screenshot, station, driver = kDriver;
  int viewports = 1;
  double zoom = 1.0;
  for (int i = 0; i < argc; ++i) {
    bool option = !std::strncmp(argv[i], "--", 2);
    if (option && i + 1 >= argc) return CadUsage();
    if (!std::strcmp(argv[i], "--viewports")) {
      viewports = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--zoom")) {
      zoom = std::atof(argv[++i]);
    } else if (!std::strcmp(argv[i], "--screenshot")) {
      screenshot = argv[++i];
    } else if (!std::strcmp(argv[i], "--station")) {
      station = argv[++i];
    } else if (!std::strcmp(argv[i], "--driver")) {
      driver = argv[++i];
    } else if (option || !drawing.empty()) {
      return CadUsage();
    } else {
      drawing = argv[i];
    }
  }
  if (drawing.empty() || viewports < 1 || viewports > 16 || !(zoom > 0) || zoom > 1e6) return CadUsage();
  if (!fs::exists(drawing)) {
    std::fprintf(stderr, "ovx cad: no drawing %s\n", drawing.c_str());
    return 1;
  }
  // Until the driver is built there is nothing to draw with: say so instead of starting a host that fails.
  if (!fs::exists(fs::path(ModuleFolder()) / driver)) {
    std::fprintf(stderr, "ovx cad: the CAD display-list driver %s is missing (not in %s); it is not built yet\n",
                 driver.c_str(), ModuleFolder().c_str());
    return 1;
  }
  bool temporary = station.empty();
  if (!BootCommandStation(station, "cad")) return 1;
  int result = 1;
  std::error_code error;
  fs::create_directories(host::HostPath(kCadFolder), error);
  std::string primitives = std::string(kCadFolder) + "\\DRAWING.PRM";
  if (!ConvertDrawing(drawing, host::HostPath(primitives))) {
    std::fprintf(stderr, "ovx cad: %s could not be converted\n", drawing.c_str());
  } else if (!host::InstallModule("CADHOST.EXE", kCadFolder) || !host::InstallModule(driver, kCadFolder)) {
    std::fprintf(stderr, "ovx cad: CADHOST.EXE or %s is not in the build's modules\n", driver.c_str());
  } else {
    char commandLine[512];
    std::snprintf(commandLine, sizeof commandLine, "%s\\CADHOST.EXE /driver %s /viewports %d /zoom %g %s", kCadFolder,
                  driver.c_str(), viewports, zoom, primitives.c_str());
    DWORD process = host::StartProgram(commandLine);
    HWND window = process ? WaitForHost(process, 60000) : nullptr;
    if (!window) {
      std::fprintf(stderr, "ovx cad: the CAD host did not start the driver (see its message)\n");
    } else {
      // Redraw from the display lists, as the CAD program's REDRAW does, and let the paints settle.
      AskHost(window, cadhost::kRedraw);
      host::user::WaitUntilIdle(window, 5000);
      std::printf("regenerations %ld, redraws %ld, requests %ld\n",
                  static_cast<long>(AskHost(window, cadhost::kGetStatus, cadhost::kRegenerations)),
                  static_cast<long>(AskHost(window, cadhost::kGetStatus, cadhost::kRedraws)),
                  static_cast<long>(AskHost(window, cadhost::kGetStatus, cadhost::kRequests)));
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
  }
  std::fflush(stdout);
  host::ShutdownStation();
  if (temporary) fs::remove_all(station, error);
  return result;
}

}  // namespace ovx
