// The tracked menu on the screen: the "#32768" window drawn in the Windows 95 look while the loop runs, the
// screen put back afterwards, and the keys and mouse it takes.
#include <host/gdi.h>
#include <host/station.h>

#include <cstdlib>

#include "user_test_support.h"

namespace host::user::testing {
namespace {

using Lines = std::vector<std::string>;

// Open, a separator, grayed Save, the Zoom submenu, checked Grid, Exit with its accelerator. Tracked at
// 50,60, the rows lie at 63 (Open), 81 (separator), 90, 108, 126 and 144 (Exit), 18 pixels each.
constexpr int kMenuX = 50, kMenuY = 60;
constexpr int kRowY[] = {72, 85, 99, 117, 135, 153};  // the middle of each row
constexpr int kItemX = 90;

HMENU SampleMenu() {
  HMENU popup = CreatePopupMenu();
  AppendMenuA(popup, MF_STRING, 101, "&Open");
  AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(popup, MF_STRING | MF_GRAYED, 102, "&Save");
  HMENU zoom = CreatePopupMenu();
  AppendMenuA(zoom, MF_STRING, 201, "Zoom &2x");
  AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(zoom), "&Zoom");
  AppendMenuA(popup, MF_STRING | MF_CHECKED, 103, "&Grid");
  AppendMenuA(popup, MF_STRING, 109, "E&xit\tAlt+F4");
  return popup;
}

class MenuWindow : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    owner = Make("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {0, 0, 400, 300});
    PumpMessages();
    ClearLog();
  }
  UINT Track(HMENU menu) { return TrackPopupMenu(menu, TPM_RETURNCMD, kMenuX, kMenuY, 0, owner, nullptr); }
  static COLORREF Sys(int index) { return GetSysColor(index); }
  static int Count(const RECT& area, COLORREF colour) {
    int n = 0;
    for (COLORREF c : host::gdi::ScreenPixels(area)) n += c == colour;
    return n;
  }
  std::string ShotPath(const std::string& name) const {
    const char* dir = std::getenv("OVX_SCREENSHOT_DIR");
    return (dir && *dir ? std::string(dir) : root()) + "/" + name;
  }
  HWND owner = nullptr;
};

TEST_F(MenuWindow, TheTrackedMenuIsDrawnWhileTheLoopRunsAndTheScreenIsPutBackAfter) {
  HMENU menu = SampleMenu();
  RECT area{kMenuX - 5, kMenuY - 5, kMenuX + 200, kMenuY + 200};
  auto before = host::gdi::ScreenPixels(area);
  HWND shown = nullptr;
  RECT frame{};
  ScriptMove(kItemX, kRowY[0]);  // Open becomes hot
  Script("look at the menu", [&] {
    shown = FindWindowA("#32768", nullptr);
    ASSERT_NE(shown, nullptr);
    GetWindowRect(shown, &frame);
    EXPECT_EQ(frame.left, kMenuX);
    EXPECT_EQ(frame.top, kMenuY);
    EXPECT_EQ(frame.bottom, kMenuY + 3 + 5 * 18 + 9 + 3);
    EXPECT_TRUE(GetWindowLongA(shown, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(GetWindow(shown, GW_OWNER), owner);
    EXPECT_EQ(GetActiveWindow(), owner) << "a menu never takes the activation";
    host::gdi::SaveScreenshot(ShotPath("tracked_menu.png"), {0, 0, 320, 240});
    using host::gdi::ScreenPixel;
    // The raised frame: light and white on the top and left, shadows on the bottom and right.
    EXPECT_EQ(ScreenPixel(frame.left, frame.top + 20), Sys(COLOR_3DLIGHT));
    EXPECT_EQ(ScreenPixel(frame.left + 1, frame.top + 20), Sys(COLOR_3DHILIGHT));
    EXPECT_EQ(ScreenPixel(frame.right - 1, frame.top + 20), Sys(COLOR_3DDKSHADOW));
    EXPECT_EQ(ScreenPixel(frame.right - 2, frame.top + 20), Sys(COLOR_3DSHADOW));
    int width = frame.right - frame.left;
    auto row = [&](int middle) { return RECT{frame.left + 3, middle - 8, frame.right - 3, middle + 9}; };
    // The hot item has the highlight bar and highlight text; the others the menu colours.
    EXPECT_GT(Count(row(kRowY[0]), Sys(COLOR_HIGHLIGHT)), (width - 6) * 18 / 2);
    EXPECT_GT(Count(row(kRowY[0]), Sys(COLOR_HIGHLIGHTTEXT)), 10);
    EXPECT_GT(Count(row(kRowY[5]), Sys(COLOR_MENU)), (width - 6) * 18 / 2);
    EXPECT_GT(Count(row(kRowY[5]), Sys(COLOR_MENUTEXT)), 10);
    EXPECT_EQ(Count(row(kRowY[5]), Sys(COLOR_HIGHLIGHT)), 0);
    // The separator is an etched line: shadow over white.
    EXPECT_EQ(ScreenPixel(frame.left + 10, kRowY[1] - 1), Sys(COLOR_3DSHADOW));
    EXPECT_EQ(ScreenPixel(frame.left + 10, kRowY[1]), Sys(COLOR_3DHILIGHT));
    // Grayed text is embossed: the shadow colour with a white copy, and no menu text colour.
    EXPECT_GT(Count(row(kRowY[2]), Sys(COLOR_3DSHADOW)), 10);
    EXPECT_GT(Count(row(kRowY[2]), Sys(COLOR_3DHILIGHT)), 10);
    EXPECT_EQ(Count(row(kRowY[2]), Sys(COLOR_MENUTEXT)), 0);
    // The check mark in the left column, the submenu arrow at the right end.
    EXPECT_GT(Count({frame.left + 3, kRowY[4] - 8, frame.left + 19, kRowY[4] + 9}, Sys(COLOR_MENUTEXT)), 10);
    EXPECT_EQ(Count({frame.left + 3, kRowY[3] - 8, frame.left + 19, kRowY[3] + 9}, Sys(COLOR_MENUTEXT)), 0);
    EXPECT_GE(Count({frame.right - 16, kRowY[3] - 4, frame.right - 3, kRowY[3] + 5}, Sys(COLOR_MENUTEXT)), 16);
  });
  ScriptKey(VK_ESCAPE);
  EXPECT_EQ(Track(menu), 0u);
  EXPECT_EQ(PendingScriptSteps(), 0u);
  EXPECT_NE(shown, nullptr);
  EXPECT_FALSE(IsWindow(shown));
  EXPECT_EQ(host::gdi::ScreenPixels(area), before) << "the pixels under the menu are back";
  PumpMessages();
  // The release of the key that closed the menu comes after it, to the focus, as on Windows.
  EXPECT_EQ(Log({WM_NCHITTEST, WM_SETCURSOR}),
            (Lines{"owner WM_ENTERMENULOOP", "owner WM_INITMENU", "owner WM_INITMENUPOPUP", "owner WM_EXITMENULOOP",
                   "owner WM_KEYUP"}))
      << "the owner gets no input while the menu has it, and nothing to paint after";
}

TEST_F(MenuWindow, KeysAndTheMouseChooseFromTheDrawnMenu) {
  struct Case {
    const char* what;
    std::function<void()> script;
    UINT chosen;
  };
  const Case cases[] = {
      {"Down goes over the separator and the grayed item is hot too",
       [] {
         for (int i = 0; i < 5; ++i) ScriptKey(VK_DOWN);  // Open, Save, Zoom, Grid, Exit
         ScriptKey(VK_RETURN);
       },
       109},
      {"Up from nothing is the last item",
       [] {
         ScriptKey(VK_UP);
         ScriptKey(VK_RETURN);
       },
       109},
      {"Down past the end goes round",
       [] {
         for (int i = 0; i < 6; ++i) ScriptKey(VK_DOWN);
         ScriptKey(VK_RETURN);
       },
       101},
      {"a mnemonic chooses", [] { ScriptKey('X'); }, 109},
      {"a grayed item's mnemonic only makes it hot",
       [] {
         ScriptKey('S');
         ScriptKey(VK_RETURN);
       },
       0},
      {"Enter on a submenu chooses nothing",
       [] {
         ScriptKey('Z');
         ScriptKey(VK_RETURN);
       },
       0},
      {"Esc", [] { ScriptKey(VK_ESCAPE); }, 0},
      {"a click on an item", [] { ScriptClick(kItemX, kRowY[4]); }, 103},
      {"a click on a grayed item keeps the menu",
       [] {
         ScriptClick(kItemX, kRowY[2]);
         ScriptKey(VK_ESCAPE);
       },
       0},
      {"a click on the separator keeps the menu",
       [] {
         ScriptClick(kItemX, kRowY[1]);
         ScriptClick(kItemX, kRowY[0]);
       },
       101},
      {"a press elsewhere dismisses it", [] { ScriptClick(300, 250); }, 0},
  };
  HMENU menu = SampleMenu();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.script();
    EXPECT_EQ(Track(menu), c.chosen);
    EXPECT_EQ(PendingScriptSteps(), 0u);
    EXPECT_EQ(FindWindowA("#32768", nullptr), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    PumpMessages();
    AdvanceClock(1000);
  }
  // Only the releases of the keys that closed a menu come after it.
  Lines log = Log({WM_NCHITTEST, WM_SETCURSOR, WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_EXITMENULOOP});
  EXPECT_EQ(log, Lines(8, "owner WM_KEYUP")) << "the menu took every other key and click";
}

TEST_F(MenuWindow, TheSystemMenuOpenedByTheKeyboardStartsOnItsFirstItem) {
  HWND tool = Make("tool", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE, nullptr,
                   {200, 150, 400, 300}, WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
  PumpMessages();
  RECT frame{};
  Script("look at the menu", [&] {
    HWND shown = FindWindowA("#32768", nullptr);
    ASSERT_NE(shown, nullptr);
    GetWindowRect(shown, &frame);
    host::gdi::SaveScreenshot(ShotPath("system_menu.png"));
    // Restore, grayed for a tool window, is hot.
    EXPECT_GT(Count({frame.left + 3, frame.top + 3, frame.right - 3, frame.top + 21}, Sys(COLOR_HIGHLIGHT)), 100);
  });
  ScriptKey(VK_UP);  // round to Close
  ScriptKey(VK_RETURN);
  PressKey(VK_MENU);
  TypeKey(VK_SPACE);
  ReleaseKey(VK_MENU);
  PumpMessages();
  EXPECT_EQ(frame.left, 200 + 4) << "below the caption's left end";
  EXPECT_EQ(frame.top, 150 + 4 + 15);
  EXPECT_FALSE(IsWindow(tool)) << "Close was chosen";
}

}  // namespace
}  // namespace host::user::testing
