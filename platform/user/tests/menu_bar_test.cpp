// A window's menu bar: drawn in the non-client area, changed through the menu calls, and its menu loop as
// the mouse, Alt, F10 and Alt+letter drive it (what the window hears, in order).
#include <host/gdi.h>
#include <host/station.h>

#include <cstdlib>

#include "user_test_support.h"

namespace host::user::testing {
namespace {

using Lines = std::vector<std::string>;

// The bar: File (Open, a separator, grayed Save, Exit), View (Redraw, Zoom In), the command Go and the
// grayed command Stop.
class MenuBar : public UserTest {
 protected:
  // The ids are 101, 102 and 109 in File, 201 and 202 in View, and 301 and 302 on the bar. The
  // window is made with the bar already attached.
  void SetUp() override {
    UserTest::SetUp();
    file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 101, "&Open");
    AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(file, MF_STRING | MF_GRAYED, 102, "&Save");
    AppendMenuA(file, MF_STRING, 109, "E&xit");
    view = CreatePopupMenu();
    AppendMenuA(view, MF_STRING, 201, "&Redraw");
    AppendMenuA(view, MF_STRING, 202, "Zoom &In");
    bar = CreateMenu();
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "&View");
    AppendMenuA(bar, MF_STRING, 301, "&Go");
    AppendMenuA(bar, MF_STRING | MF_GRAYED, 302, "&Stop");
    hwnd = Make("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {0, 0, 400, 300}, 0, "Recorder", bar);
    PumpMessages();
    ClearLog();
  }

  // The screen rectangle of the bar item at a position; if the call fails, that counts as a test
  // failure.
  RECT Item(UINT position) {
    RECT r{};
    EXPECT_TRUE(GetMenuItemRect(hwnd, bar, position, &r));
    return r;
  }
  static POINT Middle(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  // The middle of a popup's row when it dropped down below bar item `position` (3-pixel frame, 18-pixel rows,
  // a 9-pixel separator).
  POINT Row(UINT position, int row, int separatorsAbove = 0) {
    // For example, Exit below File is row 2 with one separator above it: y = bottom + 3 + 36 + 9 +
    // 9 = bottom + 57. x is 30 pixels in from the item's left edge.
    RECT below = Item(position);
    return {below.left + 30, below.bottom + 3 + 18 * row + 9 * separatorsAbove + 9};
  }
  std::string ShotPath(const std::string& name) const {
    // OVX_SCREENSHOT_DIR is used when it is set and not empty; otherwise the screenshots go under
    // root().
    const char* dir = std::getenv("OVX_SCREENSHOT_DIR");
    return (dir && *dir ? std::string(dir) : root()) + "/" + name;
  }
  // Counts the screen pixels in the area that exactly match the colour.
  static int Count(const RECT& area, COLORREF colour) {
    int n = 0;
    for (COLORREF c : host::gdi::ScreenPixels(area)) n += c == colour;
    return n;
  }

  // Names a menu handle for the trace: one of the three menus, "null" for no handle, or "?" for
  // any other handle.
  std::string MenuName(LPARAM handle) {
    HMENU menu = reinterpret_cast<HMENU>(handle);
    return menu == bar ? "bar" : menu == file ? "file" : menu == view ? "view" : menu ? "?" : "null";
  }
  // Joins the names of the set bits with "|" in table order, so expected lines always read GRAYED
  // before HILITE before MOUSE.
  static std::string Flags(UINT flags) {
    const std::pair<UINT, const char*> names[] = {{MF_GRAYED, "GRAYED"},   {MF_DISABLED, "DISABLED"},
                                                  {MF_CHECKED, "CHECKED"}, {MF_POPUP, "POPUP"},
                                                  {MF_HILITE, "HILITE"},   {MF_MOUSESELECT, "MOUSE"}};
    std::string text;
    for (auto [bit, name] : names)
      if (flags & bit) text += (text.empty() ? "" : "|") + std::string(name);
    return text;
  }
  // The menu messages the window heard, with what they carry.
  Lines Trace() {
    Lines lines;
    for (const Logged& e : Recorder::Get().Entries()) {
      if (e.hwnd != hwnd) continue;
      switch (e.msg) {
        case WM_SYSCOMMAND:
          // The low four bits of a system-command code are masked off before comparing.
          // SC_KEYMENU's lParam carries the letter, or 0 when F10 or Alt alone opened the loop.
          if ((e.wParam & 0xFFF0) == SC_KEYMENU)
            lines.push_back(e.lParam ? "SC_KEYMENU '" + std::string(1, static_cast<char>(e.lParam)) + "'"
                                     : "SC_KEYMENU 0");
          else if ((e.wParam & 0xFFF0) == SC_MOUSEMENU)
            lines.push_back("SC_MOUSEMENU");
          break;
        case WM_ENTERMENULOOP:
          lines.push_back("ENTERMENULOOP " + std::to_string(e.wParam));
          break;
        case WM_EXITMENULOOP:
          lines.push_back("EXITMENULOOP " + std::to_string(e.wParam));
          break;
        case WM_INITMENU:
          // WM_INITMENU's wParam holds the menu handle, so it is cast to reuse MenuName.
          lines.push_back("INITMENU " + MenuName(static_cast<LPARAM>(e.wParam)));
          break;
        case WM_INITMENUPOPUP:
          // The low word of lParam is the popup's position on the bar; a non-zero high word marks
          // the system menu.
          lines.push_back("INITMENUPOPUP " + MenuName(static_cast<LPARAM>(e.wParam)) + " " +
                          std::to_string(LOWORD(e.lParam)) + (HIWORD(e.lParam) ? " system" : ""));
          break;
        case WM_MENUSELECT:
          // A high word of 0xFFFF in wParam means the menu closed; the trace then shows which menu
          // lParam names.
          if (HIWORD(e.wParam) == 0xFFFF)
            lines.push_back("MENUSELECT end " + MenuName(e.lParam));
          else
            lines.push_back("MENUSELECT " + MenuName(e.lParam) + " " + std::to_string(LOWORD(e.wParam)) + " " +
                            Flags(HIWORD(e.wParam)));
          break;
        case WM_COMMAND:
          lines.push_back("COMMAND " + std::to_string(LOWORD(e.wParam)));
          break;
      }
    }
    return lines;
  }

  HMENU file = nullptr, view = nullptr, bar = nullptr;
  HWND hwnd = nullptr;
};

TEST_F(MenuBar, TheBarIsDrawnBelowTheCaptionAndFollowsItsItems) {
  const int frame = GetSystemMetrics(SM_CXFRAME), caption = GetSystemMetrics(SM_CYCAPTION);
  const int height = GetSystemMetrics(SM_CYMENU);
  RECT fileItem = Item(0), viewItem = Item(1), goItem = Item(2), stopItem = Item(3);
  // The first item starts at the frame's inner edge, just below the caption, and is SM_CYMENU
  // high.
  EXPECT_EQ(fileItem.left, frame);
  EXPECT_EQ(fileItem.top, frame + caption);
  EXPECT_EQ(fileItem.bottom - fileItem.top, height);
  EXPECT_EQ(viewItem.left, fileItem.right);  // side by side, left to right
  EXPECT_EQ(goItem.left, viewItem.right);
  RECT client;
  GetClientRect(hwnd, &client);
  POINT clientTop{0, 0};
  ClientToScreen(hwnd, &clientTop);
  EXPECT_EQ(clientTop.y, fileItem.bottom) << "the client area starts below the bar";
  RECT none;
  // Position 4 is past the last of the bar's four items.
  EXPECT_FALSE(GetMenuItemRect(hwnd, bar, 4, &none));
  EXPECT_FALSE(GetMenuItemRect(hwnd, file, 0, &none)) << "a popup that is not dropped down has no place";

  const COLORREF text = GetSysColor(COLOR_MENUTEXT), shadow = GetSysColor(COLOR_3DSHADOW);
  const COLORREF light = GetSysColor(COLOR_3DHILIGHT);
  struct Seen {
    const char* what;
    RECT item;
    bool textColour, embossed;
  };
  const Seen seen[] = {
      {"File", fileItem, true, false},
      {"Go", goItem, true, false},
      {"Stop is grayed: embossed", stopItem, false, true},
  };
  for (const Seen& s : seen) {
    SCOPED_TRACE(s.what);
    // Enabled items show menu-text pixels. The grayed Stop shows none; it is drawn with both
    // shadow and highlight colours instead.
    EXPECT_EQ(Count(s.item, text) > 0, s.textColour);
    EXPECT_EQ(Count(s.item, shadow) > 0 && Count(s.item, light) > 0, s.embossed);
  }
  // From 2 pixels past Stop to x = 390, the rest of the bar must be plain menu colour in every
  // pixel.
  RECT gap{stopItem.right + 2, stopItem.top, 390, stopItem.bottom};
  EXPECT_EQ(Count(gap, GetSysColor(COLOR_MENU)), (gap.right - gap.left) * (gap.bottom - gap.top));

  // The & underlines its letter: without it the label has fewer text pixels.
  const int underlined = Count(fileItem, text);
  // The same label without "&" has no underline, so it must have fewer text pixels, though still
  // some.
  ASSERT_TRUE(ModifyMenuA(bar, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(file), "File"));
  ASSERT_TRUE(DrawMenuBar(hwnd));
  EXPECT_GT(underlined, Count(Item(0), text));
  EXPECT_GT(Count(Item(0), text), 0);

  // Graying a bar item by position, and enabling one, show at the next DrawMenuBar.
  EXPECT_EQ(EnableMenuItem(bar, 1, MF_BYPOSITION | MF_GRAYED), (UINT)MF_ENABLED);
  EXPECT_EQ(EnableMenuItem(bar, 3, MF_BYPOSITION | MF_ENABLED), (UINT)MF_GRAYED);
  // For a popup, the high byte of the state is the popup's item count: View has 2, so the state is
  // (2 << 8) | MF_POPUP | MF_GRAYED.
  EXPECT_EQ(GetMenuState(bar, 1, MF_BYPOSITION), (2u << 8) | MF_POPUP | MF_GRAYED);
  EXPECT_EQ(GetMenuState(bar, 302, MF_BYCOMMAND), (UINT)MF_ENABLED);
  EXPECT_EQ(EnableMenuItem(bar, 4, MF_BYPOSITION | MF_GRAYED), 0xFFFFFFFFu) << "past the last item";
  DrawMenuBar(hwnd);
  // After DrawMenuBar, the grayed View shows no text-colour pixels, while the enabled Stop does.
  EXPECT_EQ(Count(viewItem, text), 0);
  EXPECT_GT(Count(stopItem, text), 0);

  // A window without a menu has no bar; SetMenu gives it one.
  HWND plain = Make("plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {20, 200, 300, 400});
  PumpMessages();
  POINT plainTop{0, 0};
  ClientToScreen(plain, &plainTop);
  HMENU second = CreateMenu();
  AppendMenuA(second, MF_STRING, 401, "&Only");
  ASSERT_TRUE(SetMenu(plain, second));
  PumpMessages();
  POINT withBar{0, 0};
  ClientToScreen(plain, &withBar);
  // SetMenu pushes the client area down by exactly one menu bar's height.
  EXPECT_EQ(withBar.y - plainTop.y, height);
  RECT only{};
  ASSERT_TRUE(GetMenuItemRect(plain, second, 0, &only));
  EXPECT_GT(Count(only, text), 0);
  host::gdi::SaveScreenshot(ShotPath("menu_bar.png"), {0, 0, 400, 300});
}

// What the window hears as a person drives the bar; each case chooses (or not) as its last line says.
TEST_F(MenuBar, TheLoopSendsItsMessagesAsTheSelectionMoves) {
  struct Case {
    const char* what;
    std::function<void()> script, open;
    Lines expected;
  };
  // In each case the script is queued first and runs inside the loop that open starts.
  const Case cases[] = {
      {"a click on File, then on Open",
       [&] { ScriptClick(Row(0, 0).x, Row(0, 0).y); },
       [&] { Click(Middle(Item(0)).x, Middle(Item(0)).y); },
       {"SC_MOUSEMENU", "ENTERMENULOOP 0", "INITMENU bar", "MENUSELECT bar 0 POPUP|HILITE|MOUSE",
        "INITMENUPOPUP file 0", "MENUSELECT file 101 HILITE|MOUSE", "MENUSELECT end null", "EXITMENULOOP 0",
        "COMMAND 101"}},
      {"Alt+F, Down twice over the separator and the grayed Save, Enter",
       [] {
         // From Open, Down skips the separator and lands on the grayed Save, which can be selected
         // but is not chosen. A second Down reaches Exit, so the command is 109.
         ScriptKey(VK_DOWN);
         ScriptKey(VK_DOWN);
         ScriptKey(VK_RETURN);
       },
       [] {
         PressKey(VK_MENU);
         TypeKey('F');
         ReleaseKey(VK_MENU);
       },
       {"SC_KEYMENU 'f'", "ENTERMENULOOP 0", "INITMENU bar", "MENUSELECT bar 0 POPUP|HILITE", "INITMENUPOPUP file 0",
        "MENUSELECT file 101 HILITE", "MENUSELECT file 102 GRAYED|HILITE", "MENUSELECT file 109 HILITE",
        "MENUSELECT end null", "EXITMENULOOP 0", "COMMAND 109"}},
      {"F10, Right, Down opens View, Enter",
       [] {
         // F10 selects File without opening it. Right moves to View, and Down drops View down with
         // Redraw selected.
         ScriptKey(VK_RIGHT);
         ScriptKey(VK_DOWN);
         ScriptKey(VK_RETURN);
       },
       [] { TypeKey(VK_F10); },
       {"SC_KEYMENU 0", "ENTERMENULOOP 0", "INITMENU bar", "MENUSELECT bar 0 POPUP|HILITE",
        "MENUSELECT bar 1 POPUP|HILITE", "INITMENUPOPUP view 1", "MENUSELECT view 201 HILITE", "MENUSELECT end null",
        "EXITMENULOOP 0", "COMMAND 201"}},
      {"Alt alone selects File; Esc ends",
       [] { ScriptKey(VK_ESCAPE); },
       [] {
         PressKey(VK_MENU);
         ReleaseKey(VK_MENU);
       },
       {"SC_KEYMENU 0", "ENTERMENULOOP 0", "INITMENU bar", "MENUSELECT bar 0 POPUP|HILITE", "MENUSELECT end null",
        "EXITMENULOOP 0"}},
      {"Alt+V, Left drops File down; Esc shuts the popup, a second Esc ends",
       [] {
         // Left moves from View to File and drops it down. The first Esc shuts the popup without a
         // further MENUSELECT, and the second ends the loop.
         ScriptKey(VK_LEFT);
         ScriptKey(VK_ESCAPE);
         ScriptKey(VK_ESCAPE);
       },
       [] {
         PressKey(VK_MENU);
         TypeKey('V');
         ReleaseKey(VK_MENU);
       },
       {"SC_KEYMENU 'v'", "ENTERMENULOOP 0", "INITMENU bar", "MENUSELECT bar 1 POPUP|HILITE", "INITMENUPOPUP view 1",
        "MENUSELECT view 201 HILITE", "MENUSELECT bar 0 POPUP|HILITE", "INITMENUPOPUP file 0",
        "MENUSELECT file 101 HILITE", "MENUSELECT end null", "EXITMENULOOP 0"}},
      {"a click on File, the mouse onto View, a click outside",
       [&] {
         // Moving onto View while File is open switches the open popup. A click outside ends the
         // loop with no command.
         ScriptMove(Middle(Item(1)).x, Middle(Item(1)).y);
         ScriptClick(350, 250);
       },
       [&] { Click(Middle(Item(0)).x, Middle(Item(0)).y); },
       {"SC_MOUSEMENU", "ENTERMENULOOP 0", "INITMENU bar", "MENUSELECT bar 0 POPUP|HILITE|MOUSE",
        "INITMENUPOPUP file 0", "MENUSELECT bar 1 POPUP|HILITE|MOUSE", "INITMENUPOPUP view 1", "MENUSELECT end null",
        "EXITMENULOOP 0"}},
      {"a click on the command Go",
       [] {},
       [&] { Click(Middle(Item(2)).x, Middle(Item(2)).y); },
       {"SC_MOUSEMENU", "ENTERMENULOOP 0", "INITMENU bar", "MENUSELECT bar 301 HILITE|MOUSE", "MENUSELECT end null",
        "EXITMENULOOP 0", "COMMAND 301"}},
      {"a scripted choice reaches an item of another popup",
       [] { ScriptChooseMenuItem(202); },
       [&] { Click(Middle(Item(0)).x, Middle(Item(0)).y); },
       {"SC_MOUSEMENU", "ENTERMENULOOP 0", "INITMENU bar", "MENUSELECT bar 0 POPUP|HILITE|MOUSE",
        "INITMENUPOPUP file 0", "MENUSELECT end null", "EXITMENULOOP 0", "COMMAND 202"}},
      {"Alt+Q matches no item: a beep and no loop",
       [] {},
       [] {
         // Q matches no mnemonic on the bar. The expected list is then the single SC_KEYMENU line,
         // and this is the only case expected to beep.
         PressKey(VK_MENU);
         TypeKey('Q');
         ReleaseKey(VK_MENU);
       },
       {"SC_KEYMENU 'q'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AdvanceClock(1000);  // no double clicks
    PumpMessages();
    ClearLog();
    // Beeps are cleared for each case, so the count below belongs to this case alone.
    host::ClearBeeps();
    c.script();
    c.open();
    PumpMessages();
    EXPECT_EQ(Trace(), c.expected);
    EXPECT_EQ(PendingScriptSteps(), 0u);
    // "#32768" is the class of a dropped-down popup menu window; none may remain once the loop
    // ends.
    EXPECT_EQ(FindWindowA("#32768", nullptr), nullptr) << "the popup went with the loop";
    EXPECT_EQ(GetCapture(), nullptr);
    // One beep is expected exactly when the trace is one line long, which is the Alt+Q case; every
    // other case expects none.
    EXPECT_EQ(host::Beeps().size(), c.expected.size() == 1 ? 1u : 0u);
  }
  // The last loop recorded in TrackedMenus belongs to this window.
  EXPECT_EQ(TrackedMenus().back().owner, hwnd);
}

TEST_F(MenuBar, ThePopupIsDrawnBelowItsItemAndTheSelectionOnTheBar) {
  RECT fileItem = Item(0);
  bool looked = false;
  // This step runs inside the loop while File is dropped down, so the popup and the highlighted
  // bar can be examined.
  Script("look at the open menu", [&] {
    looked = true;
    HWND shown = FindWindowA("#32768", nullptr);
    ASSERT_NE(shown, nullptr);
    RECT frame;
    GetWindowRect(shown, &frame);
    EXPECT_EQ(frame.left, fileItem.left);
    EXPECT_EQ(frame.top, fileItem.bottom);
    // The selected bar item is on the highlight bar with its text in the highlight text colour.
    EXPECT_GT(Count(fileItem, GetSysColor(COLOR_HIGHLIGHT)), 0);
    EXPECT_GT(Count(fileItem, GetSysColor(COLOR_HIGHLIGHTTEXT)), 0);
    EXPECT_EQ(Count(fileItem, GetSysColor(COLOR_MENUTEXT)), 0);
    host::gdi::SaveScreenshot(ShotPath("menu_bar_open.png"), {0, 0, 400, 300});
  });
  // The first Escape shuts the popup and the second ends the loop, so the look step must be queued
  // before them.
  ScriptKey(VK_ESCAPE);
  ScriptKey(VK_ESCAPE);
  PressKey(VK_MENU);
  TypeKey('F');
  ReleaseKey(VK_MENU);
  PumpMessages();
  EXPECT_TRUE(looked);
  // Once the loop ends, File loses its highlight and is drawn in the menu-text colour again.
  EXPECT_EQ(Count(fileItem, GetSysColor(COLOR_HIGHLIGHT)), 0) << "the bar is drawn plain again";
  EXPECT_GT(Count(fileItem, GetSysColor(COLOR_MENUTEXT)), 0);
}

// Keys go to the focused child; its Alt+letter opens the bar of its top-level window.
TEST_F(MenuBar, AChildsMenuKeysOpenItsTopLevelWindowsBar) {
  HWND child = Make("c", WS_CHILD | WS_VISIBLE, hwnd, {10, 10, 100, 50});
  SetFocus(child);
  PumpMessages();
  ClearLog();
  // Enter, queued for the loop, chooses Redraw once Alt+V from the child has dropped View down.
  ScriptKey(VK_RETURN);
  PressKey(VK_MENU);
  TypeKey('V');
  ReleaseKey(VK_MENU);
  PumpMessages();
  // Only the top-level window's messages are traced, and no SC_KEYMENU line appears in it. The
  // loop runs on the top-level window's bar, and the command goes to that window.
  EXPECT_EQ(Trace(), (Lines{"ENTERMENULOOP 0", "INITMENU bar", "MENUSELECT bar 1 POPUP|HILITE", "INITMENUPOPUP view 1",
                            "MENUSELECT view 201 HILITE", "MENUSELECT end null", "EXITMENULOOP 0", "COMMAND 201"}));
  // After the loop, the focus is back on the child.
  EXPECT_EQ(GetFocus(), child);
}

}  // namespace
}  // namespace host::user::testing
