// The station: one simulated workstation per OS process. Boot lays out a
// missing drive C:, runs the subsystems' boot hooks (registry, adapter,
// window manager) and makes the calling thread the boot process's first thread.
#include "kernel/kernel_objects.h"
#include "kernel/process_table.h"
#include "kernel/station_state.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace host {
namespace {

// A subsystem's boot and shutdown callbacks for one stage; either may be empty and is then
// skipped.
struct Hook {
  StationStage stage;
  std::function<void()> onBoot;
  std::function<void()> onShutdown;
};

// A function-local static, so hooks registered from static initializers in other translation units
// find the vector constructed whatever the order of initialization; hooks are not part of
// StationData and so stay registered across shutdown and the next boot.
std::vector<Hook>& Hooks() {
  static std::vector<Hook> hooks;
  return hooks;
}

// All state of the one station; BootStation replaces it with a fresh StationData, so clock, debug
// lines, beeps and the fatal exit handler start empty at each boot.
struct StationData {
  bool booted = false;
  StationConfig config;
  // Virtual clock in milliseconds; the real clock counts from boot.
  DWORD virtualNow = 0x10000;
  std::chrono::steady_clock::time_point realStart;
  std::vector<std::string> debugOutput;
  std::vector<UINT> beeps;
  std::function<void(int)> fatalExitHandler;
};

StationData& Station() {
  static StationData data;
  return data;
}

// An existing file is kept, so a root folder reused across boots keeps any edits made to its INI
// files.
void WriteIfMissing(const fs::path& file, const char* text) {
  if (fs::exists(file)) return;
  std::ofstream(file, std::ios::binary) << text;
}

// What a fresh Windows 95 installation has in its Windows folder.
void LayOutDriveC(const std::string& root) {
  // Drive C: lives in the "c" folder under the root, the same folder DriveCFolder returns.
  fs::path windows = fs::path(root) / "c" / "WINDOWS";
  fs::create_directories(windows / "SYSTEM");
  WriteIfMissing(windows / "SYSTEM.INI",
                 "[boot]\r\nshell=Explorer.exe\r\ndisplay.drv=ovx8.drv\r\nmouse.drv=mouse.drv\r\n"
                 "\r\n[boot.description]\r\ndisplay.drv=Orvane OVX\r\n\r\n[386Enh]\r\n\r\n[drivers]\r\n");
  WriteIfMissing(windows / "WIN.INI",
                 "[windows]\r\nload=\r\nrun=\r\n\r\n[Desktop]\r\nWallpaper=(None)\r\nTileWallpaper=0\r\n");
}

}  // namespace

void RegisterStationHook(StationStage stage, std::function<void()> onBoot, std::function<void()> onShutdown) {
  auto& hooks = Hooks();
  hooks.push_back({stage, std::move(onBoot), std::move(onShutdown)});
  // Sorting again after every push keeps the vector ordered by stage, and stable_sort keeps
  // registration order within a stage; boot runs hooks in this order and shutdown in reverse.
  std::stable_sort(hooks.begin(), hooks.end(), [](const Hook& a, const Hook& b) { return a.stage < b.stage; });
}

void BootStation(const StationConfig& config) {
  auto& station = Station();
  // A second boot throws instead of resetting; ShutdownStation must come first.
  if (station.booted) throw std::logic_error("a station is already booted in this process");
  if (config.root.empty()) throw std::invalid_argument("a station needs a root folder");
  station = StationData{};
  station.config = config;
  // The root is stored absolute and normalized, e.g. "st/./x/../y" becomes "<cwd>/st/y", so later
  // relative-path changes do not move it.
  station.config.root = fs::absolute(config.root).lexically_normal().string();
  if (station.config.moduleDir.empty()) {
    const char* dir = std::getenv("OVX_MODULE_DIR");
    // With neither the config nor OVX_MODULE_DIR naming a folder, moduleDir stays empty and
    // InstallModule returns false.
    if (dir) station.config.moduleDir = dir;
  }
  station.realStart = std::chrono::steady_clock::now();
  LayOutDriveC(station.config.root);
  // Marked booted before the boot process starts and before the hooks run, so they already see
  // IsStationBooted true.
  station.booted = true;
  kernel::StartBootProcess();
  for (auto& hook : Hooks())
    if (hook.onBoot) hook.onBoot();
}

void ShutdownStation() {
  auto& station = Station();
  if (!station.booted) return;
  // Programs end first, while the subsystems their shutdown might use are still up; hooks then
  // unwind in reverse stage order before the boot process and handles go.
  kernel::EndAllPrograms();
  for (auto it = Hooks().rbegin(); it != Hooks().rend(); ++it)
    if (it->onShutdown) it->onShutdown();
  kernel::EndBootProcess();
  kernel::ClearHandles();
  station.booted = false;
}

bool IsStationBooted() { return Station().booted; }

const StationConfig& CurrentStationConfig() { return Station().config; }

// In real-clock mode the value is the same base plus milliseconds since boot, e.g. 250 ms after
// boot gives 0x10000 + 250 = 65786; otherwise only AdvanceClock moves it. Both wrap as DWORD.
DWORD ClockNow() {
  auto& station = Station();
  std::lock_guard lock(kernel::KernelLock());
  if (!station.config.realClock) return station.virtualNow;
  auto elapsed = std::chrono::steady_clock::now() - station.realStart;
  return 0x10000 + static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// Changes only the virtual clock; in real-clock mode the sum still grows but ClockNow ignores it.
void AdvanceClock(DWORD milliseconds) {
  std::lock_guard lock(kernel::KernelLock());
  Station().virtualNow += milliseconds;
}

// Returns a copy taken under the lock, so callers can iterate without holding it.
std::vector<std::string> DebugOutput() {
  std::lock_guard lock(kernel::KernelLock());
  return Station().debugOutput;
}

void ClearDebugOutput() {
  std::lock_guard lock(kernel::KernelLock());
  Station().debugOutput.clear();
}

std::vector<UINT> Beeps() {
  std::lock_guard lock(kernel::KernelLock());
  return Station().beeps;
}

void ClearBeeps() {
  std::lock_guard lock(kernel::KernelLock());
  Station().beeps.clear();
}

void SetFatalExitHandler(std::function<void(int)> handler) {
  std::lock_guard lock(kernel::KernelLock());
  Station().fatalExitHandler = std::move(handler);
}

namespace kernel {

// Recursive, so a thread already holding it can call these functions, which lock it again.
std::recursive_mutex& KernelLock() {
  static std::recursive_mutex lock;
  return lock;
}

const std::string& StationRootFolder() { return Station().config.root; }

std::string DriveCFolder() { return Station().config.root + "/c"; }

void RecordBeep(UINT type) {
  std::lock_guard lock(KernelLock());
  Station().beeps.push_back(type);
}

// Handed out as a copy, so the caller can invoke the handler after the lock is released.
std::function<void(int)> FatalExitHandler() {
  std::lock_guard lock(KernelLock());
  return Station().fatalExitHandler;
}

}  // namespace kernel
}  // namespace host

extern "C" {

DWORD WINAPI GetTickCount(void) { return host::ClockNow(); }

void WINAPI OutputDebugStringA(LPCSTR lpOutputString) {
  if (!lpOutputString) return;
  std::lock_guard lock(host::kernel::KernelLock());
  host::Station().debugOutput.emplace_back(lpOutputString);
  // Any value of OVX_ECHO_DEBUG, even empty, turns on the echo to stderr.
  if (std::getenv("OVX_ECHO_DEBUG")) std::fputs(lpOutputString, stderr);
}

void WINAPI DebugBreak(void) { OutputDebugStringA("DebugBreak\n"); }

}  // extern "C"
