// The programs a workstation starts with its shell: every value of the "Run" keys, machine-wide first, then the
// user's, each a command line started as the shell starts programs, in the order the values are stored.

#include <windows.h>

#include <host/shell.h>
#include <host/station.h>
#include <host/user.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "shell_internal.h"

namespace host::shell {
namespace {

constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The processes the shell started, kept so the station can wait until they are up.
struct Startup {
  std::mutex lock;
  std::condition_variable launched;
  bool done = false;
  std::vector<DWORD> processes;
};

Startup& State() {
  static Startup state;
  return state;
}

std::vector<std::string> CommandLines(HKEY root) {
  std::vector<std::string> lines;
  HKEY key;
  if (RegOpenKeyExA(root, kRunKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return lines;
  for (DWORD index = 0;; ++index) {
    char name[256];
    BYTE data[MAX_PATH + 64];
    DWORD nameSize = sizeof(name), dataSize = sizeof(data) - 1, type = 0;
    LONG status = RegEnumValueA(key, index, name, &nameSize, nullptr, &type, data, &dataSize);
    if (status == ERROR_NO_MORE_ITEMS) break;
    // A value too long or not text is skipped, as the shell skips what it cannot run.
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) continue;
    data[dataSize] = 0;  // texts may be stored without their NUL
    std::string line(reinterpret_cast<const char*>(data));
    if (!line.empty()) lines.push_back(line);
  }
  RegCloseKey(key);
  return lines;
}

DWORD Start(std::string line) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION started{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
    return 0;
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return started.dwProcessId;
}

struct FoundWindow {
  DWORD process;
  HWND window;
};

BOOL CALLBACK FindProcessWindow(HWND window, LPARAM param) {
  auto* found = reinterpret_cast<FoundWindow*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != found->process) return TRUE;
  found->window = window;
  return FALSE;
}

// Up: the process has a top-level window whose thread waits for input, or it has ended.
bool IsUp(DWORD process, DWORD timeoutMs) {
  FoundWindow found{process, nullptr};
  EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&found));
  if (found.window) return user::WaitUntilIdle(found.window, timeoutMs);
  return WaitForProgram(process, 0) != STILL_ACTIVE;
}

}  // namespace

void RunStartupPrograms() {
  std::vector<DWORD> processes;
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
    for (const std::string& line : CommandLines(root))
      if (DWORD process = Start(line)) processes.push_back(process);
  std::lock_guard lock(State().lock);
  State().processes = processes;
  State().done = true;
  State().launched.notify_all();
}

void ForgetStartupPrograms() {
  std::lock_guard lock(State().lock);
  State().processes.clear();
  State().done = false;
}

bool WaitForStartupPrograms(DWORD timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::vector<DWORD> processes;
  {
    std::unique_lock lock(State().lock);
    if (!State().launched.wait_until(lock, deadline, [] { return State().done; })) return false;
    processes = State().processes;
  }
  for (DWORD process : processes) {
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      if (IsUp(process, static_cast<DWORD>(left.count()))) break;
      Sleep(20);
    }
  }
  return true;
}

}  // namespace host::shell
