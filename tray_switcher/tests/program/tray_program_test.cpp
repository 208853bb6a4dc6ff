// ovxTShift run as a person runs it, on the real clock: one instance, a window that is never shown, the tray
// icon with its tooltip, the menu's items and checks, the navigator started from it or found running, and the
// refusals at start-up.
#include <host/adapter.h>
#include <host/ovxctrl.h>
#include <host/shell.h>
#include <host/station.h>
#include <host/user.h>
#include <host_testing/station_fixture.h>
#include <windows.h>

#include "driver_escape.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr char kFolder[] = "C:\\Program Files\\Orvane OVX Deskforge\\TSHIFT";
// The command is quoted because the path contains spaces; the menu tests below show that
// QuoteCommand adds the quotes only when a space is present.
constexpr char kCommand[] = "\"C:\\Program Files\\Orvane OVX Deskforge\\TSHIFT\\ovxTShift.EXE\"";
constexpr char kNavigatorFolder[] = "C:\\Program Files\\Orvane OVX Deskforge\\PVUE";
// Every HKLM value the program reads here goes under this key: the OVXINFpath value and one subkey
// per scheme under "Schemes".
constexpr char kDeskforge[] = "SOFTWARE\\Orvane\\Deskforge";
// The id that Icon(), OpenMenu() and the single-instance count use to pick the switcher's icon out
// of all the tray icons.
constexpr UINT kIconId = 101;

// Creates the HKLM key if it is missing and writes a REG_SZ value that includes its NUL (length +
// 1). A failed create returns only from this helper, so the calling SetUp carries on.
void SetText(const std::string& path, const char* name, const char* text) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), lstrlenA(text) + 1);
  RegCloseKey(key);
}

// Writes only the four values a scheme needs. Lock, usage and the other optional values are left
// absent, so the parser's defaults apply.
void AddScheme(const char* name, const char* display, const char* desktop, const char* bpp, const char* font) {
  const std::string key = std::string(kDeskforge) + "\\Schemes\\" + name;
  SetText(key, "Display Resolution", display);
  SetText(key, "Desktop Resolution", desktop);
  SetText(key, "Bits per Pixel", bpp);
  SetText(key, "Font Size", font);
}

class TrayProgramTest : public host::testing::StationTest {
 protected:
  void SetUp() override {
    // The real clock is chosen before the station is set up, because WaitFor measures its
    // deadlines with steady_clock and actual sleeps.
    config_.realClock = true;
    StationTest::SetUp();
    // The folders are created parent first because CreateDirectoryA makes one level at a time. Its
    // result is ignored, so a folder that already exists does no harm.
    for (const char* folder : {"C:\\Program Files", "C:\\Program Files\\Orvane OVX Deskforge", kFolder, kNavigatorFolder})
      CreateDirectoryA(folder, nullptr);
    ASSERT_TRUE(host::InstallModule("ovxTShift.EXE", kFolder));
    ASSERT_TRUE(host::InstallModule("m_tshift.dll", kFolder));
    // The navigator's path is derived by replacing this Mon folder with its sibling PVUE, which is
    // why the navigator test installs into kNavigatorFolder.
    SetText(kDeskforge, "OVXINFpath", "C:\\Program Files\\Orvane OVX Deskforge\\Mon");
    // There are four schemes, but the menu test expects only the first three, because the driver
    // refuses the 32 bpp one. The adapter's initial mode matches "1024 x 768", so that scheme is
    // the one in force.
    AddScheme("800 x 600", "800,600", "800,600", "8", "96");
    AddScheme("1024 x 768", "1024,768", "1024,768", "8", "96");
    AddScheme("1024 x 768, large fonts", "1024,768", "1024,768", "8", "120");
    AddScheme("1280 x 1024 in 4 MB at 32 bpp", "1280,1024", "1280,1024", "32", "96");  // the driver refuses it
  }
  void TearDown() override {
    // Exit() sets process_ back to 0. A test that already exited, or that never started the
    // program, is therefore not exited a second time.
    if (process_) Exit();
    StationTest::TearDown();
  }

  // Messages are pumped before each check, so replies and posted messages reach the windows. The
  // condition is tested before the deadline, so a condition that is already true returns at once.
  // Checks repeat every 5 ms, and the deadline defaults to 5 s.
  bool WaitFor(const std::function<bool()>& done, DWORD ms = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      host::user::PumpMessages();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  DWORD WaitForExit(DWORD process) {
    DWORD code = STILL_ACTIVE;
    // Polls with a zero timeout. If the program is still running after 10 s, STILL_ACTIVE is
    // returned, and the caller's comparison with the expected exit code then fails.
    WaitFor([&] { return (code = host::WaitForProgram(process, 0)) != STILL_ACTIVE; }, 10000);
    return code;
  }

  // Starts the switcher and waits for its icon.
  void Start() {
    process_ = host::StartProgram(kCommand);
    ASSERT_NE(process_, 0u);
    // The icon is waited for first: once it exists, the hidden window can be looked up by its
    // class and title.
    ASSERT_TRUE(WaitFor([&] { return Icon() != nullptr; })) << "no tray icon";
    window_ = FindWindowA("QResClass", "OVX TrayShift");
    ASSERT_NE(window_, nullptr);
    // Lets start-up finish handling its messages before the test posts or sends anything to the
    // window.
    host::user::WaitUntilIdle(window_, 5000);
  }
  void Exit() {
    // 40003 is the id of the "E&xit" menu item (see the menu test), so this acts as if that item
    // were chosen. A clean exit must return 0.
    PostMessageA(window_, WM_COMMAND, 40003, 0);
    EXPECT_EQ(WaitForExit(process_), 0u);
    process_ = 0;
  }
  const host::shell::TrayIcon* Icon() {
    // The list is kept in icons_, so the returned pointer points into it and stays valid only
    // until the next call to Icon().
    icons_ = host::shell::TrayIcons();
    for (const auto& icon : icons_)
      if (icon.id == kIconId) return &icon;
    return nullptr;
  }

  // Opens the menu with a click and closes it choosing `choice` (0: nothing); the items it showed.
  std::vector<host::user::MenuItemRecord> OpenMenu(UINT choice = 0) {
    // The count taken before the click lets the wait below know when this menu, and not an earlier
    // one, has been recorded.
    const size_t before = host::user::TrackedMenus().size();
    EXPECT_TRUE(host::shell::ClickTrayIcon(window_, kIconId, host::user::Button::Right));
    EXPECT_TRUE(WaitFor([] {
      // "#32768" is the class of a popup menu window. The choice is scripted only once the menu is
      // visible and tracking.
      HWND shown = FindWindowA("#32768", nullptr);
      return shown && IsWindowVisible(shown);
    }));
    host::user::ScriptChooseMenuItem(choice);
    // Wakes the menu loop so that it reads the script entry just set.
    PostMessageA(window_, WM_NULL, 0, 0);  // a menu waiting for input looks at the script when woken
    EXPECT_TRUE(WaitFor([&] { return host::user::TrackedMenus().size() > before; }));
    host::user::WaitUntilIdle(window_, 5000);
    const auto menus = host::user::TrackedMenus();
    // Returns the items of the most recently recorded menu, or an empty list if none was recorded.
    return menus.empty() ? std::vector<host::user::MenuItemRecord>{} : menus.back().items;
  }

  DWORD process_ = 0;
  HWND window_ = nullptr;
  std::vector<host::shell::TrayIcon> icons_;
};

TEST_F(TrayProgramTest, IconNamesTheSchemeInForceAndTheWindowStaysHidden) {
  Start();
  EXPECT_EQ(Icon()->tip, "OVX TrayShift - 1024 x 768");
  EXPECT_NE(Icon()->icon, nullptr);
  EXPECT_EQ(Icon()->callbackMessage, 1125u);
  EXPECT_FALSE(IsWindowVisible(window_));
  // A mode change that leaves no scheme in force: the tooltip says so.
  host::adapter::Config c = host::adapter::CurrentConfig();
  c.bitsPerPixel = 16;
  ASSERT_TRUE(host::adapter::Configure(c));
  // SendMessageA is synchronous: the tooltip has been updated by the time it returns, so Icon()
  // can be read straight away. The wParam and lParam values mirror the new depth and size.
  SendMessageA(window_, WM_DISPLAYCHANGE, 16, MAKELPARAM(1024, 768));
  EXPECT_EQ(Icon()->tip, "OVX TrayShift - no scheme in force");
  EXPECT_FALSE(IsWindowVisible(window_));
}

// The switcher registers for the feature library's change notification; a utility that changed the mode through
// the driver tells the library, the notification reaches the switcher, and its tooltip names the new state.
TEST_F(TrayProgramTest, TooltipFollowsTheChangeNotification) {
  Start();
  const auto registered = host::ovxctrl::ChangeRegistrations();
  EXPECT_NE(std::find(registered.begin(), registered.end(), host::ovxctrl::Registration{window_, 1126}),
            registered.end());
  // 800 x 600 shown on the 1024 x 768 desktop: no scheme has that.
  ASSERT_TRUE(driver::SetDisplayResolution(800, 600));
  // Clears earlier notifications so that the check below sees only those caused by this call.
  host::ovxctrl::ClearPostedNotifications();
  HMODULE library = LoadLibraryA("OVXCTRL.DLL");
  ASSERT_NE(library, nullptr);
  // The decorated stdcall name of a NotifyChange function that takes no arguments.
  auto notifyChange = reinterpret_cast<void(WINAPI*)()>(GetProcAddress(library, "_NotifyChange@0"));
  ASSERT_NE(notifyChange, nullptr);
  notifyChange();
  FreeLibrary(library);
  bool reached = false;
  // Succeeds if any posted notification went to the switcher's window with its registered message,
  // was not a pan notification, and was accepted.
  for (const auto& posted : host::ovxctrl::PostedNotifications())
    reached |= posted.window == window_ && posted.message == 1126 && !posted.pan && posted.accepted;
  EXPECT_TRUE(reached);
  // The notification is posted, so the window must finish handling it before the tooltip is read.
  host::user::WaitUntilIdle(window_, 5000);
  EXPECT_EQ(Icon()->tip, "OVX TrayShift - no scheme in force");
  // Unregistered when it ends.
  Exit();
  // window_ no longer refers to a live window after Exit; here it is used only as the value to
  // look for in the registrations.
  const auto left = host::ovxctrl::ChangeRegistrations();
  EXPECT_EQ(std::find(left.begin(), left.end(), host::ovxctrl::Registration{window_, 1126}), left.end());
}

// "Display Properties..." opens the Display control panel as "control.exe desk.cpl".
TEST_F(TrayProgramTest, DisplayPropertiesOpensTheControlPanel) {
  // The Display control panel only opens if both modules are present in the station before the
  // menu item is chosen.
  ASSERT_TRUE(host::InstallModule("CONTROL.EXE", "C:\\WINDOWS"));
  ASSERT_TRUE(host::InstallModule("DESK.CPL", "C:\\WINDOWS\\SYSTEM"));
  Start();
  // 40001 is the "&Display Properties..." item.
  OpenMenu(40001);
  HWND sheet = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (sheet = FindWindowA(nullptr, "Display Properties")) != nullptr; }, 10000));
  host::user::WaitUntilIdle(sheet, 5000);
  // The property sheet is closed so that it does not outlive the test.
  PostMessageA(sheet, WM_CLOSE, 0, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(sheet); }, 10000));
}

TEST_F(TrayProgramTest, MenuListsTheSchemesTheDriverTakesWithTheOneInForceChecked) {
  Start();
  const auto items = OpenMenu();
  // Scheme items are numbered from 41000 in list order. The refused 32 bpp scheme has no item, so
  // nothing follows 41002. The separator's id is 0 and its text is not compared.
  struct Expected {
    UINT id;
    const char* text;
    UINT state;
  } expected[] = {
      {41000, "800 x 600", 0},
      {41001, "1024 x 768", MF_CHECKED},
      {41002, "1024 x 768, large fonts", 0},
      {0, "", MF_SEPARATOR},
      {40001, "&Display Properties...", 0},
      {40004, "&Panovue Navigator", MF_GRAYED | MF_DISABLED},  // not installed
      {40003, "E&xit", 0},
  };
  ASSERT_EQ(items.size(), std::size(expected));
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].id, expected[i].id);
    if (!(expected[i].state & MF_SEPARATOR)) {
      EXPECT_EQ(items[i].text, expected[i].text);
    }
    // Only these four flags are compared, so any other state bits a menu item carries do not
    // affect the result.
    EXPECT_EQ(items[i].state & (MF_CHECKED | MF_GRAYED | MF_DISABLED | MF_SEPARATOR), expected[i].state);
  }
  EXPECT_FALSE(IsWindowVisible(window_));
}

TEST_F(TrayProgramTest, NavigatorStartedFromItsFolderAndFoundWhenRunning) {
  ASSERT_TRUE(host::InstallModule("ovxPVue.EXE", kNavigatorFolder));
  ASSERT_TRUE(host::InstallModule("m_pvue.dll", kNavigatorFolder));
  Start();
  // The navigator item is chosen on the first opening, and the items shown on that same opening
  // are checked.
  const auto items = OpenMenu(40004);
  ASSERT_GE(items.size(), 2u);
  // The navigator item is second to last, just before Exit.
  EXPECT_EQ(items[items.size() - 2].state & MF_GRAYED, 0u) << "the navigator item is enabled once installed";
  HWND navigator = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (navigator = FindWindowA("PanovueClass", "OVX Panovue")) != nullptr; }));
  // A second choice brings the running one forward: still one navigator.
  OpenMenu(40004);
  // This wait's result is not asserted; the single-window check below is what the test relies on.
  WaitFor([&] { return GetForegroundWindow() == navigator; });
  // Searches for another top-level window of the navigator's class after the first one. Null means
  // that choosing the item again did not start a second navigator.
  EXPECT_EQ(FindWindowExA(nullptr, navigator, "PanovueClass", nullptr), nullptr);
  PostMessageA(navigator, WM_CLOSE, 0, 0);
  WaitFor([&] { return !IsWindow(navigator); });
}

TEST_F(TrayProgramTest, ASecondStartLeavesQuietly) {
  Start();
  // Clears the records so that the message-box check covers only the second instance.
  host::user::ClearRecords();
  const DWORD second = host::StartProgram(kCommand);
  ASSERT_NE(second, 0u);
  EXPECT_EQ(WaitForExit(second), 0u);
  EXPECT_TRUE(host::user::MessageBoxes().empty());
  int icons = 0;
  // Exactly one icon with the switcher's id means the second instance left without adding its own.
  for (const auto& icon : host::shell::TrayIcons()) icons += icon.id == kIconId;
  EXPECT_EQ(icons, 1);
}

TEST_F(TrayProgramTest, ExitRemovesTheIcon) {
  Start();
  Exit();
  // Icon() reads the tray again, so this checks the state after the program has ended.
  EXPECT_EQ(Icon(), nullptr);
}

TEST_F(TrayProgramTest, RefusalsAtStartUp) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    DWORD exitCode;
    const char* text;  // null: no message
  } cases[] = {
      {"no driver escape",
       [] {
         host::adapter::Faults f;
         f.noEscape = true;
         host::adapter::SetFaults(f);
       },
       static_cast<DWORD>(-1), nullptr},
      {"an old driver",
       [] {
         host::adapter::Faults f;
         f.version = 0x30007;
         host::adapter::SetFaults(f);
       },
       0x80004005u, nullptr},
      {"no feature library", [] { host::ovxctrl::RefuseAttach(true); }, static_cast<DWORD>(-1),
       "OVX TrayShift needs the feature control library OVXCTRL.DLL, which could not be loaded."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The station's faults and attach refusal carry over from one case to the next, so each case
    // resets them before arranging its own.
    host::adapter::ClearFaults();
    host::ovxctrl::RefuseAttach(false);
    host::user::ClearRecords();
    c.arrange();
    // process_ stays 0 throughout, so TearDown will not try to exit these refused starts.
    const DWORD process = host::StartProgram(kCommand);
    ASSERT_NE(process, 0u);
    EXPECT_EQ(WaitForExit(process), c.exitCode);
    std::vector<std::string> texts;
    for (const auto& box : host::user::MessageBoxes()) texts.push_back(box.text);
    if (c.text) {
      EXPECT_EQ(texts, std::vector<std::string>{c.text});
    } else {
      EXPECT_TRUE(texts.empty());
    }
    // A refused start must leave no icon behind.
    EXPECT_EQ(Icon(), nullptr);
  }
  // Restores normal start-up for TearDown and any later test.
  host::ovxctrl::RefuseAttach(false);
  host::adapter::ClearFaults();
}

}  // namespace
