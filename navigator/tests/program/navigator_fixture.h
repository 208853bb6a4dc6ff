// ovxPVue run as a person runs it: installed in its folder, started as a
// program of its own on the real clock, and driven through the input queue
// and messages from the test's thread, which waits for the program to go idle.
#pragma once

#include <windows.h>

#include <commctrl.h>
#include <host/adapter.h>
#include <host_testing/station_fixture.h>

#include <functional>
#include <string>

#include "navigator_geometry.h"

namespace navtest {

inline constexpr char kFolder[] = "C:\\Program Files\\Orvane OVX Deskforge\\PVUE";
inline constexpr char kCommand[] = "\"C:\\Program Files\\Orvane OVX Deskforge\\PVUE\\ovxPVue.EXE\"";
inline constexpr char kTitle[] = "OVX Panovue";
inline constexpr char kClass[] = "PanovueClass";
inline constexpr char kSettingsKey[] = "SOFTWARE\\Orvane\\Panovue";
inline constexpr DWORD kExitFailed = static_cast<DWORD>(-1);

class NavigatorTest : public host::testing::StationTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The worked examples' adapter (display 1024 × 768, desktop 1600 × 1200) as changed; the station reboots
  // with it so the screen has the desktop's size.
  void UseAdapter(const std::function<void(host::adapter::Config&)>& change = nullptr);
  void SetSetting(const char* name, const std::string& text);
  std::string Setting(const char* name);  // "<none>" when missing

  // Starts the navigator; Navigator() waits for its window to show and the program to go idle.
  DWORD Start();
  HWND Navigator();
  // Posts WM_CLOSE and waits for the program's end; its exit code.
  DWORD Close();
  DWORD WaitForExit(DWORD process);
  // Lets the program take what it was given (and serves this thread's own windows meanwhile).
  void Settle();
  // Polls `done` for up to `ms` of real time, serving this thread's windows.
  bool WaitFor(const std::function<bool()>& done, DWORD ms = 5000);

  HWND Toolbar() const;
  RECT WindowRect() const;
  // The miniature area in client coordinates, as the program computes it.
  RECT MiniatureArea() const;
  navgeom::NavDisplay Display() const;  // the adapter's state now
  POINT ToScreen(POINT client) const;

  HWND window_ = nullptr;
  DWORD process_ = 0;
};

}  // namespace navtest
