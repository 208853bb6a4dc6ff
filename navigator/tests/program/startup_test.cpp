// Start-up and shutdown: the refusals with their texts, one navigator at a time, and the settings written at
// exit (and only after a window that was made).
#include <host/ovxctrl.h>
#include <host/station.h>
#include <host/user.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "navigator_fixture.h"

namespace navtest {
namespace {

class StartupTest : public NavigatorTest {
 public:
  host::testing::TempFolder modules_;  // a module folder without the resource module
  using NavigatorTest::config_;
  using NavigatorTest::Reboot;
};

struct Refusal {
  const char* what;
  std::function<void(StartupTest&)> arrange;
  const char* text;  // the box's text; null: no box
  const char* caption;
  bool windowCreation;  // the refusal comes while the window is made
};

const Refusal kRefusals[] = {
    {"no resource module",
     [](StartupTest& t) {
       // Nor in the build's module folder, where the loader looks last.
       const char* built = std::getenv("OVX_MODULE_DIR");
       ASSERT_NE(built, nullptr);
       std::filesystem::create_symlink(std::string(built) + "/ovxPVue.EXE", t.modules_.path() + "/ovxPVue.EXE");
       t.config_.moduleDir = t.modules_.path();
       t.Reboot();
       ASSERT_TRUE(host::InstallModule("ovxPVue.EXE", kFolder));
       ASSERT_TRUE(DeleteFileA("C:\\Program Files\\Orvane OVX Deskforge\\PVUE\\m_pvue.dll"));
     },
     "Unable to load m_pvue.dll -- OVX Panovue Viewer will close", "OVX Panovue Viewer Error", false},
    {"no driver escape",
     [](StartupTest&) {
       host::adapter::Faults f;
       f.noEscape = true;
       host::adapter::SetFaults(f);
     },
     nullptr, nullptr, false},
    {"an old driver",
     [](StartupTest&) {
       host::adapter::Faults f;
       f.version = 0x30007;
       host::adapter::SetFaults(f);
     },
     nullptr, nullptr, false},
    {"no feature library", [](StartupTest&) { host::ovxctrl::RefuseAttach(true); },
     "OVX Panovue needs the feature control library OVXCTRL.DLL, which could not be loaded.", "OVX Panovue", true},
    {"an entry point missing", [](StartupTest&) { host::ovxctrl::HideEntryPoint("_OVXDisablePanNotify@8"); },
     "The feature control library OVXCTRL.DLL is too old for OVX Panovue.", "OVX Panovue", true},
};

TEST_F(StartupTest, RefusalsEndTheProgramWithTheirTexts) {
  for (const Refusal& refusal : kRefusals) {
    SCOPED_TRACE(refusal.what);
    config_.moduleDir.clear();
    Reboot();
    ASSERT_TRUE(host::InstallModule("m_pvue.dll", kFolder));
    host::user::ClearRecords();
    refusal.arrange(*this);
    host::ovxctrl::ClearCallLog();
    const DWORD process = Start();
    EXPECT_EQ(WaitForExit(process), kExitFailed);
    process_ = 0;
    std::vector<std::string> texts;
    for (const auto& box : host::user::MessageBoxes()) {
      texts.push_back(box.text);
      if (refusal.caption) EXPECT_EQ(box.caption, refusal.caption);
      EXPECT_TRUE(box.type & MB_ICONEXCLAMATION);
    }
    if (refusal.text) {
      // A failed creation is reported by the library's text, then by the window's.
      std::vector<std::string> expected{refusal.text};
      if (refusal.windowCreation) expected.push_back("OVX Panovue could not create its window.");
      EXPECT_EQ(texts, expected);
    } else {
      EXPECT_TRUE(texts.empty());
    }
    EXPECT_EQ(FindWindowA(kClass, nullptr), nullptr);
    // Nothing was registered, so nothing is unregistered, and no settings are written.
    for (const auto& call : host::ovxctrl::CallLog()) {
      EXPECT_NE(call.entry, "_OVXDisableNotifyChange@8");
      EXPECT_NE(call.entry, "_OVXDisablePanNotify@8");
    }
    EXPECT_EQ(Setting("SnapCorner"), "<none>");
    EXPECT_EQ(Setting("Window Ratio"), "<none>");
  }
}

TEST_F(StartupTest, ASecondStartBringsTheFirstForward) {
  UseAdapter();
  Start();
  HWND first = Navigator();
  const DWORD firstProcess = process_;
  // Something else in front first.
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "Other";
  ASSERT_TRUE(RegisterClassA(&wc));
  HWND other = CreateWindowExA(0, "Other", "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 700, 500, 200, 100, nullptr,
                               nullptr, nullptr, nullptr);
  SetForegroundWindow(other);
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == other; }));

  const DWORD second = host::StartProgram(kCommand);
  ASSERT_NE(second, 0u);
  EXPECT_EQ(WaitForExit(second), 0u);
  EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == first; }));
  EXPECT_EQ(FindWindowExA(nullptr, first, kClass, nullptr), nullptr) << "one navigator window";
  process_ = firstProcess;
  DestroyWindow(other);
}

TEST_F(StartupTest, TheWindowStateIsSavedAtExit) {
  UseAdapter();
  Start();
  Navigator();
  EXPECT_EQ(Close(), 0u);
  // The initial size made the ratio 170/1024; the corner is the default.
  EXPECT_EQ(Setting("Window Ratio"), "0.166016");
  EXPECT_EQ(Setting("SnapCorner"), "Upper-Left");
  // Registrations were dropped at the end.
  EXPECT_TRUE(host::ovxctrl::ChangeRegistrations().empty());
  EXPECT_TRUE(host::ovxctrl::PanRegistrations().empty());
}

TEST_F(StartupTest, TheWindowIsMadeAsTheOthersFindIt) {
  UseAdapter();
  Start();
  HWND window = Navigator();
  EXPECT_EQ(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_PALETTEWINDOW, WS_EX_PALETTEWINDOW);
  const LONG style = GetWindowLongA(window, GWL_STYLE);
  EXPECT_EQ(style & (WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME),
            WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
  // Worked initial size, centred in the visible part.
  const RECT r = WindowRect();
  EXPECT_EQ(r.right - r.left, 178);
  EXPECT_EQ(r.bottom - r.top, 185);
  EXPECT_EQ(r.left, (1024 - 178) / 2);
  EXPECT_EQ(r.top, (768 - 185) / 2);
  const auto change = host::ovxctrl::ChangeRegistrations();
  ASSERT_EQ(change.size(), 1u);
  EXPECT_EQ(change[0], (host::ovxctrl::Registration{window, 1125}));
  EXPECT_TRUE(host::ovxctrl::PanRegistrations().empty()) << "snapping is off";
}

}  // namespace
}  // namespace navtest

namespace navtest {
namespace {

INT_PTR CALLBACK QuietDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Every item the navigator asks m_pvue.dll for by number is there.
TEST_F(StartupTest, TheResourceModuleHoldsEveryItem) {
  HMODULE module = LoadLibraryA("C:\\Program Files\\Orvane OVX Deskforge\\PVUE\\m_pvue.dll");
  ASSERT_NE(module, nullptr);
  for (UINT id : {102, 103, 104, 105, 106, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117}) {
    char text[1024] = {};
    EXPECT_GT(LoadStringA(module, id, text, sizeof text), 0) << "string " << id;
  }
  char title[128] = {};
  LoadStringA(module, 109, title, sizeof title);
  EXPECT_STREQ(title, kTitle) << "the tray switcher finds the window by this title";
  EXPECT_NE(LoadAcceleratorsA(module, MAKEINTRESOURCEA(118)), nullptr);
  HWND dialog = CreateDialogParamA(module, MAKEINTRESOURCEA(101), nullptr, QuietDialog, 0);
  ASSERT_NE(dialog, nullptr);
  for (int id : {1000, 1001, 1003, 1004, 1005, 1006, 1007, 1008, 1009, IDOK, IDCANCEL})
    EXPECT_NE(GetDlgItem(dialog, id), nullptr) << "control " << id;
  DestroyWindow(dialog);
  FreeLibrary(module);
}

}  // namespace
}  // namespace navtest
