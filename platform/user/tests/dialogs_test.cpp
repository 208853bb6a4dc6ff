// The dialog manager with the real controls: dialogs from a resource module
// (DLGTEST.DLL) and from templates in memory, DefDlgProcA's rules, the modal
// loop, keyboard navigation, accelerators and the item helpers.
#include <host/gdi.h>

#include <optional>

#include "controls_test_support.h"
#include "dialog_module/dialog_ids.h"
#include "dialog_test_support.h"

namespace host::user::testing {
namespace {

using Lines = std::vector<std::string>;

// What a test's dialog procedure does beyond logging; nullopt answers as an empty procedure does.
using DialogHandler = std::function<std::optional<INT_PTR>(HWND, UINT, WPARAM, LPARAM)>;

// Shared by TestDialogProc, a plain function with no captures, and the tests. The fixture resets
// it before and after each test.
struct DialogRecord {
  DialogHandler handler;
  Lines lines;  // "WM_INITDIALOG 77", "EN_CHANGE 1001", "accelerator 3001" ...
};

// A function-local static, so every dialog procedure call and every test reach the same record.
DialogRecord& Record() {
  static DialogRecord record;
  return record;
}

// A nonzero lParam is a control's notification: the control's code name plus its id, for example
// "EN_CHANGE 1001". Without a control, HIWORD 1 marks an accelerator and anything else a menu
// command.
std::string CommandLine(WPARAM wParam, LPARAM lParam) {
  if (lParam)
    return NotificationName(reinterpret_cast<HWND>(lParam), HIWORD(wParam)) + " " + std::to_string(LOWORD(wParam));
  return std::string(HIWORD(wParam) == 1 ? "accelerator " : "command ") + std::to_string(LOWORD(wParam));
}

// The edits' and combo boxes' focus notices follow every focus change; the tests look at the rest.
bool IsFocusNotice(WPARAM wParam, LPARAM lParam) {
  if (!lParam) return false;
  std::string name = NotificationName(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
  // Any notification whose name contains SETFOCUS or KILLFOCUS counts as a focus notice.
  return name.find("SETFOCUS") != std::string::npos || name.find("KILLFOCUS") != std::string::npos;
}

// Logs WM_INITDIALOG with its lParam, and every WM_COMMAND except focus notices. The test's
// handler may then answer. Otherwise TRUE goes back only for WM_INITDIALOG, which lets the dialog
// manager set the first focus.
INT_PTR CALLBACK TestDialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto& record = Record();
  if (msg == WM_INITDIALOG) record.lines.push_back("WM_INITDIALOG " + std::to_string(lParam));
  if (msg == WM_COMMAND && !IsFocusNotice(wParam, lParam)) record.lines.push_back(CommandLine(wParam, lParam));
  if (record.handler)
    if (auto answer = record.handler(hDlg, msg, wParam, lParam)) return *answer;
  // Every message the handler leaves alone is answered FALSE, except WM_INITDIALOG.
  return msg == WM_INITDIALOG;
}

// OK and Cancel end the dialog with their id, as the pages' procedures do.
std::optional<INT_PTR> EndOnOkOrCancel(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
  if (msg != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return std::nullopt;
  if (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL) return std::nullopt;
  // The dialog's result is the button's id, so OK ends it with IDOK and Cancel with IDCANCEL.
  EndDialog(hDlg, LOWORD(wParam));
  return TRUE;
}

RECT ChildRect(HWND hDlg, HWND child) {
  RECT rect;
  GetWindowRect(child, &rect);
  // Converts both corners from screen coordinates to the dialog's client coordinates.
  MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::string Text(HWND hDlg, int id) {
  // The buffer is zero-filled so a failed read still gives an empty string.
  char text[64] = {};
  GetDlgItemTextA(hDlg, id, text, sizeof text);
  return text;
}

class Dialogs : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    // Clears any handler left from an earlier test before this test's dialogs run.
    Record() = {};
    module = LoadLibraryA("DLGTEST.DLL");
    ASSERT_NE(module, nullptr);
    // A visible 600 by 400 top-level window that owns the test dialogs.
    owner = Make("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {0, 0, 600, 400});
    // Lets the owner's creation and show messages finish before the test starts.
    PumpMessages();
  }
  void TearDown() override {
    // Handlers capture test locals by reference, so the handler is dropped before teardown can
    // send more messages.
    Record() = {};
    UserTest::TearDown();
  }

  // The settings dialog of DLGTEST.DLL, modeless and shown.
  HWND Settings(LPARAM param = 0) {
    // param reaches the procedure as WM_INITDIALOG's lParam and is logged there.
    HWND dlg = CreateDialogParamA(module, MAKEINTRESOURCEA(IDD_SETTINGS), owner, TestDialogProc, param);
    EXPECT_NE(dlg, nullptr);
    ShowWindow(dlg, SW_SHOW);
    PumpDialog(dlg);
    return dlg;
  }
  HWND FromMemory(const std::vector<WORD>& dialog) {
    HWND dlg = MakeDialog(dialog, TestDialogProc, owner);
    EXPECT_NE(dlg, nullptr);
    PumpDialog(dlg);
    return dlg;
  }
  Lines TakeLines() {
    Lines lines = std::move(Record().lines);
    // A moved-from vector is left in an unspecified state, so it is cleared before more lines are
    // added.
    Record().lines.clear();
    return lines;
  }
  void Key(HWND dlg, UINT vk, UINT modifier = 0) {
    // A modifier is held only around the one key and released before the pump.
    if (modifier) PressKey(modifier);
    TypeKey(vk);
    if (modifier) ReleaseKey(modifier);
    PumpDialog(dlg);
  }

  HMODULE module = nullptr;
  HWND owner = nullptr;
};

TEST_F(Dialogs, AResourceDialogIsLaidOutInItsFontsDialogUnits) {
  HWND dlg = Settings(77);
  EXPECT_EQ(TakeLines(), Lines{"WM_INITDIALOG 77"});
  char cls[16] = {};
  GetClassNameA(dlg, cls, sizeof cls);
  // The class dialog boxes are made with.
  EXPECT_STREQ(cls, "#32770");

  // The template's 180 by 104 dialog units are converted with this dialog's own base units.
  RECT client, expected{0, 0, 180, 104};
  GetClientRect(dlg, &client);
  ASSERT_TRUE(MapDialogRect(dlg, &expected));
  EXPECT_EQ(client.right, expected.right);
  EXPECT_EQ(client.bottom, expected.bottom);
  // Position and size convert each on its own, as the template gives them.
  RECT name = ChildRect(dlg, GetDlgItem(dlg, IDC_NAME)), nameUnits{44, 6, 80, 12};
  MapDialogRect(dlg, &nameUnits);
  EXPECT_EQ(name.left, nameUnits.left);
  EXPECT_EQ(name.top, nameUnits.top);
  EXPECT_EQ(name.right - name.left, nameUnits.right);
  EXPECT_EQ(name.bottom - name.top, nameUnits.bottom);

  // Every control draws with the template's font.
  auto font = SendMessageA(dlg, WM_GETFONT, 0, 0);
  EXPECT_NE(font, 0);
  for (int id : {IDC_NAME, IDC_ENABLED, IDC_MODE, IDOK}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(SendDlgItemMessageA(dlg, id, WM_GETFONT, 0, 0), font);
    EXPECT_EQ(GetDlgCtrlID(GetDlgItem(dlg, id)), id);
  }
  // The 3-D look: EDITTEXT's border is a sunken client edge.
  HWND nameEdit = GetDlgItem(dlg, IDC_NAME);
  EXPECT_FALSE(GetWindowLongA(nameEdit, GWL_STYLE) & WS_BORDER);
  EXPECT_TRUE(GetWindowLongA(nameEdit, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  // No control has id 4242, so GetDlgItem finds nothing.
  EXPECT_EQ(GetDlgItem(dlg, 4242), nullptr);
  EXPECT_FALSE(EnableWindow(GetDlgItem(dlg, 4242), FALSE));  // harmless
  // DM_GETDEFID answers the default button's id in the low word, with DC_HASDEFID in the high
  // word.
  EXPECT_EQ(SendMessageA(dlg, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
}

TEST_F(Dialogs, ShowingTheDialogPaintsItsControls) {
  HWND dlg = Settings();
  RECT ok;
  GetWindowRect(GetDlgItem(dlg, IDOK), &ok);
  // The default push button's dark frame, then the raised edge's highlight.
  EXPECT_EQ(host::gdi::ScreenPixel(ok.left, ok.top), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_EQ(host::gdi::ScreenPixel(ok.left + 1, ok.top + 1), GetSysColor(COLOR_3DHILIGHT));
}

TEST_F(Dialogs, DialogUnitsComeFromTheTemplatesFont) {
  LONG system = GetDialogBaseUnits();
  ASSERT_GT(LOWORD(system), 0);
  ASSERT_GT(HIWORD(system), 0);
  auto unitsOf = [&](const char* font, WORD points) {
    HWND dlg = FromMemory(BuildTemplate(WS_POPUP | WS_CAPTION, "Units", {}, false, font, points));
    // Four horizontal and eight vertical dialog units are one base unit each way. The mapped
    // rectangle is therefore the base units themselves, as the checks compare.
    RECT rect{0, 0, 4, 8};
    MapDialogRect(dlg, &rect);
    DestroyWindow(dlg);
    return rect;
  };
  RECT none = unitsOf(nullptr, 0);
  EXPECT_EQ(none.right, LOWORD(system));  // no DS_SETFONT: the system font's units
  EXPECT_EQ(none.bottom, HIWORD(system));
  // A larger point size must give larger units in both directions.
  RECT small = unitsOf("MS Sans Serif", 8), large = unitsOf("MS Sans Serif", 16);
  EXPECT_GT(large.right, small.right);
  EXPECT_GT(large.bottom, small.bottom);
}

TEST_F(Dialogs, ClassicAndExtendedTemplatesInMemory) {
  for (bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "DLGTEMPLATEEX" : "DLGTEMPLATE");
    // The button is named by the class ordinal 0x0080 and the edit by its class name. Only the
    // edit has WS_TABSTOP.
    HWND dlg = FromMemory(BuildTemplate(WS_POPUP | WS_CAPTION, "Memory",
                                        {{nullptr, 0x0080, "&Apply", 7, WS_VISIBLE | BS_PUSHBUTTON, 4, 4, 40, 14},
                                         {"Edit", 0, "text", 8, WS_VISIBLE | WS_TABSTOP, 4, 20, 40, 12}},
                                        extended));
    char cls[16] = {};
    GetClassNameA(GetDlgItem(dlg, 7), cls, sizeof cls);
    EXPECT_STREQ(cls, "Button");  // the class atom names the system class
    EXPECT_EQ(Text(dlg, 7), "&Apply");
    EXPECT_EQ(Text(dlg, 8), "text");
    // The first focus goes to the edit, the only tab stop.
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 8));
    DestroyWindow(dlg);
  }
}

TEST_F(Dialogs, InitDialogAnswerDecidesTheFirstFocus) {
  struct Case {
    const char* name;
    int focusSetByProcedure;  // 0: none
    INT_PTR answer;
    int focused;
  };
  // When the procedure answers TRUE, the dialog manager focuses the first tab stop whatever the
  // procedure set. FALSE leaves the procedure's focus in place.
  const Case cases[] = {
      {"TRUE: the first tab stop", 0, TRUE, IDC_NAME},
      {"TRUE overrides the procedure's choice", IDCANCEL, TRUE, IDC_NAME},
      {"FALSE keeps the procedure's choice", IDCANCEL, FALSE, IDCANCEL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The handler captures the loop's case by reference. The case lives until the dialog is
    // destroyed at the end of the iteration.
    Record().handler = [&](HWND hDlg, UINT msg, WPARAM, LPARAM) -> std::optional<INT_PTR> {
      if (msg != WM_INITDIALOG) return std::nullopt;
      if (c.focusSetByProcedure) SetFocus(GetDlgItem(hDlg, c.focusSetByProcedure));
      return c.answer;
    };
    HWND dlg = CreateDialogParamA(module, MAKEINTRESOURCEA(IDD_SETTINGS), owner, TestDialogProc, 0);
    // The focus is already decided while the dialog is being created, before it is shown.
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, c.focused));  // while the dialog is still hidden
    ShowWindow(dlg, SW_SHOW);
    PumpDialog(dlg);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, c.focused));
    DestroyWindow(dlg);
  }
}

TEST_F(Dialogs, SetDlgItemTextTellsTheEditsChangeEveryTime) {
  HWND dlg = Settings();
  TakeLines();
  // IDC_NAME has id 1001, and each text change brings EN_UPDATE before EN_CHANGE.
  const Lines nameChanged{"EN_UPDATE 1001", "EN_CHANGE 1001"};
  EXPECT_TRUE(SetDlgItemTextA(dlg, IDC_NAME, "Orvane"));
  EXPECT_EQ(TakeLines(), nameChanged);
  EXPECT_TRUE(SetDlgItemTextA(dlg, IDC_NAME, "Orvane"));  // the same text is a change too
  EXPECT_EQ(TakeLines(), nameChanged);
  EXPECT_TRUE(SetDlgItemInt(dlg, IDC_COUNT, 12, FALSE));
  EXPECT_EQ(TakeLines(), (Lines{"EN_UPDATE 1002", "EN_CHANGE 1002"}));

  char text[4];
  // The four-char buffer holds three chars and the terminator, and the answer is the three chars
  // copied.
  EXPECT_EQ(GetDlgItemTextA(dlg, IDC_NAME, text, sizeof text), 3u);  // truncated to the buffer
  EXPECT_STREQ(text, "Orv");
  // Both calls fail on a missing control, and the read still clears the buffer.
  EXPECT_FALSE(SetDlgItemTextA(dlg, 4242, "x"));
  EXPECT_EQ(GetDlgItemTextA(dlg, 4242, text, sizeof text), 0u);
  EXPECT_STREQ(text, "");
}

TEST_F(Dialogs, ComboSetCurSelIsSilentAndTheUsersChoiceIsTold) {
  HWND dlg = Settings();
  for (const char* item : {"Fast", "Slow", "Off"}) SendDlgItemMessageA(dlg, IDC_MODE, CB_ADDSTRING, 0, (LPARAM)item);
  TakeLines();
  // CB_SETCURSEL answers the index it selected and shows that item's text without any notice.
  EXPECT_EQ(SendDlgItemMessageA(dlg, IDC_MODE, CB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(Text(dlg, IDC_MODE), "Slow");
  EXPECT_EQ(SendDlgItemMessageA(dlg, IDC_MODE, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);  // -1 clears
  EXPECT_EQ(SendDlgItemMessageA(dlg, IDC_MODE, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(Text(dlg, IDC_MODE), "");
  EXPECT_EQ(TakeLines(), Lines{});

  // With lParam TRUE, wParam is the handle of the control to focus.
  SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDC_MODE)), TRUE);
  // Selects "Fast" silently, so the next Down moves to "Slow".
  SendDlgItemMessageA(dlg, IDC_MODE, CB_SETCURSEL, 0, 0);
  TakeLines();
  Key(dlg, VK_DOWN);
  // 1007 is the combo box's id. Only the user's key brings CBN_SELCHANGE.
  EXPECT_EQ(TakeLines(), Lines{"CBN_SELCHANGE 1007"});
  EXPECT_EQ(Text(dlg, IDC_MODE), "Slow");
}

TEST_F(Dialogs, CheckDlgButtonAndCheckRadioButtonAreSilent) {
  HWND dlg = Settings();
  TakeLines();
  struct Case {
    UINT check;
    UINT checked;
  };
  const Case cases[] = {{BST_CHECKED, BST_CHECKED},
                        {BST_UNCHECKED, BST_UNCHECKED},
                        {BST_INDETERMINATE, BST_CHECKED}};  // a two-state box takes it as checked
  for (const auto& c : cases) {
    SCOPED_TRACE(c.check);
    EXPECT_TRUE(CheckDlgButton(dlg, IDC_ENABLED, c.check));
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_ENABLED), c.checked);
  }
  EXPECT_TRUE(CheckRadioButton(dlg, IDC_SMALL, IDC_LARGE, IDC_LARGE));
  // Checking IDC_MEDIUM unchecks the other buttons in the range, IDC_LARGE among them.
  EXPECT_TRUE(CheckRadioButton(dlg, IDC_SMALL, IDC_LARGE, IDC_MEDIUM));
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_SMALL), 0u);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_MEDIUM), 1u);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_LARGE), 0u);
  EXPECT_FALSE(CheckDlgButton(dlg, 4242, BST_CHECKED));
  EXPECT_EQ(TakeLines(), Lines{});

  SendDlgItemMessageA(dlg, IDC_ENABLED, BM_CLICK, 0, 0);  // the user's click is told
  EXPECT_EQ(TakeLines(), Lines{"BN_CLICKED 1003"});
}

// The BM_SETCHECKs the subclassed radio button saw.
std::vector<WPARAM>& SubclassSaw() {
  static std::vector<WPARAM> seen;
  return seen;
}
// The radio button's earlier procedure, which WatchingRadioProc passes every message on to.
WNDPROC gRadioProc = nullptr;

LRESULT CALLBACK WatchingRadioProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == BM_SETCHECK) SubclassSaw().push_back(wParam);
  return CallWindowProcA(gRadioProc, hwnd, msg, wParam, lParam);
}

TEST_F(Dialogs, ArrowsMoveThroughTheRadioGroupAndUncheckThroughASubclass) {
  HWND dlg = Settings();
  HWND medium = GetDlgItem(dlg, IDC_MEDIUM);
  SubclassSaw().clear();
  // The subclass goes in before CheckRadioButton, so that call's BM_SETCHECK is seen too.
  gRadioProc =
      reinterpret_cast<WNDPROC>(SetWindowLongA(medium, GWL_WNDPROC, reinterpret_cast<LONG>(WatchingRadioProc)));
  CheckRadioButton(dlg, IDC_SMALL, IDC_LARGE, IDC_MEDIUM);
  SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(medium), TRUE);
  TakeLines();
  // Checking IDC_MEDIUM sent it exactly one BM_SETCHECK with BST_CHECKED.
  EXPECT_EQ(SubclassSaw(), std::vector<WPARAM>{BST_CHECKED});

  struct Step {
    UINT vk;
    int focused;
    Lines lines;
  };
  // The focus starts on IDC_MEDIUM. Down moves to IDC_LARGE, the next Down wraps to IDC_SMALL, and
  // Up goes back to IDC_LARGE. Each move clicks the button it reaches.
  const Step steps[] = {
      {VK_DOWN, IDC_LARGE, {"BN_CLICKED 1006"}},
      {VK_DOWN, IDC_SMALL, {"BN_CLICKED 1004"}},  // wraps inside the group, never into the combo box
      {VK_UP, IDC_LARGE, {"BN_CLICKED 1006"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.focused);
    SubclassSaw().clear();
    Key(dlg, step.vk);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, step.focused));
    EXPECT_EQ(TakeLines(), step.lines);
    for (int id : {IDC_SMALL, IDC_MEDIUM, IDC_LARGE}) EXPECT_EQ(IsDlgButtonChecked(dlg, id), id == step.focused);
    // IDC_MEDIUM is never the target, so at each step it gets exactly one BST_UNCHECKED, even once
    // it is already unchecked.
    EXPECT_EQ(SubclassSaw(), std::vector<WPARAM>{BST_UNCHECKED});  // the group was unchecked through it
  }
}

TEST_F(Dialogs, MnemonicsFocusTheLabelledControlOrClickTheButton) {
  HWND dlg = Settings();
  TakeLines();
  struct Case {
    const char* name;
    UINT vk, modifier;
    int focused;
    Lines lines;
  };
  const Case cases[] = {
      {"Alt+C: the edit after the label", 'C', VK_MENU, IDC_COUNT, {}},
      {"Alt+E: the check box is clicked", 'E', VK_MENU, IDC_ENABLED, {"BN_CLICKED 1003"}},
      {"a letter where no control takes characters", 'L', 0, IDC_LARGE, {"BN_CLICKED 1006"}},
      {"a letter no control has", 'Z', VK_MENU, IDC_LARGE, {}},
  };
  // The cases share one dialog and run in order. The plain 'L' works as a mnemonic because the
  // focus is then on the check box, which takes no characters.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Key(dlg, c.vk, c.modifier);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, c.focused));
    EXPECT_EQ(TakeLines(), c.lines);
  }
  // Alt+E clicked the check box once, and 'L' clicked IDC_LARGE.
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_ENABLED), 1u);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_LARGE), 1u);
}

TEST_F(Dialogs, TabOrderSkipsDisabledAndHiddenControlsAndWraps) {
  constexpr DWORD kShown = WS_VISIBLE | BS_PUSHBUTTON;
  // A and E are the only enabled, visible tab stops. B is disabled, C has no WS_TABSTOP and D is
  // hidden.
  HWND dlg = FromMemory(BuildTemplate(WS_POPUP | WS_CAPTION | WS_VISIBLE, "Tabs",
                                      {{"Button", 0, "A", 1, kShown | WS_TABSTOP, 4, 4, 40, 14},
                                       {"Button", 0, "B", 2, kShown | WS_TABSTOP | WS_DISABLED, 4, 20, 40, 14},
                                       {"Button", 0, "C", 3, kShown, 4, 36, 40, 14},
                                       {"Button", 0, "D", 4, BS_PUSHBUTTON | WS_TABSTOP, 4, 52, 40, 14},
                                       {"Button", 0, "E", 5, kShown | WS_TABSTOP, 4, 68, 40, 14}}));
  HWND a = GetDlgItem(dlg, 1), c = GetDlgItem(dlg, 3), e = GetDlgItem(dlg, 5);
  struct Case {
    HWND from;
    BOOL previous;
    HWND next;
  };
  // Both directions skip B, C and D and wrap between A and E. Starting from C, which is no tab
  // stop, still moves on to E. With no start control, the search gives the first stop, A, going
  // forward and the last, E, going back.
  const Case cases[] = {{a, FALSE, e}, {e, FALSE, a},       {a, TRUE, e},      {e, TRUE, a},
                        {c, FALSE, e}, {nullptr, FALSE, a}, {nullptr, TRUE, e}};
  for (const auto& row : cases) {
    SCOPED_TRACE(::testing::Message() << GetDlgCtrlID(row.from) << (row.previous ? " back" : " on"));
    EXPECT_EQ(GetNextDlgTabItem(dlg, row.from, row.previous), row.next);
  }
  EXPECT_EQ(GetFocus(), a);
  // Each Tab or Shift+Tab flips the focus between A and E.
  const std::pair<UINT, HWND> keys[] = {{0, e}, {0, a}, {VK_SHIFT, e}, {VK_SHIFT, a}};
  for (const auto& [modifier, focused] : keys) {
    Key(dlg, VK_TAB, modifier);
    EXPECT_EQ(GetFocus(), focused);
  }
}

TEST_F(Dialogs, GroupItemsStayInsideTheirGroup) {
  constexpr DWORD kRadio = WS_VISIBLE | BS_AUTORADIOBUTTON;
  // Buttons 1, 2 and 3 form one group and X starts the next. Button 2 is disabled.
  HWND dlg = FromMemory(BuildTemplate(WS_POPUP | WS_CAPTION | WS_VISIBLE, "Groups",
                                      {{"Button", 0, "1", 1, kRadio | WS_GROUP | WS_TABSTOP, 4, 4, 40, 10},
                                       {"Button", 0, "2", 2, kRadio | WS_DISABLED, 4, 16, 40, 10},
                                       {"Button", 0, "3", 3, kRadio, 4, 28, 40, 10},
                                       {"Button", 0, "X", 4, WS_VISIBLE | WS_GROUP | WS_TABSTOP, 4, 40, 40, 14}}));
  HWND one = GetDlgItem(dlg, 1), three = GetDlgItem(dlg, 3), x = GetDlgItem(dlg, 4);
  // The disabled button 2 is skipped, and the search wraps inside the group in both directions.
  EXPECT_EQ(GetNextDlgGroupItem(dlg, one, FALSE), three);
  EXPECT_EQ(GetNextDlgGroupItem(dlg, three, FALSE), one);
  EXPECT_EQ(GetNextDlgGroupItem(dlg, one, TRUE), three);
  // X is alone in its group, so the next group item is X itself.
  EXPECT_EQ(GetNextDlgGroupItem(dlg, x, FALSE), x);
}

TEST_F(Dialogs, DefDlgProcResetsTheMessageResultBeforeEachMessage) {
  constexpr UINT kRefuse = 1, kAccept = 2, kIgnore = 3;
  // kRefuse sets DWL_MSGRESULT to TRUE and answers TRUE. kAccept answers TRUE without setting it.
  // kIgnore answers FALSE.
  Record().handler = [](HWND hDlg, UINT msg, WPARAM, LPARAM lParam) -> std::optional<INT_PTR> {
    // The brush is returned as the procedure's own answer and not through DWL_MSGRESULT.
    if (msg == WM_CTLCOLORDLG) return reinterpret_cast<INT_PTR>(GetStockObject(GRAY_BRUSH));
    if (msg != WM_NOTIFY) return std::nullopt;
    switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
      case kRefuse:
        SetWindowLongA(hDlg, DWL_MSGRESULT, TRUE);
        return TRUE;
      case kAccept:
        return TRUE;
    }
    return FALSE;
  };
  HWND dlg = FromMemory(BuildTemplate(WS_POPUP | WS_CAPTION, "Results", {}));
  struct Case {
    const char* name;
    UINT code;
    LONG before;  // DWL_MSGRESULT left from earlier
    LRESULT result;
  };
  // For "the next notification is not refused", TRUE is preloaded but the dialog answers 0,
  // because DWL_MSGRESULT is reset before the procedure runs.
  const Case cases[] = {
      {"a refusal", kRefuse, 0, TRUE},
      {"the next notification is not refused", kAccept, TRUE, 0},
      {"a stale value is not answered", kAccept, 5, 0},
      {"an unhandled notification answers 0", kIgnore, 5, 0},
      {"refused again", kRefuse, 0, TRUE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Leaves a value in DWL_MSGRESULT, as an earlier message might have.
    SetWindowLongA(dlg, DWL_MSGRESULT, c.before);
    // The header's fields are hwndFrom, idFrom and code.
    NMHDR header{owner, 1, c.code};
    EXPECT_EQ(SendMessageA(dlg, WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&header)), c.result);
  }
  // The colour messages answer the procedure's own value.
  EXPECT_EQ(SendMessageA(dlg, WM_CTLCOLORDLG, 0, reinterpret_cast<LPARAM>(dlg)),
            reinterpret_cast<LRESULT>(GetStockObject(GRAY_BRUSH)));
}

TEST_F(Dialogs, EndDialogFromATimerEndsTheModalLoopAfterTheHandler) {
  int timerCalls = 0;
  bool aliveAfterEnd = false, ownerEnabledInside = true;
  Record().handler = [&](HWND hDlg, UINT msg, WPARAM wParam, LPARAM) -> std::optional<INT_PTR> {
    // The timer is started when the dialog is set up and fires in the modal loop.
    if (msg == WM_INITDIALOG) SetTimer(hDlg, 7, 100, nullptr);
    if (msg != WM_TIMER || wParam != 7) return std::nullopt;
    ++timerCalls;
    // The owner is disabled for as long as the modal dialog runs.
    ownerEnabledInside = IsWindowEnabled(owner);
    EndDialog(hDlg, 42);
    aliveAfterEnd = IsWindow(hDlg);  // EndDialog only marks the dialog
    // Killing the timer keeps it from firing a second time before the loop ends.
    KillTimer(hDlg, 7);
    return TRUE;
  };
  // DialogBoxParamA answers the value given to EndDialog.
  EXPECT_EQ(DialogBoxParamA(module, MAKEINTRESOURCEA(IDD_SETTINGS), owner, TestDialogProc, 5), 42);
  EXPECT_EQ(timerCalls, 1);
  EXPECT_TRUE(aliveAfterEnd);
  EXPECT_FALSE(ownerEnabledInside);
  EXPECT_TRUE(IsWindowEnabled(owner));
  // By the time DialogBoxParamA returns, no dialog titled "Settings" exists any more.
  EXPECT_EQ(FindWindowA("#32770", "Settings"), nullptr);
}

TEST_F(Dialogs, KeysAndCloseEndTheModalDialog) {
  struct Case {
    const char* name;
    std::function<void(HWND)> script;  // queues the steps; gets the dialog once it exists
    INT_PTR result;
    std::string command;
  };
  // Set at WM_INITDIALOG, for the case that posts WM_CLOSE to the dialog.
  HWND dialog = nullptr;
  const Case cases[] = {
      {"Esc is Cancel", [](HWND) { ScriptKey(VK_ESCAPE); }, IDCANCEL, "BN_CLICKED 2"},
      {"Enter in an edit presses the default button", [](HWND) { ScriptKey(VK_RETURN); }, IDOK, "BN_CLICKED 1"},
      {"Enter on another push button presses it",
       [](HWND) {
         Script("shift", [] { PressKey(VK_SHIFT); });
         ScriptKey(VK_TAB);  // back from the name edit to Cancel
         Script("unshift", [] { ReleaseKey(VK_SHIFT); });
         ScriptKey(VK_RETURN);
       },
       IDCANCEL, "BN_CLICKED 2"},
      {"the default stays OK after the focus visited Cancel",
       [](HWND) {
         Script("shift", [] { PressKey(VK_SHIFT); });
         ScriptKey(VK_TAB);
         Script("unshift", [] { ReleaseKey(VK_SHIFT); });
         ScriptKey(VK_TAB);  // on to the name edit again
         ScriptKey(VK_RETURN);
       },
       IDOK, "BN_CLICKED 1"},
      {"WM_CLOSE is Cancel", [&](HWND) { Script("close", [&] { PostMessageA(dialog, WM_CLOSE, 0, 0); }); }, IDCANCEL,
       "BN_CLICKED 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool ownerEnabledInside = true;
    // Each case starts from an empty record.
    Record() = {};
    Record().handler = [&](HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) -> std::optional<INT_PTR> {
      if (msg == WM_INITDIALOG) {
        dialog = hDlg;
        // Script steps run in order while the modal loop waits. This one is queued before the
        // case's own steps, so it reads the owner while the dialog is still up.
        Script("look at the owner", [&] { ownerEnabledInside = IsWindowEnabled(owner); });
        c.script(hDlg);
      }
      return EndOnOkOrCancel(hDlg, msg, wParam, lParam);
    };
    EXPECT_EQ(DialogBoxParamA(module, MAKEINTRESOURCEA(IDD_SETTINGS), owner, TestDialogProc, 0), c.result);
    ASSERT_FALSE(Record().lines.empty());
    // The last logged line is the button click that ended the dialog.
    EXPECT_EQ(Record().lines.back(), c.command);
    EXPECT_FALSE(ownerEnabledInside);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(IsWindow(dialog));
    // Clears any script step a case left unused, so none reaches the next case.
    ClearScript();
  }
}

// A program's own GetMessageA loop run from inside a modal dialog, with the script run out, is a stuck loop
// too: it is told once and gets WM_QUIT, instead of waiting forever or spinning on the stuck handler; the
// dialog's loop then finds itself stuck and ends as IDCANCEL.
TEST_F(Dialogs, APrivateLoopInsideAModalDialogEndsWhenTheScriptRunsOut) {
  Lines stuck;
  SetStuckLoopHandler([&](const std::string& loop) {
    stuck.push_back(loop);
    if (stuck.size() == 5) PostQuitMessage(99);  // lets a spinning loop go, so the test can tell
  });
  BOOL privateResult = -2;
  MSG last{};
  Record().handler = [&](HWND hDlg, UINT msg, WPARAM, LPARAM) -> std::optional<INT_PTR> {
    // The posted WM_USER starts the private loop from within the dialog's own loop, after setup.
    if (msg == WM_INITDIALOG) PostMessageA(hDlg, WM_USER, 0, 0);
    if (msg != WM_USER) return std::nullopt;
    MSG m;
    while ((privateResult = GetMessageA(&m, nullptr, 0, 0)) > 0) DispatchMessageA(&m);
    last = m;
    return TRUE;
  };
  EXPECT_EQ(DialogBoxParamA(module, MAKEINTRESOURCEA(IDD_SETTINGS), owner, TestDialogProc, 0), IDCANCEL);
  EXPECT_EQ(privateResult, 0);
  EXPECT_EQ(last.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(last.wParam, 0u);
  // Only two loops are reported stuck, so the handler never reaches five and never posts quit code
  // 99. The WM_QUIT with 0 comes from the stuck private loop being ended.
  EXPECT_EQ(stuck, (Lines{"GetMessageA inside DialogBox \"Settings\"", "DialogBox \"Settings\""}));
  MSG left;
  EXPECT_FALSE(PeekMessageA(&left, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "the quit was for the private loop";
  ClearRecords();
}

TEST_F(Dialogs, AMissingTemplateGivesMinusOne) {
  struct Case {
    const char* name;
    HMODULE module;
    LPCSTR templateName;
  };
  const Case cases[] = {
      {"no such id", module, MAKEINTRESOURCEA(999)},
      {"no such name", module, "NoSuchDialog"},
      {"the program has no dialogs", nullptr, MAKEINTRESOURCEA(IDD_SETTINGS)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DialogBoxParamA(c.module, c.templateName, owner, TestDialogProc, 0), -1);
    EXPECT_EQ(CreateDialogParamA(c.module, c.templateName, owner, TestDialogProc, 0), nullptr);
    EXPECT_TRUE(IsWindowEnabled(owner));
  }
  // A null template fails the same way: -1 from DialogBoxIndirectParamA and no window from
  // CreateDialogIndirectParamA.
  EXPECT_EQ(DialogBoxIndirectParamA(nullptr, nullptr, owner, TestDialogProc, 0), -1);
  EXPECT_EQ(CreateDialogIndirectParamA(nullptr, nullptr, owner, TestDialogProc, 0), nullptr);
  EXPECT_EQ(TakeLines(), Lines{});
}

TEST_F(Dialogs, AcceleratorsSendCommandsWithHighWordOne) {
  HACCEL table = LoadAcceleratorsA(module, MAKEINTRESOURCEA(IDA_SETTINGS));
  ASSERT_NE(table, nullptr);
  // With a null buffer, CopyAcceleratorTableA answers the entry count: four.
  EXPECT_EQ(CopyAcceleratorTableA(table, nullptr, 0), 4);
  struct Case {
    const char* name;
    std::vector<UINT> held;
    UINT msg;
    WPARAM key;
    int command;  // 0: not translated
  };
  // A virtual-key entry matches only with exactly its modifiers held, and only on key-down. A
  // character entry matches its case.
  const Case cases[] = {
      {"Ctrl+S", {VK_CONTROL}, WM_KEYDOWN, 'S', IDM_SAVE},
      {"S alone", {}, WM_KEYDOWN, 'S', 0},
      {"Ctrl+S released", {VK_CONTROL}, WM_KEYUP, 'S', 0},
      {"F5", {}, WM_KEYDOWN, VK_F5, IDM_REFRESH},
      {"Shift+F5 is another key", {VK_SHIFT}, WM_KEYDOWN, VK_F5, 0},
      {"Ctrl+Shift+Q", {VK_CONTROL, VK_SHIFT}, WM_KEYDOWN, 'Q', IDM_QUIT},
      {"Ctrl+Q lacks Shift", {VK_CONTROL}, WM_KEYDOWN, 'Q', 0},
      {"the character r", {}, WM_CHAR, 'r', IDM_RESET},
      {"the character R", {}, WM_CHAR, 'R', 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (UINT vk : c.held) PressKey(vk);
    // Pumps the held keys through so TranslateAcceleratorA sees them down.
    PumpMessages();
    ClearLog();
    // The fields are hwnd, message, wParam, lParam, time and pt.
    MSG msg{owner, c.msg, c.key, 0, 0, {}};
    EXPECT_EQ(TranslateAcceleratorA(owner, table, &msg), c.command ? 1 : 0);
    std::vector<WPARAM> commands;
    for (const auto& e : Recorder::Get().Entries())
      if (e.hwnd == owner && e.msg == WM_COMMAND && e.lParam == 0) commands.push_back(e.wParam);
    EXPECT_EQ(commands, c.command ? std::vector<WPARAM>{MAKEWPARAM(c.command, 1)} : std::vector<WPARAM>{});
    for (UINT vk : c.held) ReleaseKey(vk);
    PumpMessages();
  }
  EXPECT_TRUE(DestroyAcceleratorTable(table));
  // A second destroy of the same table fails.
  EXPECT_FALSE(DestroyAcceleratorTable(table));
}

TEST_F(Dialogs, AGrayedMenuCommandTakesTheKeyWithoutACommand) {
  ACCEL accel{FVIRTKEY, VK_F5, IDM_REFRESH};
  HACCEL table = CreateAcceleratorTableA(&accel, 1);
  HMENU menu = CreateMenu();
  AppendMenuA(menu, MF_STRING | MF_GRAYED, IDM_REFRESH, "Refresh");
  SetMenu(owner, menu);
  ClearLog();
  MSG msg{owner, WM_KEYDOWN, VK_F5, 0, 0, {}};
  // The key still counts as translated. The menu only gets WM_INITMENU, with no WM_COMMAND for the
  // grayed item.
  EXPECT_EQ(TranslateAcceleratorA(owner, table, &msg), 1);
  EXPECT_EQ(Log({WM_NCPAINT, WM_ERASEBKGND, WM_PAINT}), Lines{"owner WM_INITMENU"});
  DestroyAcceleratorTable(table);
}

TEST_F(Dialogs, DlgItemIntReadsSignedAndUnsignedNumbers) {
  HWND dlg = Settings();
  struct Case {
    const char* text;
    BOOL isSigned;
    UINT value;
    BOOL translated;
  };
  // Spaces around the number are allowed, but junk, inner spaces, an empty text or a lone '-' are
  // not. Unsigned reading refuses '-' and stops at 4294967295. Signed reading spans -2147483648 to
  // 2147483647, and -2147483648 comes back as 0x80000000.
  const Case cases[] = {
      {"-5", TRUE, static_cast<UINT>(-5), TRUE},
      {"-5", FALSE, 0, FALSE},
      {"42", FALSE, 42, TRUE},
      {"  7  ", TRUE, 7, TRUE},
      {"12abc", TRUE, 0, FALSE},
      {"abc", FALSE, 0, FALSE},
      {"", TRUE, 0, FALSE},
      {"-", TRUE, 0, FALSE},
      {"1 2", TRUE, 0, FALSE},
      {"4294967295", FALSE, 4294967295u, TRUE},
      {"4294967296", FALSE, 0, FALSE},
      {"2147483647", TRUE, 2147483647u, TRUE},
      {"2147483648", TRUE, 0, FALSE},
      {"-2147483648", TRUE, 0x80000000u, TRUE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << '"' << c.text << '"' << (c.isSigned ? " signed" : " unsigned"));
    SetDlgItemTextA(dlg, IDC_NAME, c.text);
    // Starts translated at the opposite of the expected value, so the check proves the call wrote
    // it.
    BOOL translated = !c.translated;
    EXPECT_EQ(GetDlgItemInt(dlg, IDC_NAME, &translated, c.isSigned), c.value);
    EXPECT_EQ(translated, c.translated);
    // A null translated pointer is accepted and gives the same value.
    EXPECT_EQ(GetDlgItemInt(dlg, IDC_NAME, nullptr, c.isSigned), c.value);
  }
  BOOL translated = TRUE;
  // A missing control answers 0 and sets translated to FALSE.
  EXPECT_EQ(GetDlgItemInt(dlg, 4242, &translated, TRUE), 0u);
  EXPECT_FALSE(translated);

  SetDlgItemInt(dlg, IDC_NAME, static_cast<UINT>(-5), TRUE);
  EXPECT_EQ(Text(dlg, IDC_NAME), "-5");
  SetDlgItemInt(dlg, IDC_NAME, static_cast<UINT>(-5), FALSE);
  // Read unsigned, -5 is 2^32 - 5 = 4294967291.
  EXPECT_EQ(Text(dlg, IDC_NAME), "4294967291");
}

// A page's dialog (a WS_CHILD template) made with the desktop as its parent is
// a top-level window: made, shown, owning a modal dialog and destroyed
// without anyone waiting for the desktop, which belongs to no thread.
TEST_F(Dialogs, AChildOfTheDesktopIsATopLevelWindow) {
  const std::vector<ItemSpec> ok = {{nullptr, 0x0080, "OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 7, 7, 50, 14},
                                    {nullptr, 0x0080, "Cancel", IDCANCEL, WS_TABSTOP, 60, 7, 50, 14}};
  HWND desktop = GetDesktopWindow();
  // A WS_CHILD | DS_CONTROL template with the desktop as parent, made with WM_INITDIALOG parameter
  // 9.
  HWND page = MakeDialog(BuildTemplate(WS_CHILD | DS_CONTROL, "Page", ok), TestDialogProc, desktop, 9);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(TakeLines(), Lines{"WM_INITDIALOG 9"});
  EXPECT_EQ(GetParent(page), desktop);
  ShowWindow(page, SW_SHOW);
  PumpDialog(page);
  EXPECT_TRUE(IsWindowVisible(page));
  EXPECT_EQ(SendMessageA(desktop, WM_GETTEXTLENGTH, 0, 0), 0) << "the desktop answers on the sender's thread";

  // Both flags start opposite to what the checks expect, so the script must have set them.
  bool pageEnabledInside = true, desktopEnabledInside = false;
  Record().handler = EndOnOkOrCancel;
  // This runs inside the modal loop, while the modal dialog is up.
  Script("look at the owners", [&] {
    pageEnabledInside = IsWindowEnabled(page);
    desktopEnabledInside = IsWindowEnabled(desktop);
  });
  // Escape is queued to end the modal dialog as IDCANCEL.
  ScriptKey(VK_ESCAPE);
  auto modal = BuildTemplate(WS_POPUP | WS_CAPTION | DS_MODALFRAME, "Modal", ok);
  // An in-memory template with no module, owned by the page.
  EXPECT_EQ(DialogBoxIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(modal.data()), page, TestDialogProc, 0),
            IDCANCEL);
  EXPECT_FALSE(pageEnabledInside) << "the child of the desktop is its own top-level window: the owner";
  EXPECT_TRUE(desktopEnabledInside);
  // The page is enabled again once the modal dialog has ended.
  EXPECT_TRUE(IsWindowEnabled(page));

  EXPECT_TRUE(DestroyWindow(page));
  EXPECT_FALSE(IsWindow(page));
}

}  // namespace
}  // namespace host::user::testing
