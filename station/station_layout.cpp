/*
 * Lays out a Windows station hosted under a root folder, the way the utilities' installer would
 * leave it, then starts its shell. BootDefaultStation boots the station and runs a fixed chain
 * that stops at the first failure: folders, registry keys with schemes, fonts and start-up entry,
 * the monitor database, shipped modules, the Colour and Monitor page registrations, and the
 * background picture. BootCommandStation adds a temporary root under /tmp when none is given. The
 * init, tour and run commands each boot a station, do their work, shut it down and remove a
 * temporary root afterwards. The tour's last section comes from a page hook kept in one file-level
 * CadHooks value.
 */
#include "station_layout.h"

#include "desktop_report.h"

#include <windows.h>

#include <host/adapter.h>
#include <host/gdi.h>
#include <host/shell.h>
#include <host/station.h>
#include <monitor_view.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "adapter_tour.h"
#include "colour_tour.h"
#include "control_panel_tour.h"
#include "controls_tour.h"
#include "database_commands.h"
#include "dialog_tour.h"
#include "navigator_tour.h"
#include "tray_tour.h"
#include "window_tour.h"

namespace fs = std::filesystem;

namespace ovx {
namespace {

// Registry keys a fresh installation of the utilities creates.
const char* const kInstalledKeys[] = {
    "SOFTWARE\\Orvane\\Deskforge",
    "SOFTWARE\\Orvane\\Deskforge\\Current Settings",
    "SOFTWARE\\Orvane\\Deskforge\\Schemes",
    "SOFTWARE\\Orvane\\Panovue",
};

// The other three folders sit inside this one, so CreateFolders must list it before them.
constexpr const char* kInstallFolder = "C:\\Program Files\\Orvane OVX Deskforge";
// Stored as OVXINFpath, given the shipped monitor database, and read again by the tour's monitor
// sections.
constexpr const char* kMonitorFolder = "C:\\Program Files\\Orvane OVX Deskforge\\Mon";
// The navigator's folder beside the monitor folder, where the tray switcher starts it from.
constexpr const char* kNavigatorFolder = "C:\\Program Files\\Orvane OVX Deskforge\\PVUE";
// Also named in the start-up command RegisterSwitcherStartup writes.
constexpr const char* kSwitcherFolder = "C:\\Program Files\\Orvane OVX Deskforge\\TSHIFT";

// Succeeds only on ERROR_SUCCESS; a null name writes the key's default value, which
// RegisterMonitorPage relies on.
bool SetText(HKEY key, const char* name, const std::string& text) {
  // Texts are stored with their length and without the terminating NUL.
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                        static_cast<DWORD>(text.size())) == ERROR_SUCCESS;
}

// The display schemes the installation offers in the tray switcher: for the default adapter (1024 x 768 in
// 256 colours, small fonts) one is in force.
struct SeededScheme {
  // Every field is written as a REG_SZ text as it stands: resolutions as "width,height", bits per
  // pixel as 8 or 16, font size as 96 for small fonts or 120 for large, matching the 96 DPI values
  // written to Display\\Settings.
  const char* name;
  const char* display;
  const char* desktop;
  const char* bitsPerPixel;
  const char* fontSize;
};
// Each entry becomes a subkey of Schemes named by its name; the first pairs a 640,480 display with
// a larger 1024,768 desktop.
constexpr SeededScheme kSeededSchemes[] = {
    {"640 x 480 on a 1024 x 768 desktop", "640,480", "1024,768", "8", "96"},
    {"800 x 600", "800,600", "800,600", "8", "96"},
    {"1024 x 768", "1024,768", "1024,768", "8", "96"},
    {"1024 x 768, 65536 colours", "1024,768", "1024,768", "16", "96"},
    {"1024 x 768, large fonts", "1024,768", "1024,768", "8", "120"},
};
// Windows' small raster fonts, as its setup leaves them.
constexpr const char* kSmallFontEntries[][2] = {
    {"Courier 10,12,15 (VGA res)", "coure.fon"},
    {"MS Sans Serif 8,10,12,14,18,24 (VGA res)", "sserife.fon"},
    {"MS Serif 8,10,12,14,18,24 (VGA res)", "serife.fon"},
    {"Small Fonts (VGA res)", "smalle.fon"},
    {"Symbol 8,10,12,14,18,24 (VGA res)", "symbole.fon"},
};

// Declared ahead because SeedSchemesAndFonts uses it before its definition further down.
bool SetKeyText(HKEY root, const std::string& path, const char* name, const std::string& text);

// A key that cannot be opened and a key with no subkeys both answer false, so either case counts
// as "no schemes yet".
bool HasSubkeys(HKEY root, const char* path) {
  HKEY key;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  char name[256];
  const bool any = RegEnumKeyA(key, 0, name, sizeof name) == ERROR_SUCCESS;
  RegCloseKey(key);
  return any;
}

// Only into a station that has none yet: a user's own schemes and fonts are kept.
bool SeedSchemesAndFonts() {
  // Each write is chained with &&, so after the first failed write the remaining writes are
  // skipped and false is returned.
  bool ok = true;
  const std::string schemes = "SOFTWARE\\Orvane\\Deskforge\\Schemes";
  // WriteInstalledRegistry has just created Schemes empty, so a fresh station gets all five
  // schemes; one existing scheme keeps the seeding from adding any.
  if (!HasSubkeys(HKEY_LOCAL_MACHINE, schemes.c_str())) {
    for (const SeededScheme& s : kSeededSchemes) {
      const std::string key = schemes + "\\" + s.name;
      ok = ok && SetKeyText(HKEY_LOCAL_MACHINE, key, "Display Resolution", s.display) &&
           SetKeyText(HKEY_LOCAL_MACHINE, key, "Desktop Resolution", s.desktop) &&
           SetKeyText(HKEY_LOCAL_MACHINE, key, "Lock Display", "0") &&
           SetKeyText(HKEY_LOCAL_MACHINE, key, "Font Size", s.fontSize) &&
           SetKeyText(HKEY_LOCAL_MACHINE, key, "Bits per Pixel", s.bitsPerPixel);
    }
  }
  HKEY fonts;
  // If Display\\Fonts already exists, neither the font entries nor the Display\\Settings values
  // are written, and only the scheme result is returned.
  if (RegOpenKeyExA(HKEY_CURRENT_CONFIG, "Display\\Fonts", 0, KEY_READ, &fonts) == ERROR_SUCCESS) {
    RegCloseKey(fonts);
    return ok;
  }
  // Five font entries go into Display\\Fonts, then seven values into Display\\Settings.
  for (const auto& entry : kSmallFontEntries) ok = ok && SetKeyText(HKEY_CURRENT_CONFIG, "Display\\Fonts", entry[0], entry[1]);
  for (const auto& [name, value] : {std::pair{"fonts.fon", "vgasys.fon"}, std::pair{"fixedfon.fon", "vgafix.fon"},
                                    std::pair{"oemfonts.fon", "vgaoem.fon"}, std::pair{"DPILogicalX", "96"},
                                    std::pair{"DPILogicalY", "96"}, std::pair{"DPIPhysicalX", "96"},
                                    std::pair{"DPIPhysicalY", "96"}})
    ok = ok && SetKeyText(HKEY_CURRENT_CONFIG, "Display\\Settings", name, value);
  return ok;
}

// The tray switcher runs from the shell's start-up, as its installation sets it.
bool RegisterSwitcherStartup() {
  // RegCreateKeyExA opens the Run key if it exists and creates it otherwise.
  HKEY run;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0, nullptr, 0,
                      KEY_ALL_ACCESS, nullptr, &run, nullptr) != ERROR_SUCCESS)
    return false;
  // Quoted because the path contains spaces, giving "C:\\Program Files\\Orvane OVX
  // Deskforge\\TSHIFT\\ovxTShift.EXE" with its quotes.
  const std::string command = std::string("\"") + kSwitcherFolder + "\\ovxTShift.EXE\"";
  bool ok = SetText(run, "ovxTShift", command);
  RegCloseKey(run);
  return ok;
}

// Creates the keys, sets the monitor-folder path if it is absent, seeds schemes and fonts, then
// registers the switcher's start-up, stopping at the first failure.
bool WriteInstalledRegistry() {
  for (const char* path : kInstalledKeys) {
    HKEY key;
    DWORD disposition;
    // RegCreateKeyExA also opens keys that already exist, so running this again over a laid-out
    // station still succeeds.
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) !=
        ERROR_SUCCESS)
      return false;
    RegCloseKey(key);
  }
  HKEY deskforge;
  // The first listed key is the parent of the others and holds OVXINFpath.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kInstalledKeys[0], 0, KEY_ALL_ACCESS, &deskforge) != ERROR_SUCCESS)
    return false;
  DWORD type, size = 0;
  bool ok = true;
  // Querying with a null buffer only tests whether the value exists; an existing value is kept
  // whatever it holds.
  if (RegQueryValueExA(deskforge, "OVXINFpath", nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    ok = SetText(deskforge, "OVXINFpath", kMonitorFolder);
  RegCloseKey(deskforge);
  return ok && SeedSchemesAndFonts() && RegisterSwitcherStartup();
}

// CreateDirectoryA makes one level at a time, so each folder follows its parent; a folder that
// already exists is accepted.
bool CreateFolders() {
  for (const char* folder : {"C:\\Program Files", kInstallFolder, kMonitorFolder, kNavigatorFolder, kSwitcherFolder})
    if (!CreateDirectoryA(folder, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  return true;
}

// Modules of Windows' own (the Display control panel) and of the utilities, each where its installation puts it.
struct ShippedModule {
  const char* file;
  const char* folder;
};
// Each file is handed to host::InstallModule with the folder it belongs in.
constexpr ShippedModule kShippedModules[] = {
    {"CONTROL.EXE", "C:\\WINDOWS"},
    {"DESK.CPL", "C:\\WINDOWS\\SYSTEM"},
    {"CLRCPL.DLL", "C:\\WINDOWS\\SYSTEM"},
    {"M_COLOR.DLL", "C:\\WINDOWS\\SYSTEM"},
    {"OVXMON.DLL", "C:\\WINDOWS\\SYSTEM"},
    {"M_MON.DLL", "C:\\WINDOWS\\SYSTEM"},
    {"OVXCTRL.DLL", "C:\\WINDOWS\\SYSTEM"},
    {"ovxPVue.EXE", kNavigatorFolder},
    {"m_pvue.dll", kNavigatorFolder},
    {"ovxTShift.EXE", kSwitcherFolder},
    {"m_tshift.dll", kSwitcherFolder},
};
constexpr const char* kMonitorPageServer = "C:\\WINDOWS\\SYSTEM\\OVXMON.DLL";
constexpr const char* kMonitorPageClass = "{6A47A581-28AC-11CF-B09F-0020AFE66457}";
constexpr const char* kDisplayHandlersKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Controls Folder\\Display\\shellex\\PropertySheetHandlers";
constexpr const char* kColourPageServer = "C:\\WINDOWS\\SYSTEM\\CLRCPL.DLL";
constexpr const char* kBackgroundPicture = "C:\\WINDOWS\\ovxbkgnd.bmp";

// Unlike the && chains elsewhere, the loop goes on past a failure, so every missing module is
// reported before false is returned.
bool InstallShippedModules() {
  bool ok = true;
  for (const ShippedModule& module : kShippedModules) {
    if (host::InstallModule(module.file, module.folder)) continue;
    std::fprintf(stderr, "ovx: %s is not in the build's modules\n", module.file);
    ok = false;
  }
  return ok;
}

// As the installer does: loads the server and asks it to register itself, so the Display control panel
// offers the Colour page.
bool RegisterColourPage() {
  // The server is loaded from its installed path, so InstallShippedModules must run first, as
  // BootDefaultStation orders it.
  HMODULE server = LoadLibraryA(kColourPageServer);
  if (!server) return false;
  using RegisterProc = HRESULT(WINAPI*)();
  auto registerServer = reinterpret_cast<RegisterProc>(GetProcAddress(server, "DllRegisterServer"));
  // A server without the export counts as E_FAIL, so the failure is printed, for example as
  // 0x80004005.
  HRESULT result = registerServer ? registerServer() : E_FAIL;
  // Only the HRESULT is used after this, so the library can be freed before the result is checked.
  FreeLibrary(server);
  if (FAILED(result)) std::fprintf(stderr, "ovx: CLRCPL.DLL did not register (0x%08lx)\n", result);
  return SUCCEEDED(result);
}

// RegCreateKeyExA creates any missing keys along the path, so one call can lay down a deep key
// such as a scheme under Schemes.
bool SetKeyText(HKEY root, const std::string& path, const char* name, const std::string& text) {
  HKEY key;
  DWORD disposition;
  if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) !=
      ERROR_SUCCESS)
    return false;
  bool written = SetText(key, name, text);
  RegCloseKey(key);
  return written;
}

// OVXMON has no registration exports: its installer enters the class and the Display control panel's handler.
bool RegisterMonitorPage() {
  // Writes CLSID\\<class> with its display name, InProcServer32 with the server path and apartment
  // threading, then a handler key under the Display panel whose default value is the same class.
  std::string classKey = std::string("CLSID\\") + kMonitorPageClass;
  return SetKeyText(HKEY_CLASSES_ROOT, classKey, nullptr, "OVX Monitor Page") &&
         SetKeyText(HKEY_CLASSES_ROOT, classKey + "\\InProcServer32", nullptr, kMonitorPageServer) &&
         SetKeyText(HKEY_CLASSES_ROOT, classKey + "\\InProcServer32", "ThreadingModel", "Apartment") &&
         SetKeyText(HKEY_LOCAL_MACHINE, std::string(kDisplayHandlersKey) + "\\OVX Monitor Page", nullptr,
                    kMonitorPageClass);
}

// The shipped background picture, unless the station already has one (a user's own is kept).
bool InstallBackgroundPicture() {
  // The station path is turned into a host path, so the existence check and the copy are host file
  // operations.
  fs::path target = host::HostPath(kBackgroundPicture);
  std::error_code error;
  if (fs::exists(target, error)) return true;
  // copy_file's default options would fail on an existing target, which the check above already
  // rules out.
  fs::copy_file(fs::path(OVX_DATA_DIR) / "ovxbkgnd.bmp", target, error);
  if (error) std::fprintf(stderr, "ovx: the background picture was not installed: %s\n", error.message().c_str());
  return !error;
}

// Prints two spaces per depth level and marks folders with a trailing backslash; symlinked folders
// are listed but not entered, so a link cannot loop the walk.
void PrintTree(const fs::path& folder, const fs::path& root, int depth) {
  // Entries are sorted by path because directory_iterator gives no fixed order.
  std::vector<fs::directory_entry> entries{fs::directory_iterator(folder), fs::directory_iterator()};
  std::sort(entries.begin(), entries.end());
  for (auto& entry : entries) {
    std::printf("%*s%s%s\n", depth * 2, "", entry.path().filename().string().c_str(),
                entry.is_directory() ? "\\" : "");
    if (entry.is_directory() && !entry.is_symlink()) PrintTree(entry.path(), root, depth + 1);
  }
}

}  // namespace

// Prints the key, its values one level deeper, then each subkey in turn; a key that cannot be
// opened prints nothing. Subkeys print only their own name, because each is opened relative to its
// parent.
void PrintRegistryKey(HKEY parent, const std::string& path, int depth, std::FILE* out) {
  HKEY key;
  if (RegOpenKeyExA(parent, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  std::fprintf(out, "%*s[%s]\n", depth * 2, "", path.c_str());
  for (DWORD i = 0;; ++i) {
    char name[256];
    BYTE data[1024];
    DWORD nameSize = sizeof name, dataSize = sizeof data, type;
    if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS) break;
    // Texts print with their stored length via %.*s, since SetText stores them without a
    // terminating NUL.
    if (type == REG_SZ)
      std::fprintf(out, "%*s\"%s\" = \"%.*s\"\n", depth * 2 + 2, "", name, static_cast<int>(dataSize), data);
    else if (type == REG_DWORD && dataSize == 4)
      std::fprintf(out, "%*s\"%s\" = dword:%08lx\n", depth * 2 + 2, "", name,
                       static_cast<unsigned long>(data[0] | data[1] << 8 | data[2] << 16 | (DWORD)data[3] << 24));
    else
      std::fprintf(out, "%*s\"%s\" = (type %lu, %lu bytes)\n", depth * 2 + 2, "", name, type, dataSize);
  }
  for (DWORD i = 0;; ++i) {
    char name[256];
    if (RegEnumKeyA(key, i, name, sizeof name) != ERROR_SUCCESS) break;
    PrintRegistryKey(key, name, depth + 1, out);
  }
  RegCloseKey(key);
}

// With an empty root, makes a folder such as /tmp/ovx-tour-XXXXXX, where mkdtemp replaces the six
// X's, and writes it back into root so the caller can remove it later.
bool BootCommandStation(std::string& root, const std::string& command) {
  if (root.empty()) {
    std::string pattern = "/tmp/ovx-" + command + "-XXXXXX";
    if (!mkdtemp(pattern.data())) return false;
    root = pattern;
  }
  std::error_code error;
  // Any error here is ignored; the boot that follows decides success.
  fs::create_directories(root, error);
  if (BootDefaultStation(root)) return true;
  std::fprintf(stderr, "ovx: the station did not boot\n");
  // The boot may have started the station before a later layout step failed, so the station is
  // shut down only when it is running.
  if (host::IsStationBooted()) host::ShutdownStation();
  return false;
}

// Boots with the real clock, and uses the build's module folder only when OVX_MODULE_DIR is unset.
// The folders come before the database copied into them, and the modules come before
// RegisterColourPage loads CLRCPL.DLL.
bool BootDefaultStation(const std::string& root) {
  host::StationConfig config;
  config.root = root;
  config.realClock = true;
  if (!std::getenv("OVX_MODULE_DIR")) config.moduleDir = OVX_BUILD_MODULE_DIR;
  // BootStation's result is not checked; a station that did not come up fails at the layout steps
  // instead.
  host::BootStation(config);
  bool laidOut = CreateFolders() && WriteInstalledRegistry() &&
                 InstallShippedMonitorDatabase(std::string(OVX_DATA_DIR) + "/OVX.MON", kMonitorFolder) &&
                 InstallShippedModules() && RegisterColourPage() && RegisterMonitorPage() && InstallBackgroundPicture();
  // A workstation has its desktop and task bar before anyone opens a program.
  if (!laidOut) return false;
  // The shell starts only after the Run key is written, so the tray switcher is among its start-up
  // programs.
  host::shell::StartShell();
  // A person sits down once the start-up programs are up.
  if (!host::shell::WaitForStartupPrograms(10000)) std::fprintf(stderr, "ovx: a start-up program is not up\n");
  return true;
}

// The adapter configuration is applied only when the layout succeeded and a name was given. The
// station is shut down before anything is reported, and a layout failure is reported ahead of an
// adapter failure; the result is 0 or 1.
int InitStationCommand(const std::string& root, const std::string& adapter) {
  std::error_code error;
  fs::create_directories(root, error);
  bool ok = BootDefaultStation(root);
  std::string why;
  bool adapterOk = !ok || adapter.empty() || host::adapter::UseConfig(adapter, &why);
  host::ShutdownStation();
  if (!ok) {
    std::fprintf(stderr, "ovx: could not lay out the station in %s\n", root.c_str());
    return 1;
  }
  if (!adapterOk) {
    std::fprintf(stderr, "ovx: adapter: %s\n", why.c_str());
    return 1;
  }
  std::printf("station laid out in %s\n", root.c_str());
  if (!adapter.empty()) std::printf("adapter: %s\n", adapter.c_str());
  return 0;
}

namespace {
// Starts with no tour page; TourCommand skips the CAD section until SetCadHooks supplies one.
CadHooks g_cadHooks;
}  // namespace

// Copies the hooks into the file-level value, which GetCadHooks then hands out by reference.
void SetCadHooks(const CadHooks& hooks) { g_cadHooks = hooks; }
const CadHooks& GetCadHooks() { return g_cadHooks; }

int TourCommand(const std::string& outDir) {
  std::string root = outDir;
  bool temporary = root.empty();
  // An empty outDir gets a temporary station, which is removed at the end along with the
  // screenshots written into it.
  if (!BootCommandStation(root, "tour")) return 1;
  std::printf("== station %s\n", root.c_str());
  std::printf("\n== drive C:\n");
  // The station's drive C lives in the root's c folder on the host.
  PrintTree(fs::path(root) / "c", fs::path(root) / "c", 1);
  std::printf("\n== registry, HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\n");
  PrintRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvane", 1);
  std::printf("\n== adapter\n");
  // Flushed before the later sections, so everything printed so far is written out before each
  // section runs.
  std::fflush(stdout);
  driver::PrintAdapterTour(stdout);
  PrintMonitorDatabaseTour(kMonitorFolder, stdout);
  PrintModeFileTour(kMonitorFolder, "(Standard monitor types)", "Super VGA 1024x768", stdout);
  std::printf("\n== windows\n");
  std::fflush(stdout);
  WindowTour((fs::path(root) / "tour-window.png").string(), stdout);
  std::printf("\n== colour model\n");
  std::fflush(stdout);
  // A nonzero answer prints a note that the display takes no gamma ramps.
  if (colour::ColourModelTour(stdout) != 0) std::printf("(the display takes no gamma ramps)\n");
  std::printf("\n== common controls\n");
  std::fflush(stdout);
  ControlsTour((fs::path(root) / "common_controls.png").string(), stdout);
  std::fflush(stdout);
  std::printf("\n== dialog\n");
  DialogTour(root, stdout);
  std::printf("\n== Display control panel\n");
  std::fflush(stdout);
  ControlPanelTour(root, stdout);
  std::printf("\n== navigator\n");
  std::fflush(stdout);
  NavigatorTour(root, stdout);
  std::printf("\n== tray switcher\n");
  std::fflush(stdout);
  TrayTour(root, stdout);
  if (GetCadHooks().tourPage) {
    std::printf("\n== CAD display-list driver\n");
    std::fflush(stdout);
    GetCadHooks().tourPage(root, stdout);
  }
  if (temporary) std::printf("(the screenshots go with the temporary station; keep it with --out DIR)\n");
  std::fflush(stdout);
  // The station is shut down before its root is removed.
  host::ShutdownStation();
  if (temporary) fs::remove_all(root);
  return 0;
}

int RunCommand(const std::string& root, const std::string& commandLine, int seconds, const std::string& screenshot,
               const std::string& monitorScreenshot, bool printDesktop) {
  std::string station = root;
  bool temporary = station.empty();
  if (!BootCommandStation(station, "run")) return 1;
  int result = 0;
  // WinExec answers 31 or less on failure and a larger value when the program started.
  UINT started = WinExec(commandLine.c_str(), SW_SHOWNORMAL);
  if (started <= 31) {
    std::fprintf(stderr, "ovx: \"%s\" did not start (WinExec answered %u)\n", commandLine.c_str(), started);
    result = 1;
  } else {
    std::printf("started \"%s\" in station %s\n", commandLine.c_str(), station.c_str());
    // The program runs on its own threads; this one only watches the clock.
    Sleep(static_cast<DWORD>(seconds) * 1000);
    if (!screenshot.empty()) {
      if (host::gdi::SaveScreenshot(screenshot))
        std::printf("screenshot: %s\n", screenshot.c_str());
      else
        std::fprintf(stderr, "ovx: could not write %s\n", screenshot.c_str()), result = 1;
    }
    if (!monitorScreenshot.empty()) {
      if (host::monitor::SaveMonitorScreenshot(monitorScreenshot))
        std::printf("monitor screenshot: %s\n", monitorScreenshot.c_str());
      else
        std::fprintf(stderr, "ovx: could not write %s\n", monitorScreenshot.c_str()), result = 1;
    }
    // The desktop report runs after the screenshots, so it reflects the same moment.
    if (printDesktop) PrintDesktop(stdout);
  }
  std::fflush(stdout);
  host::ShutdownStation();  // ends what still runs, as switching the machine off would
  // Removed only after shutdown, once nothing in the station uses its files.
  if (temporary) fs::remove_all(station);
  return result;
}

}  // namespace ovx
