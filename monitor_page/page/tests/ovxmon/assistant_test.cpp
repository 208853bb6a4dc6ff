// The monitor-type assistant against the station's Display control panel: from the page the user was on, to the
// Settings page, "Change Display Type", "Select Device", and back once the user chose a monitor.
#include <windows.h>

#include <commctrl.h>
#include <host/station.h>
#include <host_testing/station_fixture.h>
#include <prsht.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "ovxmon.h"
#include "windows_monitor.h"

namespace {

constexpr char kSheetTitle[] = "Display Properties";

// Polls while answering what other threads send to this thread's windows (the assistant reads window texts).
HWND WaitFor(const std::function<HWND()>& found, int seconds = 10) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    if (HWND hwnd = found()) return hwnd;
    if (std::chrono::steady_clock::now() > deadline) return nullptr;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

class AssistantTest : public host::testing::StationTest {
 protected:
  void SetUp() override {
    config_.realClock = true;  // the control panel waits for what the assistant posts, as on Windows
    StationTest::SetUp();
    ASSERT_TRUE(host::InstallModule("CONTROL.EXE", "C:\\WINDOWS"));
    ASSERT_TRUE(host::InstallModule("DESK.CPL", "C:\\WINDOWS\\SYSTEM"));
    g_hResourceModule = LoadLibraryA("M_MON.DLL");
    ASSERT_NE(g_hResourceModule, nullptr);
  }
  void TearDown() override {
    StopMonitorTypeAssistant();
    FreeLibrary(g_hResourceModule);
    g_hResourceModule = nullptr;
    StationTest::TearDown();
  }
};

TEST_F(AssistantTest, WalksToSelectDeviceAndBackToTheRememberedPage) {
  DWORD process = host::StartProgram("control.exe desk.cpl");
  ASSERT_NE(process, 0u);
  HWND sheet = WaitFor([] { return FindWindowA(nullptr, kSheetTitle); });
  ASSERT_NE(sheet, nullptr);
  HWND tab = PropSheet_GetTabControl(sheet);
  SendMessageA(sheet, PSM_SETCURSEL, 1, 0);  // the user is on the second page

  StartMonitorTypeAssistant(sheet);
  EXPECT_TRUE(MonitorTypeAssistantRunning());
  HWND selectDevice = WaitFor([] { return FindWindowA(nullptr, "Select Device"); });
  ASSERT_NE(selectDevice, nullptr) << "the assistant opened Windows' monitor list";
  EXPECT_NE(FindWindowA(nullptr, "Change Display Type"), nullptr);
  // The user looks at the list for a moment (the assistant polls for it), leaves it, and the assistant confirms
  // the display type dialog and goes back.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  HWND cancel = WaitFor([selectDevice] { return GetDlgItem(selectDevice, IDCANCEL); });
  ASSERT_NE(cancel, nullptr);
  PostMessageA(cancel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  PostMessageA(cancel, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_NE(WaitFor([selectDevice] { return IsWindow(selectDevice) ? nullptr : reinterpret_cast<HWND>(1); }), nullptr)
      << "the list closed";
  EXPECT_NE(WaitFor([] { return MonitorTypeAssistantRunning() ? nullptr : reinterpret_cast<HWND>(1); }), nullptr)
      << "the assistant ended and closed its handle";
  EXPECT_EQ(FindWindowA(nullptr, "Change Display Type"), nullptr);
  EXPECT_NE(WaitFor([tab] { return SendMessageA(tab, TCM_GETCURSEL, 0, 0) == 1 ? tab : nullptr; }), nullptr)
      << "back on the page the user was on";
  PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
  EXPECT_EQ(host::WaitForProgram(process, 20000), 0u);
}

TEST_F(AssistantTest, GivesUpWhenTheSettingsPageNeverShows) {
  // A sheet without a Settings page: the assistant stops looking after its bound instead of spinning forever.
  HWND lone = CreateWindowExA(0, "Static", "lone", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  StartMonitorTypeAssistant(lone);
  EXPECT_NE(WaitFor([] { return MonitorTypeAssistantRunning() ? nullptr : reinterpret_cast<HWND>(1); }, 30),
            nullptr);
  DestroyWindow(lone);
}

}  // namespace
