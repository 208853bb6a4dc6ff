// The window list, the system menu items and the options dialog.
#include <host/gdi.h>
#include <host/ovxctrl.h>
#include <host/registry.h>
#include <host/station.h>
#include <host/user.h>

#include <algorithm>
#include <string>

#include "navigator_fixture.h"

namespace navtest {
namespace {

constexpr char kOptionsTitle[] = "Panovue Options";

class MenusTest : public NavigatorTest {
 protected:
  // A window of this thread (served while the test waits).
  static HWND Target(const char* title, int x, int y, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "Target";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "Target", title, style, x, y, 200, 120, nullptr, nullptr, nullptr, nullptr);
  }
  std::vector<host::user::TrackedMenu> ListMenus() const {
    std::vector<host::user::TrackedMenu> lists;
    for (const auto& menu : host::user::TrackedMenus())
      if (menu.owner == window_) lists.push_back(menu);
    return lists;
  }
  static std::vector<std::string> Texts(const host::user::TrackedMenu& menu) {
    std::vector<std::string> texts;
    for (const auto& item : menu.items) texts.push_back(item.text);
    return texts;
  }
  static std::vector<HWND> Centred() {
    std::vector<HWND> windows;
    for (const auto& call : host::ovxctrl::CallLog())
      if (call.entry == "_OVXCenterOnThisWindow@4") windows.push_back(reinterpret_cast<HWND>(call.args[0]));
    return windows;
  }

  HWND OpenOptions() {
    PostMessageA(window_, WM_SYSCOMMAND, 2002, 0);
    HWND dialog = nullptr;
    WaitFor([&] { return (dialog = FindWindowA(nullptr, kOptionsTitle)) && GetDlgItem(dialog, IDCANCEL); });
    EXPECT_NE(dialog, nullptr) << "the options dialog did not open";
    Settle();
    return dialog;
  }
  void ClickControl(HWND dialog, int id) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog, id), &r);
    host::user::Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Settle();
  }
  static bool Checked(HWND dialog, int id) { return SendMessageA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) != 0; }
  static std::string Text(HWND dialog, int id) {
    char text[16] = {};
    GetWindowTextA(GetDlgItem(dialog, id), text, sizeof text);
    return text;
  }
};

TEST_F(MenusTest, TheWindowListCentresOnTheChosenWindow) {
  UseAdapter();
  Start();
  Navigator();
  HWND target = Target("A window far down on the desktop", 1300, 1000);
  Target("", 100, 100);                                               // no title
  Target("Child-like", 100, 100, WS_POPUP | WS_VISIBLE);              // no border
  Target("Gone below", 100, 1300, WS_OVERLAPPEDWINDOW | WS_VISIBLE);  // off the desktop
  HWND longTitle = Target("A title much longer than forty characters in all", 200, 200);
  Settle();

  // The list's items are in z-order; the choice is the target's position.
  host::user::ScriptChooseMenuItem(2);
  PostMessageA(window_, WM_COMMAND, 40004, 0);
  Settle();
  const auto lists = ListMenus();
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(Texts(lists[0]),
            (std::vector<std::string>{"A title much longer than forty chara...", "A window far down on the desktop"}));
  EXPECT_EQ(lists[0].flags & TPM_RETURNCMD, static_cast<UINT>(TPM_RETURNCMD));
  EXPECT_EQ(Centred(), std::vector<HWND>{target});
  // The view is centred on the window (the desktop's bottom right keeps it from the exact middle).
  EXPECT_EQ(Display().Ox, 1600 - 1024);
  EXPECT_EQ(Display().Oy, 1200 - 768);
  EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == target; }));

  // Dismissed: nothing more happens.
  host::user::ScriptChooseMenuItem(0);
  PostMessageA(window_, WM_COMMAND, 40004, 0);
  Settle();
  EXPECT_EQ(ListMenus().size(), 2u);
  EXPECT_EQ(Centred().size(), 1u);
  DestroyWindow(longTitle);
}

TEST_F(MenusTest, TheListIsAlignedByTheSnapCorner) {
  UseAdapter();
  SetSetting("SnapTo", "Enabled");
  SetSetting("SnapCorner", "Lower-Right");
  Start();
  Navigator();
  Target("Listed", 300, 300);
  Settle();
  host::user::ScriptChooseMenuItem(0);
  PostMessageA(window_, WM_COMMAND, 40004, 0);
  Settle();
  const auto lists = ListMenus();
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].flags & (TPM_RIGHTALIGN | TPM_BOTTOMALIGN), static_cast<UINT>(TPM_RIGHTALIGN | TPM_BOTTOMALIGN));
}

TEST_F(MenusTest, SystemMenuItems) {
  UseAdapter();
  Start();
  Navigator();
  const auto items = host::user::MenuItems(GetSystemMenu(window_, FALSE));
  std::vector<UINT> ids;
  for (const auto& item : items) ids.push_back(item.id);
  const std::vector<UINT> ours{0, 2001, 2002, 40005, 40006};  // a separator first
  ASSERT_GE(ids.size(), ours.size());
  EXPECT_EQ(std::vector<UINT>(ids.end() - 5, ids.end()), ours);
  EXPECT_EQ(items[items.size() - 4].text, "&Refresh");
  EXPECT_TRUE(items[items.size() - 2].state & MF_CHECKED) << "center cursor is on";

  // Center cursor flips, shows it and is saved at once.
  PostMessageA(window_, WM_SYSCOMMAND, 40005, 0);
  Settle();
  EXPECT_FALSE(host::user::MenuItems(GetSystemMenu(window_, FALSE))[items.size() - 2].state & MF_CHECKED);
  EXPECT_EQ(Setting("Center Cursor"), std::string("0", 2));

  // Display properties start the Display control panel.
  ASSERT_TRUE(host::InstallModule("CONTROL.EXE", "C:\\WINDOWS"));
  ASSERT_TRUE(host::InstallModule("DESK.CPL", "C:\\WINDOWS\\SYSTEM"));
  PostMessageA(window_, WM_SYSCOMMAND, 40006, 0);
  HWND sheet = nullptr;
  EXPECT_TRUE(WaitFor([&] { return (sheet = FindWindowA(nullptr, "Display Properties")) != nullptr; }));
  if (sheet) PostMessageA(sheet, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// The window may go while the list is open: the choice then does nothing. The steps run on the program's
// thread: the first makes a window there and opens the list, the second closes the window in the list's loop.
TEST_F(MenusTest, AChosenWindowThatIsGoneIsNotCentred) {
  UseAdapter();
  Start();
  Navigator();
  HWND target = nullptr;
  host::user::Script("a window, then the list", [&] {
    target = Target("Soon gone", 1300, 1000);
    SendMessageA(window_, WM_COMMAND, 40004, 0);
  });
  host::user::Script("the window goes while the list is open", [&] { DestroyWindow(target); });
  host::user::ScriptChooseMenuItem(1);
  ASSERT_TRUE(WaitFor([] { return host::user::PendingScriptSteps() == 0; }));
  Settle();
  const auto lists = ListMenus();
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(Texts(lists[0]), std::vector<std::string>{"Soon gone"});
  EXPECT_EQ(lists[0].chosen, 1u);
  EXPECT_FALSE(IsWindow(target));
  EXPECT_TRUE(Centred().empty());
  EXPECT_EQ(Display().Ox, 0);
}

TEST_F(MenusTest, OptionsAreSavedOnOkAndReadBack) {
  UseAdapter();
  Start();
  Navigator();
  HWND dialog = OpenOptions();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(Checked(dialog, 1000));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1001)));
  EXPECT_EQ(Text(dialog, 1003), "x");
  EXPECT_TRUE(Checked(dialog, 1009));

  ClickControl(dialog, 1000);  // snap on
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1001)));
  ClickControl(dialog, 1001);  // flow snap on
  ClickControl(dialog, 1006);  // lower right
  EXPECT_EQ(Text(dialog, 1006), "x");
  EXPECT_EQ(Text(dialog, 1003), "");
  ClickControl(dialog, IDOK);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
  Settle();
  EXPECT_EQ(Setting("SnapTo"), "Enabled");
  EXPECT_EQ(Setting("FlowSnap"), "Enabled");
  EXPECT_EQ(Setting("ShowItem"), "Desktop & Toolbar");
  EXPECT_EQ(Setting("SnapCorner"), "Lower-Right");
  // Snapping came on: the window went to its corner and follows pans.
  RECT r = WindowRect();
  POINT corner = navgeom::CornerPosition(Display(), 3, r.right - r.left, r.bottom - r.top);
  EXPECT_EQ(r.left, corner.x);
  EXPECT_EQ(r.top, corner.y);
  EXPECT_EQ(host::ovxctrl::PanRegistrations().size(), 1u);
  // The toolbar the dialog uncovered is painted where the window went.
  RECT bar;
  GetWindowRect(Toolbar(), &bar);
  EXPECT_EQ(host::gdi::ScreenPixel(bar.right - 5, (bar.top + bar.bottom) / 2), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(Close(), 0u);

  // The next start reads them back.
  Start();
  Navigator();
  dialog = OpenOptions();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(Checked(dialog, 1000));
  EXPECT_TRUE(Checked(dialog, 1001));
  EXPECT_EQ(Text(dialog, 1006), "x");
  // Only the toolbar from now on; Cancel first changes nothing.
  ClickControl(dialog, 1008);
  ClickControl(dialog, IDCANCEL);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
  EXPECT_EQ(Setting("ShowItem"), "Desktop & Toolbar");
  dialog = OpenOptions();
  ASSERT_NE(dialog, nullptr);
  ClickControl(dialog, 1008);
  ClickControl(dialog, IDOK);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
  Settle();
  EXPECT_EQ(Setting("ShowItem"), "Toolbar");
  r = WindowRect();
  EXPECT_EQ(r.right - r.left, 80 + 34 + 2) << "the toolbar's fixed size";
  const auto refresh = host::user::MenuItems(GetSystemMenu(window_, FALSE));
  EXPECT_TRUE(refresh[refresh.size() - 4].state & MF_GRAYED) << "no miniature to refresh";
}

// Flow snap stored without snapping is not what the dialog would save: its box shows it off.
TEST_F(MenusTest, TheFlowSnapBoxShowsWhatWillBeSaved) {
  UseAdapter();
  SetSetting("SnapTo", "Disabled");
  SetSetting("FlowSnap", "Enabled");
  Start();
  Navigator();
  HWND dialog = OpenOptions();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(Checked(dialog, 1001));
  ClickControl(dialog, IDOK);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
  EXPECT_EQ(Setting("FlowSnap"), "Disabled");
  EXPECT_TRUE(host::ovxctrl::PanRegistrations().empty());
}

// Options that cannot be saved: string 111 in a box owned by the dialog; the dialog still ends.
TEST_F(MenusTest, AFailedSaveIsReported) {
  UseAdapter();
  Start();
  Navigator();
  host::registry::InjectFault(host::registry::Op::Create, "HKLM\\SOFTWARE\\Orvane\\Panovue", ERROR_ACCESS_DENIED);
  host::user::ClearRecords();
  HWND dialog = OpenOptions();
  ASSERT_NE(dialog, nullptr);
  ClickControl(dialog, 1000);
  ClickControl(dialog, IDOK);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
  const auto boxes = host::user::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "The options could not be saved.");
  EXPECT_EQ(boxes[0].caption, "OVX Panovue");
  EXPECT_EQ(boxes[0].owner, dialog);
  EXPECT_TRUE(boxes[0].type & MB_ICONEXCLAMATION);
  host::registry::ClearFaults();
}

// Keys of table 118 and the toolbar's tooltips.
TEST_F(MenusTest, KeysAndTooltips) {
  UseAdapter();
  Start();
  Navigator();
  SetForegroundWindow(window_);
  Settle();
  host::user::PressKey(VK_CONTROL);
  host::user::TypeKey('I');
  host::user::ReleaseKey(VK_CONTROL);
  Settle();
  EXPECT_EQ(Display().z, 2) << "Ctrl+I zooms in";
  host::user::TypeKey(VK_SUBTRACT);
  Settle();
  EXPECT_EQ(Display().z, 1) << "the minus key zooms out";

  const char* const tips[] = {"Zoom in", "Zoom out", "Lock the view", "Go to a window"};
  for (int i = 0; i < 4; ++i) {
    TOOLTIPTEXTA tip{};
    tip.hdr.hwndFrom = Toolbar();
    tip.hdr.idFrom = 40001 + i;
    tip.hdr.code = TTN_NEEDTEXTA;
    SendMessageA(window_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip));
    ASSERT_NE(tip.lpszText, nullptr);
    EXPECT_STREQ(tip.lpszText, tips[i]);
  }
}

}  // namespace
}  // namespace navtest
