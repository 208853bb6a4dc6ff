// Menus, TrackPopupMenu in both forms, the system menu, message boxes and
// their scripted answers, and the rest of USER (colours, parameters, help,
// exit requests, display changes).
#include "user_test_support.h"

#include <host/station.h>

#include "user/desktop.h"

namespace host::user::testing {
namespace {

using Menus = UserTest;
using Boxes = UserTest;
using Rest = UserTest;
using Lines = std::vector<std::string>;

// Builds a popup with four items at positions 0 to 3: Open (101), a separator, grayed Save (102),
// and the Zoom popup whose only item is the checked Zoom 2x (201). When sub is given it receives
// the nested popup's handle, so tests can compare it with what GetSubMenu returns or check that it
// is destroyed.
HMENU SampleMenu(HMENU* sub = nullptr) {
  HMENU popup = CreatePopupMenu();
  AppendMenuA(popup, MF_STRING, 101, "&Open");
  AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(popup, MF_STRING | MF_GRAYED, 102, "&Save");
  HMENU nested = CreatePopupMenu();
  AppendMenuA(nested, MF_STRING | MF_CHECKED, 201, "Zoom &2x");
  AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(nested), "&Zoom");
  if (sub) *sub = nested;
  return popup;
}

TEST_F(Menus, ItemsStatesAndLookups) {
  HMENU nested;
  HMENU menu = SampleMenu(&nested);
  EXPECT_EQ(GetMenuItemCount(menu), 4);
  EXPECT_EQ(GetMenuItemID(menu, 0), 101u);
  // Position 3 holds the Zoom popup, and position 9 lies past the four items; both give the
  // all-ones value instead of an id.
  EXPECT_EQ(GetMenuItemID(menu, 3), 0xFFFFFFFFu);  // a popup has no id
  EXPECT_EQ(GetMenuItemID(menu, 9), 0xFFFFFFFFu);
  EXPECT_EQ(GetSubMenu(menu, 3), nested);
  EXPECT_EQ(GetSubMenu(menu, 0), nullptr);
  char text[16];
  // The count 8 is the length of "Zoom &2x" with its ampersand kept. The item is found by command
  // in the nested popup, not in the top level.
  EXPECT_EQ(GetMenuStringA(menu, 201, text, sizeof text, MF_BYCOMMAND), 8);  // found in the nested popup
  EXPECT_STREQ(text, "Zoom &2x");
  struct Case {
    const char* what;
    UINT got, expected;
  };
  // The calls run while the array is built, in order, so each one sees the changes made by the
  // ones before it. The "state" case reads back MF_DISABLED from "disable by position", and the
  // second CheckMenuItem call returns the unchecked state set by the first. Position 4 is one past
  // the last item. The "unknown command" call has no MF_BYPOSITION, so 999 is looked up as a
  // command. A popup's state carries its item count in the second byte, so the one-item Zoom popup
  // gives (1 << 8) | MF_POPUP.
  const Case cases[] = {
      {"enable a grayed item returns its old state", EnableMenuItem(menu, 102, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED},
      {"disable by position", EnableMenuItem(menu, 0, MF_BYPOSITION | MF_DISABLED), MF_ENABLED},
      {"past the last item", EnableMenuItem(menu, 4, MF_BYPOSITION | MF_GRAYED), 0xFFFFFFFF},
      {"unknown command", EnableMenuItem(menu, 999, MF_GRAYED), 0xFFFFFFFF},
      {"uncheck returns MF_CHECKED", CheckMenuItem(menu, 201, MF_UNCHECKED), MF_CHECKED},
      {"check returns unchecked", CheckMenuItem(menu, 201, MF_CHECKED), MF_UNCHECKED},
      {"state", GetMenuState(menu, 0, MF_BYPOSITION), MF_DISABLED},
      {"popup state counts its items", GetMenuState(menu, 3, MF_BYPOSITION), (1u << 8) | MF_POPUP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got, c.expected);
  }
  // Inserting by command 101 puts New in front of Open, so New takes position 0.
  EXPECT_TRUE(InsertMenuA(menu, 101, MF_BYCOMMAND | MF_STRING, 100, "&New"));
  EXPECT_EQ(GetMenuItemID(menu, 0), 100u);
  // Position 0xFFFFFFFF appends. With New added there are five items, so Exit lands at position 5.
  EXPECT_TRUE(InsertMenuA(menu, 0xFFFFFFFF, MF_BYPOSITION | MF_STRING, 109, "E&xit"));
  EXPECT_EQ(GetMenuItemID(menu, 5), 109u);
  // After the two inserts, position 3 is grayed Save (New, Open, separator, Save, Zoom, Exit), so
  // the count drops from 6 to 5.
  EXPECT_TRUE(DeleteMenu(menu, 3, MF_BYPOSITION));
  EXPECT_EQ(GetMenuItemCount(menu), 5);
  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_FALSE(IsMenu(menu));
  EXPECT_FALSE(IsMenu(nested));  // popups go with their menu
  // A destroyed handle counts as no menu, and the count for it is -1.
  EXPECT_EQ(GetMenuItemCount(menu), -1);
}

TEST_F(Menus, TrackPopupMenuReturnsOrPostsTheScriptedChoice) {
  HWND owner = Make("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HMENU menu = SampleMenu();
  PumpMessages();
  ClearLog();
  ScriptChooseMenuItem(101);
  // With TPM_RETURNCMD the scripted id is the return value, and the owner sees only the four
  // menu-loop messages.
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, 50, 60, 0, owner, nullptr), 101);
  EXPECT_EQ(Log(), (Lines{"owner WM_ENTERMENULOOP", "owner WM_INITMENU", "owner WM_INITMENUPOPUP",
                          "owner WM_EXITMENULOOP"}));
  ClearLog();
  ScriptChooseMenuItem(201);
  // Without TPM_RETURNCMD the call returns nonzero, and the choice arrives as a WM_COMMAND posted
  // to the owner. It shows up only after PumpMessages, as the last logged entry, with the nested
  // item's id in the low word.
  EXPECT_TRUE(TrackPopupMenu(menu, TPM_LEFTALIGN, 50, 60, 0, owner, nullptr));
  PumpMessages();
  auto entries = Recorder::Get().Entries();
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back().msg, (UINT)WM_COMMAND);
  EXPECT_EQ(LOWORD(entries.back().wParam), 201);
  // No script: nothing is chosen; a grayed item cannot be.
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0);
  std::vector<std::string> stuck;
  // The handler collects each stuck-loop report instead of letting it fail the test, so the text
  // can be compared below.
  SetStuckLoopHandler([&](const std::string& loop) { stuck.push_back(loop); });
  ScriptChooseMenuItem(102);
  // Scripting the grayed 102 makes the call return 0 and raises one stuck-loop report that names
  // the item.
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0);
  EXPECT_EQ(stuck, (Lines{"TrackPopupMenu: item 102 cannot be chosen"}));
  EXPECT_EQ(StuckLoops(), stuck);
  // Every call above is recorded, four in all: 101, 201, the unscripted one and 102. Each record
  // keeps the position, the flags and a tree of items with their states.
  auto tracked = TrackedMenus();
  ASSERT_EQ(tracked.size(), 4u);
  EXPECT_EQ(tracked[0].chosen, 101u);
  EXPECT_EQ(tracked[0].x, 50);
  EXPECT_EQ(tracked[0].flags, (UINT)(TPM_RETURNCMD | TPM_RIGHTBUTTON));
  ASSERT_EQ(tracked[0].items.size(), 4u);
  EXPECT_EQ(tracked[0].items[2].state, (UINT)MF_GRAYED);
  EXPECT_EQ(tracked[0].items[3].items[0].text, "Zoom &2x");
  ClearRecords();  // the stuck loop was the point
}

TEST_F(Menus, InitMenuPopupMayChangeStatesBeforeTheChoice) {
  HWND owner = Make("owner", WS_POPUP | WS_VISIBLE);
  HMENU menu = SampleMenu();
  // The answer runs for each message the owner gets. For WM_INITMENUPOPUP, wParam is the popup
  // being opened, so 101 is grayed before the scripted choice is weighed. The empty optional
  // supplies no answer of its own.
  Recorder::Get().answer = [](HWND, UINT msg, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_INITMENUPOPUP) EnableMenuItem(reinterpret_cast<HMENU>(wParam), 101, MF_GRAYED);
    return std::nullopt;
  };
  // The report is expected, so the handler discards it instead of recording it.
  SetStuckLoopHandler([](const std::string&) {});
  ScriptChooseMenuItem(101);
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0);
  // The record holds the state as it was when the choice was made, after WM_INITMENUPOPUP had
  // changed it.
  EXPECT_EQ(TrackedMenus().back().items[0].state, (UINT)MF_GRAYED);
  EXPECT_EQ(StuckLoops().size(), 1u) << "a grayed item cannot be chosen";
  ClearRecords();
}

TEST_F(Menus, SystemMenuChoicesArriveUnmasked) {
  HWND hwnd = Make("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {100, 100, 400, 300});
  HMENU sys = GetSystemMenu(hwnd, FALSE);
  ASSERT_NE(sys, nullptr);
  // A second call with FALSE gives back the same handle: the window's own copy, which the append
  // below changes.
  EXPECT_EQ(GetSystemMenu(hwnd, FALSE), sys);
  EXPECT_EQ(GetMenuItemID(sys, GetMenuItemCount(sys) - 1), (UINT)SC_CLOSE);
  AppendMenuA(sys, MF_STRING, 0x0123, "&About");
  PumpMessages();
  ClearLog();
  ScriptChooseMenuItem(0x0123);
  // The window's top left is at 100,100, so 110,110 falls on the caption's icon.
  Click(110, 110);  // the system menu icon
  PumpMessages();
  bool seen = false;
  for (auto& e : Recorder::Get().Entries())
    if (e.msg == WM_SYSCOMMAND && e.wParam == 0x0123) seen = true;
  EXPECT_TRUE(seen);
  DestroyWindow(hwnd);
  // The window's system menu is destroyed with the window.
  EXPECT_FALSE(IsMenu(sys));
}

// What the system menu's opening sends, the ways a person opens it. The window at 100,100 - 400,300 has its
// own item 0x0123 appended to its copy of the menu, and that item is chosen.
TEST_F(Menus, TheSystemMenuOpensFromTheKeyboardTheCaptionAndTheIcon) {
  // Hit tests, painting, mouse moves, key releases and other messages that vary from path to path
  // are left out of the compared log, so only the opening and closing sequence is checked.
  const std::vector<UINT> noise = {WM_NCHITTEST, WM_SETCURSOR, WM_NCPAINT, WM_ERASEBKGND, WM_PAINT,
                                   WM_NCMOUSEMOVE, WM_MOUSEMOVE, WM_MOUSEACTIVATE, WM_SYSKEYUP, WM_KEYUP,
                                   WM_NCLBUTTONUP, WM_GETTEXT, WM_MENUSELECT, WM_CAPTURECHANGED};
  struct Case {
    const char* what;
    std::function<void()> open;
    Lines expected;
    // command is the wParam expected on the first of two WM_SYSCOMMANDs, or 0 when the way of
    // opening sends none. enteredByPopup is the expected wParam of WM_ENTERMENULOOP.
    WPARAM command, enteredByPopup;
  };
  const Case cases[] = {
      {"Alt+Space",
       [] {
         // Alt and Space each give a WM_SYSKEYDOWN, then a WM_SYSCHAR, and then WM_SYSCOMMAND with
         // SC_KEYMENU opens the menu.
         PressKey(VK_MENU);
         TypeKey(VK_SPACE);
         ReleaseKey(VK_MENU);
       },
       {"w WM_SYSKEYDOWN", "w WM_SYSKEYDOWN", "w WM_SYSCHAR", "w WM_SYSCOMMAND", "w WM_ENTERMENULOOP",
        "w WM_INITMENU", "w WM_INITMENUPOPUP", "w WM_EXITMENULOOP", "w WM_SYSCOMMAND"},
       SC_KEYMENU, FALSE},
      {"a right click on the caption",
       [] { Click(250, 110, Button::Right); },
       {"w WM_NCRBUTTONDOWN", "w WM_NCRBUTTONUP", "w WM_CONTEXTMENU", "w WM_ENTERMENULOOP", "w WM_INITMENU",
        "w WM_INITMENUPOPUP", "w WM_EXITMENULOOP", "w WM_SYSCOMMAND"},
       0, TRUE},
      {"a click on the icon",
       [] { Click(110, 110); },
       {"w WM_NCLBUTTONDOWN", "w WM_SYSCOMMAND", "w WM_ENTERMENULOOP", "w WM_INITMENU", "w WM_INITMENUPOPUP",
        "w WM_EXITMENULOOP", "w WM_SYSCOMMAND"},
       SC_MOUSEMENU + HTSYSMENU, FALSE},
  };
  HWND hwnd = Make("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {100, 100, 400, 300});
  HMENU sys = GetSystemMenu(hwnd, FALSE);
  ASSERT_TRUE(AppendMenuA(sys, MF_STRING, 0x0123, "&About"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PumpMessages();
    // Advancing the clock between cases keeps two clicks in a row from counting as a double click.
    AdvanceClock(1000);  // no double clicks
    ClearLog();
    ScriptChooseMenuItem(0x0123);
    c.open();
    PumpMessages();
    EXPECT_EQ(Log(noise), c.expected);
    auto entries = Recorder::Get().Entries();
    std::vector<Logged> commands, entered;
    // The WM_SYSCOMMANDs and WM_ENTERMENULOOPs are pulled out of the log, so their wParams can be
    // checked beside the message order.
    for (auto& e : entries) {
      if (e.msg == WM_SYSCOMMAND) commands.push_back(e);
      if (e.msg == WM_ENTERMENULOOP) entered.push_back(e);
    }
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0].wParam, c.enteredByPopup);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back().wParam, 0x0123u);
    // Keyboard and icon openings send two WM_SYSCOMMANDs, the opening command and the chosen item.
    // The caption's right click goes through WM_CONTEXTMENU and has a command of 0, so this check
    // is skipped for it.
    if (c.command) {
      ASSERT_EQ(commands.size(), 2u);
      EXPECT_EQ(commands[0].wParam, c.command);
    }
    auto tracked = TrackedMenus();
    ASSERT_FALSE(tracked.empty());
    EXPECT_EQ(tracked.back().owner, hwnd);
    // The tracked record is the window's copy, with the appended About as its last item.
    EXPECT_EQ(tracked.back().items.back().text, "&About");
  }
  // A right click in the client area asks for a context menu, which is no system menu.
  size_t tracked = TrackedMenus().size();
  ClearLog();
  Click(250, 200, Button::Right);
  PumpMessages();
  EXPECT_EQ(Log(noise), (Lines{"w WM_RBUTTONDOWN", "w WM_RBUTTONUP", "w WM_CONTEXTMENU"}));
  EXPECT_EQ(TrackedMenus().size(), tracked);
}

TEST_F(Menus, TheSystemMenusStandardItemsFollowTheWindow) {
  // G and D shorten the expected states below. A 0 means enabled and not the default.
  constexpr UINT G = MF_GRAYED, D = MF_DEFAULT;
  struct Case {
    const char* what;
    DWORD style, exStyle;
    int show;
    UINT restore, move, size, minimize, maximize, close;
  };
  const Case cases[] = {
      {"overlapped", WS_OVERLAPPEDWINDOW, 0, SW_SHOWNORMAL, G, 0, 0, 0, 0, D},
      {"maximized", WS_OVERLAPPEDWINDOW, 0, SW_MAXIMIZE, 0, G, G, 0, G, D},
      {"minimized", WS_OVERLAPPEDWINDOW, 0, SW_MINIMIZE, D, 0, G, G, 0, 0},
      {"sizable tool window", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, WS_EX_TOOLWINDOW, SW_SHOWNORMAL,
       G, 0, 0, G, G, D},
      {"fixed dialog frame", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, SW_SHOWNORMAL, G, 0, G, G, G, D},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HWND hwnd = Make("w", c.style, nullptr, {100, 100, 400, 300}, c.exStyle);
    ShowWindow(hwnd, c.show);
    PumpMessages();
    // Sending SC_KEYMENU with a space opens the system menu without keys. With nothing scripted no
    // item is chosen, but the track is recorded.
    SendMessageA(hwnd, WM_SYSCOMMAND, SC_KEYMENU, ' ');
    auto items = TrackedMenus().back().items;
    ASSERT_EQ(items.size(), 7u);
    // The seven items always come in this order, with the separator at index 5. Only the states
    // change with style and show state: for example, a minimized window has Restore as its default
    // and Close as a plain item.
    const std::pair<UINT, UINT> expected[] = {{SC_RESTORE, c.restore},   {SC_MOVE, c.move},
                                              {SC_SIZE, c.size},         {SC_MINIMIZE, c.minimize},
                                              {SC_MAXIMIZE, c.maximize}, {0, MF_SEPARATOR},
                                              {SC_CLOSE, c.close}};
    for (size_t i = 0; i < items.size(); ++i) {
      SCOPED_TRACE(items[i].text);
      EXPECT_EQ(items[i].id, expected[i].first);
      EXPECT_EQ(items[i].state, expected[i].second);
    }
    DestroyWindow(hwnd);
  }
  // Without WS_SYSMENU there is no system menu to open.
  HWND plain = Make("plain", WS_POPUP | WS_CAPTION | WS_VISIBLE);
  size_t tracked = TrackedMenus().size();
  // Without WS_SYSMENU the same message tracks nothing, so the record count stays the same.
  SendMessageA(plain, WM_SYSCOMMAND, SC_KEYMENU, ' ');
  EXPECT_EQ(TrackedMenus().size(), tracked);
}

TEST_F(Menus, MenuBarTakesItsRow) {
  HWND hwnd = Make("w", WS_OVERLAPPEDWINDOW, nullptr, {0, 0, 300, 200});
  RECT before, after;
  GetClientRect(hwnd, &before);
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_STRING, 1, "&File");
  EXPECT_TRUE(SetMenu(hwnd, bar));
  EXPECT_EQ(GetMenu(hwnd), bar);
  GetClientRect(hwnd, &after);
  // The menu bar's row is 19 pixels, and it is taken from the bottom of the client area's height.
  EXPECT_EQ(before.bottom - after.bottom, 19);
  DestroyWindow(hwnd);
  EXPECT_FALSE(IsMenu(bar));  // a window's menu goes with it
}

TEST_F(Boxes, AnswersComeFromTheScriptOrTheDefaultButton) {
  HWND owner = Make("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  struct Case {
    UINT type;
    std::vector<int> script;
    int expected;
  };
  // With an empty script the default button answers: the first one, or the second with
  // MB_DEFBUTTON2. MB_DEFBUTTON4 on a two-button box falls back to the first.
  const Case cases[] = {
      {MB_OK, {}, IDOK},
      {MB_YESNO | MB_ICONQUESTION, {}, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, {}, IDNO},
      {MB_YESNOCANCEL, {IDCANCEL}, IDCANCEL},
      {MB_OKCANCEL | MB_ICONWARNING, {IDCANCEL}, IDCANCEL},
      {MB_RETRYCANCEL | MB_DEFBUTTON4, {}, IDRETRY},  // a default past the buttons is the first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // The script holds one answer per box, queued just before the call that uses it.
    for (int answer : c.script) ScriptAnswerMessageBox(answer);
    EXPECT_EQ(MessageBoxA(owner, "Apply the new monitor?", "Monitor", c.type), c.expected);
  }
  auto boxes = MessageBoxes();
  // Each box is recorded in call order. boxes[1] is the MB_YESNO | MB_ICONQUESTION case, and
  // boxes[3] the MB_YESNOCANCEL one answered with IDCANCEL.
  ASSERT_EQ(boxes.size(), 6u);
  EXPECT_EQ(boxes[1].text, "Apply the new monitor?");
  EXPECT_EQ(boxes[1].caption, "Monitor");
  EXPECT_EQ(boxes[1].type, (UINT)(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(boxes[1].owner, owner);
  EXPECT_EQ(boxes[3].answer, IDCANCEL);
  // A null caption is recorded as "Error".
  EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_OK), IDOK);
  EXPECT_EQ(MessageBoxes().back().caption, "Error");
}

TEST_F(Boxes, TheOwnerIsDisabledWhileTheBoxIsUpAndActionsRunFirst) {
  HWND owner = Make("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  bool enabledDuring = true;
  // The scripted action runs inside the box's loop before the answer is taken, so it sees the
  // owner while it is disabled.
  Script("look at the owner", [&] { enabledDuring = IsWindowEnabled(owner); });
  ScriptAnswerMessageBox(IDNO);
  PumpMessages();  // the box's loop would paint the new window
  ClearLog();
  EXPECT_EQ(MessageBoxA(owner, "Keep?", "Test", MB_YESNO), IDNO);
  EXPECT_FALSE(enabledDuring);
  EXPECT_TRUE(IsWindowEnabled(owner));
  // The owner gets WM_CANCELMODE, then one WM_ENABLE when it is disabled for the box and one when
  // it is enabled again after.
  EXPECT_EQ(Log(), (Lines{"owner WM_CANCELMODE", "owner WM_ENABLE", "owner WM_ENABLE"}));
  // An answer that is not one of the buttons is a scripting fault.
  std::vector<std::string> stuck;
  SetStuckLoopHandler([&](const std::string& loop) { stuck.push_back(loop); });
  ScriptAnswerMessageBox(IDRETRY);
  // IDRETRY (4) is not a button of MB_YESNO, so a stuck loop is reported and the box falls back to
  // its default, IDYES.
  EXPECT_EQ(MessageBoxA(owner, "Keep?", "Test", MB_YESNO), IDYES);
  EXPECT_EQ(stuck, (Lines{"MessageBox \"Test\": scripted answer 4 is not one of its buttons"}));
  ClearRecords();  // the stuck loop was the point
}

TEST_F(Boxes, TimersKeepRunningInsideTheBox) {
  HWND owner = Make("owner", WS_POPUP | WS_VISIBLE);
  SetTimer(owner, 5, 100, nullptr);
  // The scripted step moves the clock by the timer's full 100 ms inside the box's loop, before the
  // IDOK answer closes the box, so WM_TIMER is due and delivered there.
  ScriptAdvanceClock(100);
  ScriptAnswerMessageBox(IDOK);
  ClearLog();
  MessageBoxA(owner, "Wait", "Test", MB_OK);
  bool timer = false;
  for (auto& e : Recorder::Get().Entries())
    if (e.msg == WM_TIMER) timer = true;
  EXPECT_TRUE(timer);
}

TEST_F(Rest, BeepsHelpAndExitRequestsAreRecorded) {
  HWND hwnd = Make("w", WS_POPUP);
  ClearBeeps();
  MessageBeep(MB_ICONEXCLAMATION);
  // Any type is recorded as given, 0xFFFFFFFF included.
  MessageBeep(0xFFFFFFFF);
  EXPECT_EQ(Beeps(), (std::vector<UINT>{MB_ICONEXCLAMATION, 0xFFFFFFFF}));
  WinHelpA(hwnd, "ovxmon.hlp", HELP_CONTEXT, 42);
  ASSERT_EQ(HelpRequests().size(), 1u);
  EXPECT_EQ(HelpRequests()[0].file, "ovxmon.hlp");
  EXPECT_EQ(HelpRequests()[0].data, 42u);
  ClearLog();
  EXPECT_TRUE(ExitWindowsEx(EWX_REBOOT, 0));
  // The log shows these two messages as numbers.
  EXPECT_EQ(Log(), (Lines{"w 0x0011", "w 0x0016"}));  // WM_QUERYENDSESSION, WM_ENDSESSION
  EXPECT_EQ(ExitRequests(), (std::vector<UINT>{EWX_REBOOT}));
  Recorder::Get().answer = [](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_QUERYENDSESSION) return FALSE;
    return std::nullopt;
  };
  // The answer makes the window refuse WM_QUERYENDSESSION, so the call fails and adds no exit
  // request. EWX_FORCE then succeeds anyway, which is why the count is 2 and not 3.
  EXPECT_FALSE(ExitWindowsEx(EWX_REBOOT, 0));  // refused by a window
  EXPECT_TRUE(ExitWindowsEx(EWX_REBOOT | EWX_FORCE, 0));
  EXPECT_EQ(ExitRequests().size(), 2u);
  // An exit request is only recorded, and the station stays booted.
  EXPECT_TRUE(IsStationBooted());
}

TEST_F(Rest, SystemColoursAndTheirChange) {
  EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), 0x808000u);
  EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), 0x800000u);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), 0xC0C0C0u);
  // An index outside the table reads as 0.
  EXPECT_EQ(GetSysColor(99), 0u);
  Make("a", WS_POPUP);
  Make("b", WS_POPUP);
  ClearLog();
  // Index 77 is ignored while COLOR_BTNFACE changes, and the call still succeeds.
  INT which[] = {COLOR_BTNFACE, 77};
  COLORREF colours[] = {0x123456, 0};
  EXPECT_TRUE(SetSysColors(2, which, colours));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), 0x123456u);
  // Every top-level window gets WM_SYSCOLORCHANGE, the later window b first.
  EXPECT_EQ(Log(), (Lines{"b WM_SYSCOLORCHANGE", "a WM_SYSCOLORCHANGE"}));
  Reboot();
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), 0xC0C0C0u);  // not kept across restarts
}

TEST_F(Rest, SystemParameters) {
  RECT work;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  RECT desk;
  GetWindowRect(GetDesktopWindow(), &desk);
  // With no work area set, the work area equals the desktop window's rectangle.
  EXPECT_TRUE(EqualRect(&work, &desk));
  BOOL active = TRUE;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
  EXPECT_FALSE(active);
  // SPIF_UPDATEINIFILE also writes the new value to WIN.INI, which is checked below.
  EXPECT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, SPIF_UPDATEINIFILE));
  SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
  EXPECT_TRUE(active);
  EXPECT_NE(ReadStationFile("C:\\WINDOWS\\WIN.INI").find("ScreenSaveActive=1"), std::string::npos);
  // A null result pointer or an unknown action makes the call fail.
  EXPECT_FALSE(SystemParametersInfoA(SPI_GETWORKAREA, 0, nullptr, 0));
  EXPECT_FALSE(SystemParametersInfoA(9999, 0, &active, 0));
}

TEST_F(Rest, DisplayChangeResizesTheDesktopAndIsBroadcast) {
  Make("top", WS_POPUP);
  ClearLog();
  OnDisplayChanged(800, 600, 16);
  RECT desk;
  GetWindowRect(GetDesktopWindow(), &desk);
  EXPECT_EQ(desk.right, 800);
  EXPECT_EQ(desk.bottom, 600);
  EXPECT_EQ(Log(), (Lines{"top WM_DISPLAYCHANGE"}));
  auto entries = Recorder::Get().Entries();
  // WM_DISPLAYCHANGE carries the bits per pixel in wParam, and the width and height in the low and
  // high words of lParam.
  EXPECT_EQ(entries[0].wParam, 16u);
  EXPECT_EQ(LOWORD(entries[0].lParam), 800);
  EXPECT_EQ(HIWORD(entries[0].lParam), 600);
}

// Windows 95 keeps windows reachable after the screen shrinks: maximized ones cover the new work area, restored
// ones reaching past the right or bottom edge move in without changing size.
TEST_F(Rest, WindowsFollowASmallerScreen) {
  // Restored windows move in by just as much as they reach past the edge, and keep their size. For
  // example, 600,400 to 950,700 is 50 past the right edge and 100 past the bottom at 800 x 600, so
  // it moves to 450,300. A 900-wide window stops at left 0. A left edge already off screen is not
  // pulled in. Hidden windows are not moved.
  struct Case {
    const char* name;
    DWORD style;
    RECT before, after;  // at 1024 x 768, then at 800 x 600
  } cases[] = {
      {"inside", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 300, 300}, {100, 100, 300, 300}},
      {"past both edges", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {600, 400, 950, 700}, {450, 300, 800, 600}},
      {"wider than the screen", WS_POPUP | WS_VISIBLE, {200, 0, 1100, 300}, {0, 0, 900, 300}},
      {"off the left edge", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {-50, 500, 250, 700}, {-50, 400, 250, 600}},
      {"hidden", WS_OVERLAPPEDWINDOW, {600, 400, 950, 700}, {600, 400, 950, 700}},
  };
  std::vector<HWND> windows;
  for (const Case& c : cases) windows.push_back(Make(c.name, c.style, nullptr, c.before));
  HWND maximized = Make("maximized", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {700, 500, 900, 700});
  ShowWindow(maximized, SW_MAXIMIZE);
  RECT full;
  GetWindowRect(maximized, &full);
  // A maximized window reaches the same frame width past every screen edge. That width is read
  // from its left edge, so the test does not depend on the border size.
  int frame = -full.left;
  EXPECT_EQ(full.right, 1024 + frame);
  OnDisplayChanged(800, 600, 8);
  for (size_t i = 0; i < windows.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    RECT r;
    GetWindowRect(windows[i], &r);
    EXPECT_TRUE(EqualRect(&r, &cases[i].after)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
  RECT r;
  GetWindowRect(maximized, &r);
  RECT expected{-frame, -frame, 800 + frame, 600 + frame};
  EXPECT_TRUE(EqualRect(&r, &expected));
  // A task bar taking the bottom of the screen shrinks the maximized window with the work area.
  SetWorkArea({0, 0, 800, 572});
  GetWindowRect(maximized, &r);
  expected.bottom = 572 + frame;
  EXPECT_TRUE(EqualRect(&r, &expected));
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  ASSERT_TRUE(GetWindowPlacement(maximized, &placement));
  EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
  // The restored rectangle is the one given when the window was made, unchanged by either resize.
  RECT normal{700, 500, 900, 700};
  EXPECT_TRUE(EqualRect(&placement.rcNormalPosition, &normal)) << "the restored rectangle is kept";
  // Back to a larger screen: maximized windows grow again, restored ones stay where they were moved.
  OnDisplayChanged(1024, 768, 8);
  GetWindowRect(maximized, &r);
  expected = {-frame, -frame, 1024 + frame, 768 + frame};
  EXPECT_TRUE(EqualRect(&r, &expected));
  GetWindowRect(windows[1], &r);
  // The window moved to 450 when the screen shrank stays there when the screen grows again.
  EXPECT_EQ(r.left, 450);
}

TEST_F(Rest, ScreenSaverSetForTheSessionLeavesWinIni) {
  BOOL active = FALSE;
  ASSERT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, SPIF_UPDATEINIFILE));
  // Without SPIF_UPDATEINIFILE the change lasts only for this session and leaves WIN.INI's
  // ScreenSaveActive=1 as it is.
  ASSERT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, 0));
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
  EXPECT_FALSE(active) << "the session's value";
  EXPECT_NE(ReadStationFile("C:\\WINDOWS\\WIN.INI").find("ScreenSaveActive=1"), std::string::npos);
  ASSERT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVETIMEOUT, 60, nullptr, 0));
  int timeout = 0;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVETIMEOUT, 0, &timeout, 0));
  EXPECT_EQ(timeout, 60);
  // A timeout set without the flag is never written to WIN.INI.
  EXPECT_EQ(ReadStationFile("C:\\WINDOWS\\WIN.INI").find("ScreenSaveTimeOut"), std::string::npos);
  // After a reboot the session value is read again from WIN.INI, so the screen saver is active
  // again.
  Reboot();
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
  EXPECT_TRUE(active) << "WIN.INI's value in a new session";
}

}  // namespace
}  // namespace host::user::testing
