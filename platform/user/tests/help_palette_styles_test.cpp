// F1 and WM_HELP, the palette messages, and the dialog styles that place and
// raise a dialog (DS_CENTERMOUSE, DS_SYSMODAL, DS_SETFOREGROUND).
#include <host/user.h>

#include <optional>

#include "dialog_test_support.h"

namespace host::user::testing {
namespace {

using Lines = std::vector<std::string>;

// One WM_HELP that HelpDialogProc received: the dialog it reached, and the HELPINFO copied out of
// lParam so the test can read it after the message has returned.
struct HelpSeen {
  HWND at;
  HELPINFO info;
};

// A function-local static, so the dialog procedure and the tests share one list; SetUp empties it,
// so each test sees only the requests it caused.
std::vector<HelpSeen>& DialogHelp() {
  static std::vector<HelpSeen> seen;
  return seen;
}

// What HelpDialogProc answers to WM_HELP: TRUE means the dialog handled it, and FALSE leaves it to
// default processing, which passes it to the parent. SetUp sets it back to TRUE before every test.
bool& DialogTakesHelp() {
  static bool takes = true;
  return takes;
}

// Answers WM_INITDIALOG with TRUE and records every WM_HELP before answering it; every other
// message gets FALSE, so the dialog's default handling takes care of it.
INT_PTR CALLBACK HelpDialogProc(HWND hDlg, UINT msg, WPARAM, LPARAM lParam) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg != WM_HELP) return FALSE;
  DialogHelp().push_back({hDlg, *reinterpret_cast<HELPINFO*>(lParam)});
  return DialogTakesHelp();
}

// The fixture gives each dialog a visible main window at (0,0)-(400,300) as its owner or parent,
// and it resets the shared help state before each test.
class HelpAndPalettes : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    DialogHelp().clear();
    DialogTakesHelp() = true;
    main = Make("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {0, 0, 400, 300});
    // Creation and activation messages are pumped and then dropped, so the log holds only what the
    // test itself causes.
    PumpMessages();
    ClearLog();
  }
  // Builds a dialog from the caller's style plus DS_SETFONT. The edit control (id 1001) comes
  // first and is a tab stop, and the OK button sits below it. The caller decides whether the
  // dialog is a popup or a child page.
  std::vector<WORD> EditDialog(DWORD style) {
    return BuildTemplate(style | DS_SETFONT, "Help",
                         {{"Edit", 0, "", 1001, WS_TABSTOP | WS_BORDER, 10, 10, 80, 12},
                          {"Button", 0, "OK", IDOK, WS_TABSTOP, 10, 30, 40, 14}});
  }
  // Keeps only the recorded lines that name WM_HELP. These show whether a help request went past
  // the dialog to a recorded window such as main.
  Lines HelpLines() {
    Lines lines;
    for (const auto& line : Log())
      if (line.find("WM_HELP") != std::string::npos) lines.push_back(line);
    return lines;
  }
  HWND main = nullptr;
};

TEST_F(HelpAndPalettes, F1AsksForHelpAboutTheFocusedControlAndTheDialogHears) {
  HWND dlg = MakeDialog(EditDialog(WS_POPUP | WS_CAPTION | WS_VISIBLE), HelpDialogProc, main);
  ASSERT_NE(dlg, nullptr);
  PumpDialog(dlg);
  HWND edit = GetDlgItem(dlg, 1001);
  // The edit control gets focus and a context id. Both must end up in the HELPINFO that F1
  // produces.
  SetFocus(edit);
  EXPECT_TRUE(SetWindowContextHelpId(edit, 4711));
  EXPECT_EQ(GetWindowContextHelpId(edit), 4711u);
  // The cursor position at the moment of the key is what HELPINFO.MousePos must report: (123, 45).
  MoveMouse(123, 45);
  TypeKey(VK_F1);
  PumpDialog(dlg);
  // Exactly one request, so F1 reached the dialog once and was not also delivered by another
  // route.
  ASSERT_EQ(DialogHelp().size(), 1u);
  const HELPINFO& info = DialogHelp()[0].info;
  EXPECT_EQ(DialogHelp()[0].at, dlg);
  EXPECT_EQ(info.cbSize, sizeof(HELPINFO));
  EXPECT_EQ(info.iContextType, HELPINFO_WINDOW);
  EXPECT_EQ(info.iCtrlId, 1001);
  EXPECT_EQ(info.hItemHandle, edit);
  EXPECT_EQ(info.dwContextId, 4711u);
  EXPECT_EQ(info.MousePos.x, 123);
  EXPECT_EQ(info.MousePos.y, 45);
  // The dialog answered it: it goes no further than the dialog, a top-level window.
  EXPECT_EQ(HelpLines(), Lines{});
  // Other keys are no help request.
  DialogHelp().clear();
  // F2 is pressed through the same path but must produce no WM_HELP at all.
  TypeKey(VK_F2);
  PumpDialog(dlg);
  EXPECT_TRUE(DialogHelp().empty());
  DestroyWindow(dlg);
}

TEST_F(HelpAndPalettes, UnansweredHelpClimbsFromAPageLikeChildDialogToItsParent) {
  // A child dialog (as a property page is) that leaves WM_HELP alone: DefWindowProcA passes it up.
  DialogTakesHelp() = false;
  HWND page = MakeDialog(EditDialog(WS_CHILD | WS_VISIBLE | DS_CONTROL), HelpDialogProc, main);
  ASSERT_NE(page, nullptr);
  HWND edit = GetDlgItem(page, 1001);
  SetFocus(edit);
  // The focus change is pumped and the log is cleared, so only the F1 traffic is examined.
  PumpMessages();
  ClearLog();
  HWND item = nullptr;
  // This hook only watches: it notes which control main's WM_HELP names and returns nullopt, so
  // main's usual handling goes on.
  Recorder::Get().answer = [&](HWND hwnd, UINT msg, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (hwnd == main && msg == WM_HELP) item = static_cast<HWND>(reinterpret_cast<HELPINFO*>(lParam)->hItemHandle);
    return std::nullopt;
  };
  TypeKey(VK_F1);
  PumpDialog(page);
  // The hook captures the local item by reference, so it must be removed before the test returns.
  Recorder::Get().answer = nullptr;
  ASSERT_EQ(DialogHelp().size(), 1u);
  EXPECT_EQ(DialogHelp()[0].at, page);
  EXPECT_EQ(HelpLines(), (Lines{"main WM_HELP"}));
  EXPECT_EQ(item, edit) << "the same HELPINFO goes up: it still names the focused control";
  DestroyWindow(page);
}

// The call returns TRUE, and HelpRequests gives back the window, file, command and data exactly as
// they were passed.
TEST_F(HelpAndPalettes, WinHelpIsRecordedForTests) {
  EXPECT_TRUE(WinHelpA(main, "ovxmon.hlp", HELP_CONTEXT, 42));
  auto requests = HelpRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].window, main);
  EXPECT_EQ(requests[0].file, "ovxmon.hlp");
  EXPECT_EQ(requests[0].command, static_cast<UINT>(HELP_CONTEXT));
  EXPECT_EQ(requests[0].data, 42u);
}

// A palette realised in the foreground that changes the 8-bpp system palette: every top-level window is told
// which window realised; realising the same colours again, or in the background, changes nothing and tells no one.
TEST_F(HelpAndPalettes, AForegroundPaletteThatChangesTheSystemPaletteIsAnnounced) {
  // A second top-level window, to show that windows other than the one that realised the palette
  // are told.
  HWND other = Make("other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {50, 50, 250, 250});
  PumpMessages();
  // LOGPALETTE has room for only one entry, so a second PALETTEENTRY is placed right after it. The
  // header then declares palVersion 0x300 with two entries.
  struct {
    LOGPALETTE header;
    PALETTEENTRY more[1];
  } colours{{0x300, 2, {{12, 34, 56, 0}}}, {{65, 43, 21, 0}}};
  HPALETTE palette = CreatePalette(&colours.header);
  // Selects the palette into main's DC in the foreground or background as asked, realises it, puts
  // the old palette back (in the background) and releases the DC.
  auto realise = [&](BOOL background) {
    HDC dc = GetDC(main);
    HPALETTE old = SelectPalette(dc, palette, background);
    RealizePalette(dc);
    SelectPalette(dc, old, TRUE);
    ReleaseDC(main, dc);
  };
  struct Step {
    const char* name;
    BOOL background;
    Lines told;
  };
  // The steps depend on their order. Only the first changes the system palette; the second
  // realises the same colours again, and the third realises in the background.
  const Step steps[] = {
      {"new colours in the foreground", FALSE, {"other WM_PALETTECHANGED", "main WM_PALETTECHANGED"}},
      {"the same colours again", FALSE, {}},
      {"in the background", TRUE, {}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    // The log is cleared for each step, so each step's list holds only the notices that this
    // realisation caused.
    ClearLog();
    realise(step.background);
    Lines told;
    for (const auto& e : Recorder::Get().Entries()) {
      if (e.msg != WM_PALETTECHANGED) continue;
      told.push_back(Recorder::Get().NameOf(e.hwnd) + " WM_PALETTECHANGED");
      // Each notice carries the realising window (main) in wParam, whichever window receives it.
      EXPECT_EQ(reinterpret_cast<HWND>(e.wParam), main) << "wParam names the window that realised";
    }
    EXPECT_EQ(told, step.told);
  }
  DeleteObject(palette);
}

TEST_F(HelpAndPalettes, ActivationOnAPaletteDisplayAsksForTheNewPaletteFirst) {
  HWND other = Make("other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {50, 50, 250, 250});
  PumpMessages();
  ClearLog();
  // other was made last, so main is inactive until this call activates it.
  SetActiveWindow(main);
  Lines order;
  // rfind(..., 0) == 0 tests for a "main " prefix. Only main's palette and activation lines are
  // kept, so their relative order can be compared.
  for (const auto& line : Log())
    if (line.rfind("main ", 0) == 0 &&
        (line.find("QUERYNEWPALETTE") != std::string::npos || line.find("ACTIVATE") != std::string::npos))
      order.push_back(line);
  EXPECT_EQ(order, (Lines{"main WM_QUERYNEWPALETTE", "main WM_NCACTIVATE", "main WM_ACTIVATE"}));
  (void)other;
}

// Returns TRUE for WM_INITDIALOG and FALSE for everything else, so the dialog runs on default
// handling alone.
INT_PTR CALLBACK PlainDialogProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

TEST_F(HelpAndPalettes, DialogStylesPlaceAndRaiseTheDialog) {
  RECT work;
  // The work area gives the corner that a centred dialog is pushed back to when the cursor is near
  // the screen's top-left.
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  struct Case {
    const char* name;
    DWORD style;
    POINT cursor;
    bool topmost;
    std::optional<POINT> centre;  // expected centre of the dialog
    std::optional<POINT> corner;  // expected top-left
  };
  const Case cases[] = {
      {"DS_CENTERMOUSE centres on the cursor", DS_CENTERMOUSE, {300, 250}, false, POINT{300, 250}, std::nullopt},
      {"DS_CENTERMOUSE stays on the work area",
       DS_CENTERMOUSE,
       {2, 3},
       false,
       std::nullopt,
       POINT{work.left, work.top}},
      {"DS_SYSMODAL is topmost", DS_SYSMODAL, {0, 0}, true, std::nullopt, std::nullopt},
      {"DS_SETFOREGROUND", DS_SETFOREGROUND, {0, 0}, false, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cursor is placed before the dialog is created, because the dialog is positioned when it
    // is created.
    SetCursorPos(c.cursor.x, c.cursor.y);
    // The template has no controls; only the dialog's own style varies between cases.
    HWND dlg =
        MakeDialog(BuildTemplate(WS_POPUP | WS_CAPTION | WS_VISIBLE | c.style, "Styled", {}), PlainDialogProc, main);
    ASSERT_NE(dlg, nullptr);
    RECT r;
    GetWindowRect(dlg, &r);
    if (c.centre) {
      // A tolerance of 1 allows for integer halving when the width or height is odd.
      EXPECT_NEAR((r.left + r.right) / 2, c.centre->x, 1);
      EXPECT_NEAR((r.top + r.bottom) / 2, c.centre->y, 1);
    }
    if (c.corner) {
      EXPECT_EQ(r.left, c.corner->x);
      EXPECT_EQ(r.top, c.corner->y);
    }
    // Only the DS_SYSMODAL case expects WS_EX_TOPMOST in the extended style.
    EXPECT_EQ((GetWindowLongA(dlg, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, c.topmost);
    // Every case, not only DS_SETFOREGROUND, expects the new dialog to be the foreground window.
    EXPECT_EQ(GetForegroundWindow(), dlg);
    DestroyWindow(dlg);
    // Destruction and the reactivation it causes are pumped before the next case sets the cursor
    // again.
    PumpMessages();
  }
}

}  // namespace
}  // namespace host::user::testing
