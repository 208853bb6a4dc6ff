// monitor_page_bench [--models N] [--runs R]
//
// Opens the Monitor page in the database view over a large generated database (OVX.BIN present, as after the
// first use) up to its first paint, and reads the same OVX.BIN with ReadMonitorCache alone. Prints the best and
// median times and the ratio page/cache (goal: at most 5: the page adds no step worse than linear).
#define CINTERFACE
#include <windows.h>

#include <commctrl.h>
#include <host/station.h>
#include <host/user.h>
#include <objbase.h>
#include <prsht.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "mode_file/mode_file.h"
#include "monitor_db/monitor_db.h"
#include "monitor_db_generator.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr char kFolder[] = "C:\\MON";
constexpr CLSID kMonitorPageClass = {0x6A47A581, 0x28AC, 0x11CF, {0xB0, 0x9F, 0x00, 0x20, 0xAF, 0xE6, 0x64, 0x57}};

double Time(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Best(std::vector<double> ms) { return *std::min_element(ms.begin(), ms.end()); }
double Median(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

void SetText(const char* name, const char* text) {
  HKEY key;
  DWORD disposition;
  RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvane\\Deskforge", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                  &disposition);
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(strlen(text)));
  RegCloseKey(key);
}

BOOL CALLBACK KeepPage(HPROPSHEETPAGE page, LPARAM lParam) {
  *reinterpret_cast<HPROPSHEETPAGE*>(lParam) = page;
  return TRUE;
}

// The database, its cache, a mode file naming its first model, and the database view chosen.
bool PrepareStation(int models) {
  monitor_db_generator::Options options;
  options.models = models;
  std::string text = monitor_db_generator::GenerateMonitorDatabase(options);
  CreateDirectoryA(kFolder, nullptr);
  HANDLE file = CreateFileA("C:\\MON\\OVX.MON", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);

  monitor_db::MonitorManufacturer* list = nullptr;
  if (!monitor_db::ReadMonitorText("C:\\MON\\OVX.MON", &list)) return false;
  monitor_db::PruneByPixelClock(&list, 220);
  Sleep(10);  // the cache is written after the text, so it is used
  if (!list || !monitor_db::WriteMonitorCache(list, "C:\\MON\\OVX.BIN")) return false;
  mode_file::BoardEntryList entries;
  list->models->displayHandle = 1;
  bool written_ = mode_file::WriteModelToModeFile(&entries, "C:\\MON\\OVX.INF", list, 1);
  monitor_db::FreeMonitorTree(&list);
  SetText("OVXINFpath", kFolder);
  SetText("OVXINFOverride", "1");
  return written_;
}

IShellPropSheetExt* CreateExtension(HMODULE server) {
  auto get = reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(GetProcAddress(server, "DllGetClassObject"));
  IClassFactory* factory = nullptr;
  if (!get || FAILED(get(kMonitorPageClass, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) return nullptr;
  IShellPropSheetExt* extension = nullptr;
  factory->lpVtbl->CreateInstance(factory, nullptr, IID_IShellPropSheetExt, reinterpret_cast<void**>(&extension));
  factory->lpVtbl->Release(factory);
  return extension;
}

// A modeless sheet with the page, painted once; the sheet is destroyed afterwards (not timed). `items`
// receives how many items the page's tree holds, so a page that failed to fill it is seen.
double OpenPageOnce(IShellPropSheetExt* extension, long* items) {
  HWND sheet = nullptr;
  double ms = Time([&] {
    HPROPSHEETPAGE page = nullptr;
    HRESULT added = extension->lpVtbl->AddPages(extension, KeepPage, reinterpret_cast<LPARAM>(&page));
    if (FAILED(added)) std::fprintf(stderr, "AddPages: 0x%08lx\n", added);
    PROPSHEETHEADERA header = {};
    header.dwSize = sizeof(header);
    header.dwFlags = PSH_MODELESS;
    header.pszCaption = "Display Properties";
    header.nPages = 1;
    header.phpage = &page;
    sheet = reinterpret_cast<HWND>(PropertySheetA(&header));
    ShowWindow(sheet, SW_SHOW);
    RedrawWindow(sheet, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  });
  HWND page = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
  *items = static_cast<long>(SendMessageA(GetDlgItem(page, 1008), TVM_GETCOUNT, 0, 0));
  DestroyWindow(sheet);
  host::user::PumpMessages();
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  int models = 2000, runs = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!strcmp(argv[i], "--models")) models = atoi(argv[i + 1]);
    if (!strcmp(argv[i], "--runs")) runs = atoi(argv[i + 1]);
  }
  auto root = std::filesystem::temp_directory_path() / ("ovx-page-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(root);
  host::StationConfig config;
  config.root = root.string();
  host::BootStation(config);
  for (const char* file : {"OVXMON.DLL", "M_MON.DLL", "OVXCTRL.DLL"}) host::InstallModule(file, "C:\\WINDOWS\\SYSTEM");
  if (!PrepareStation(models)) {
    std::fprintf(stderr, "monitor_page_bench: could not prepare the database\n");
    return 1;
  }
  InitCommonControls();  // as the Display control panel has done before any page is made
  HMODULE server = LoadLibraryA("C:\\WINDOWS\\SYSTEM\\OVXMON.DLL");
  IShellPropSheetExt* extension = server ? CreateExtension(server) : nullptr;
  if (!extension) {
    std::fprintf(stderr, "monitor_page_bench: OVXMON.DLL did not load\n");
    return 1;
  }

  std::vector<double> page, cache;
  long items = 0;
  for (int run = 0; run < runs; ++run) {
    page.push_back(OpenPageOnce(extension, &items));
    monitor_db::MonitorManufacturer* list = nullptr;
    cache.push_back(Time([&] { monitor_db::ReadMonitorCache(&list, "C:\\MON\\OVX.BIN"); }));
    monitor_db::FreeMonitorTree(&list);
  }
  extension->lpVtbl->Release(extension);
  std::printf("models: %d, runs: %d, tree items: %ld\n", models, runs, items);
  std::printf("open the Monitor page (database view, first paint): best %.2f ms, median %.2f ms\n", Best(page),
              Median(page));
  std::printf("ReadMonitorCache of the same OVX.BIN:               best %.2f ms, median %.2f ms\n", Best(cache),
              Median(cache));
  std::printf("page/cache: %.2f (goal: at most 5)\n", Median(page) / Median(cache));
  host::ShutdownStation();
  std::filesystem::remove_all(root);
  return 0;
}
