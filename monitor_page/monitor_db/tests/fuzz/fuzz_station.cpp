/*
 * Gives the fuzz targets a booted host station rooted in a fresh temporary folder, along with
 * helpers that write and read whole files inside it through the Windows file calls. EnsureStation
 * boots the station on its first call, returns at once on later calls, and registers removal of
 * the folder at exit. It must run before PutStationFile or GetStationFile.
 */
#include "fuzz_station.h"

#include <host/station.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>

namespace monitor_db_fuzz {
namespace {

// Empty until a station is booted; RemoveStation reads it at exit.
std::string g_root;

// The station is not shut down at exit: the host's own statics may already
// be gone by then. Its folder is all that needs to go.
void RemoveStation() {
  std::error_code ignored;
  if (!g_root.empty()) std::filesystem::remove_all(g_root, ignored);
}

}  // namespace

void EnsureStation() {
  if (host::IsStationBooted()) return;
  char pattern[] = "/tmp/ovx-fuzz-XXXXXX";
  // mkdtemp replaces the X's in place. Without a folder no station can be made, so the process
  // stops.
  if (!mkdtemp(pattern)) std::abort();
  g_root = pattern;
  host::StationConfig config;
  config.root = g_root;
  host::BootStation(config);
  CreateDirectoryA("C:\\FUZZ", nullptr);
  std::atexit(RemoveStation);
}

bool PutStationFile(const char* windowsPath, const uint8_t* data, size_t size) {
  HANDLE file = CreateFileA(windowsPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // An empty input skips WriteFile entirely, and a short write counts as failure.
  const bool ok = size == 0 || (WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) && written == size);
  CloseHandle(file);
  return ok;
}

std::string GetStationFile(const char* windowsPath) {
  std::string bytes;
  HANDLE file = CreateFileA(windowsPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  // The buffer is sized from GetFileSize. A missing file or failed read gives an empty string.
  bytes.resize(GetFileSize(file, nullptr));
  DWORD read = 0;
  if (!bytes.empty() && !ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) bytes.clear();
  CloseHandle(file);
  return bytes;
}

}  // namespace monitor_db_fuzz
