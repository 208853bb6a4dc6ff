/*
 * Implements the fixture that installs ovxPVue, drives the adapter and the settings key, and
 * starts, finds, waits for and closes the program. A test calls UseAdapter (which reboots the
 * station), then optionally SetSetting, then Start and Navigator, which stores the found window in
 * window_. Later helpers all read window_. Settle and WaitFor keep pumping this thread's messages
 * while they poll. TearDown closes the program only if it is still running and its window exists.
 */
#include "navigator_fixture.h"

#include <host/station.h>
#include <host/user.h>

#include <chrono>
#include <thread>

namespace navtest {

void NavigatorTest::SetUp() {
  config_.realClock = true;
  StationTest::SetUp();
  ASSERT_TRUE(host::InstallModule("ovxPVue.EXE", kFolder));
  ASSERT_TRUE(host::InstallModule("m_pvue.dll", kFolder));
}

void NavigatorTest::TearDown() {
  // Close zeroes process_, so a test that already closed the program is not closed twice here.
  if (process_ && IsWindow(window_)) Close();
  StationTest::TearDown();
}

void NavigatorTest::UseAdapter(const std::function<void(host::adapter::Config&)>& change) {
  host::adapter::Config c;
  c.desktopWidth = 1600;
  c.desktopHeight = 1200;
  if (change) change(c);
  std::string error;
  ASSERT_TRUE(host::adapter::Configure(c, &error)) << error;
  ASSERT_TRUE(host::adapter::WriteConfigFile(host::adapter::StationConfigPath(), c));
  // The reboot makes the screen metrics take the new desktop size, which the next line checks.
  Reboot();
  ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), c.desktopWidth);
}

void NavigatorTest::SetSetting(const char* name, const std::string& text) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // Writes exactly text.size() bytes with no terminating null. Setting returns exactly the stored
  // size, so a value written with its null reads back with it.
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()), static_cast<DWORD>(text.size()));
  RegCloseKey(key);
}

std::string NavigatorTest::Setting(const char* name) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "<none>";
  char data[64];
  DWORD size = sizeof data, type;
  LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS ? std::string(data, size) : "<none>";
}

DWORD NavigatorTest::Start() {
  process_ = host::StartProgram(kCommand);
  EXPECT_NE(process_, 0u);
  return process_;
}

HWND NavigatorTest::Navigator() {
  WaitFor([&] {
    window_ = FindWindowA(kClass, kTitle);
    return window_ && IsWindowVisible(window_);
  });
  EXPECT_NE(window_, nullptr) << "the navigator did not show";
  Settle();
  return window_;
}

DWORD NavigatorTest::Close() {
  PostMessageA(window_, WM_CLOSE, 0, 0);
  DWORD code = WaitForExit(process_);
  process_ = 0;
  return code;
}

DWORD NavigatorTest::WaitForExit(DWORD process) {
  DWORD code = STILL_ACTIVE;
  // A zero timeout keeps each poll short, so WaitFor goes on serving this thread's windows. If the
  // program does not end within 10 s, the result stays STILL_ACTIVE.
  WaitFor([&] { return (code = host::WaitForProgram(process, 0)) != STILL_ACTIVE; }, 10000);
  return code;
}

// The program may be sending to this thread's windows meanwhile, so this thread keeps serving them.
void NavigatorTest::Settle() {
  // Before Navigator has found a window there is nothing to wait on, so this only pumps once.
  if (!window_) return host::user::PumpMessages();
  WaitFor([&] { return host::user::WaitUntilIdle(window_, 10); });
  host::user::PumpMessages();
}

bool NavigatorTest::WaitFor(const std::function<bool()>& done, DWORD ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    host::user::PumpMessages();
    if (done()) return true;
    // The deadline is checked after done(), so done() runs at least once even when ms is 0.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

HWND NavigatorTest::Toolbar() const { return FindWindowExA(window_, nullptr, TOOLBARCLASSNAMEA, nullptr); }

RECT NavigatorTest::WindowRect() const {
  RECT r{};
  GetWindowRect(window_, &r);
  return r;
}

RECT NavigatorTest::MiniatureArea() const {
  RECT client{}, toolbar{};
  GetClientRect(window_, &client);
  HWND bar = Toolbar();
  if (bar) GetWindowRect(bar, &toolbar);
  // Without a toolbar the rectangle stays zero, which gives height 0 and the desktop-only layout.
  return navgeom::MiniatureArea(client, toolbar.bottom - toolbar.top, bar ? NAV_SHOW_BOTH : NAV_SHOW_DESKTOP);
}

navgeom::NavDisplay NavigatorTest::Display() const {
  const host::adapter::State s = host::adapter::CurrentState();
  return navgeom::NavDisplay{s.displayWidth, s.displayHeight, s.desktopWidth, s.desktopHeight,
                             s.zoom,         s.originX,       s.originY};
}

POINT NavigatorTest::ToScreen(POINT client) const {
  ClientToScreen(window_, &client);
  return client;
}

}  // namespace navtest
