// A window's own scroll bars (WS_HSCROLL, WS_VSCROLL): their values, showing
// and hiding with the frame computed again, drawing in the non-client area,
// hit testing, and the user's presses reported to the window itself.
#include <host/station.h>

#include "controls_test_support.h"

namespace host::user::testing {
namespace {

using Lines = std::vector<std::string>;

// Every test starts from main at 10,20 - 310,220 with only the vertical bar, its creation messages
// pumped and cleared.
class WindowScrollBars : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    main = Make("main", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, nullptr, {10, 20, 310, 220});
    PumpMessages();
    ClearLog();
  }

  RECT ClientOnScreen() {
    RECT r;
    GetClientRect(main, &r);
    // A RECT is two POINTs in a row, so MapWindowPoints turns both corners into screen coordinates
    // at once.
    MapWindowPoints(main, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  // The window's messages about scroll bars, with their codes: "WM_VSCROLL SB_LINEDOWN".
  Lines ScrollLines() {
    Lines lines;
    for (const auto& e : Recorder::Get().Entries()) {
      if (e.hwnd != main) continue;
      switch (e.msg) {
        case WM_NCLBUTTONDOWN:
          lines.push_back(std::string("WM_NCLBUTTONDOWN ") + (e.wParam == HTVSCROLL ? "HTVSCROLL" : "HTHSCROLL"));
          break;
        case WM_SYSCOMMAND:
          // The low four bits of a system command belong to the system, so they are masked off
          // before comparing with SC_VSCROLL.
          lines.push_back((e.wParam & 0xFFF0) == SC_VSCROLL ? "WM_SYSCOMMAND SC_VSCROLL" : "WM_SYSCOMMAND SC_HSCROLL");
          break;
        case WM_VSCROLL:
        case WM_HSCROLL: {
          std::string line = (e.msg == WM_VSCROLL ? "WM_VSCROLL " : "WM_HSCROLL ") + ScrollCodeName(LOWORD(e.wParam));
          WORD code = LOWORD(e.wParam);
          // Only the thumb codes carry a position in the high word, e.g. "WM_VSCROLL SB_THUMBTRACK
          // 15"; a nonzero lParam would be a scroll bar control's handle, which no expected line
          // here has.
          if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) line += " " + std::to_string(HIWORD(e.wParam));
          if (e.lParam) line += " with a handle";
          lines.push_back(line);
          break;
        }
      }
    }
    return lines;
  }

  SCROLLINFO Info(int bar) {
    // Fields start at -1, and the page at 99, so any field GetScrollInfo leaves unfilled shows up.
    SCROLLINFO info{sizeof info, SIF_ALL, -1, -1, 99, -1, -1};
    EXPECT_TRUE(GetScrollInfo(main, bar, &info));
    return info;
  }

  HWND main = nullptr;
};

TEST_F(WindowScrollBars, ValuesShowAndHideTheBars) {
  // A bar of the style starts at 0..100; a window without one has no values until a program sets them.
  SCROLLINFO vertical = Info(SB_VERT);
  EXPECT_EQ(vertical.nMin, 0);
  EXPECT_EQ(vertical.nMax, 100);
  EXPECT_EQ(vertical.nPos, 0);
  SCROLLINFO none{sizeof none, SIF_ALL, 0, 0, 0, 0, 0};
  EXPECT_FALSE(GetScrollInfo(main, SB_HORZ, &none));
  EXPECT_EQ(GetLastError(), 1447u);  // ERROR_NO_SCROLLBARS
  EXPECT_FALSE(GetScrollInfo(main, 5, &none));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  RECT full;
  // Measured with the vertical bar shown, the starting style.
  GetClientRect(main, &full);
  struct Step {
    const char* name;
    std::function<int()> act;
    int result;
    DWORD bars;   // WS_HSCROLL | WS_VSCROLL shown afterwards
    int horzPos;  // SB_HORZ position afterwards
  };
  const Step steps[] = {
      {"a range that does not fit shows the bar",
       [&] {
         // Range 0..99 with a page of 50 scrolls to 99 - 50 + 1 = 50 at most, so the asked 70 is
         // clamped and 50 answered.
         SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 50, 70, 0};
         return SetScrollInfo(main, SB_HORZ, &info, TRUE);
       },
       50, WS_HSCROLL | WS_VSCROLL, 50},
      {"SetScrollPos answers the old position and clamps", [&] { return SetScrollPos(main, SB_HORZ, -4, TRUE); }, 50,
       WS_HSCROLL | WS_VSCROLL, 0},
      {"a page that holds the range hides it",
       [&] {
         // A page of 100 covers all values of 0..99, so nothing scrolls and the bar goes; the
         // answer is the position, 0.
         SCROLLINFO info{sizeof info, SIF_PAGE, 0, 0, 100, 0, 0};
         return SetScrollInfo(main, SB_HORZ, &info, TRUE);
       },
       0, WS_VSCROLL, 0},
      {"SIF_DISABLENOSCROLL keeps a bar that has nothing to scroll",
       [&] {
         // The range 0..0 alone would hide the bar; SIF_DISABLENOSCROLL keeps it shown.
         SCROLLINFO info{sizeof info, SIF_RANGE | SIF_DISABLENOSCROLL, 0, 0, 0, 0, 0};
         return SetScrollInfo(main, SB_VERT, &info, TRUE);
       },
       0, WS_VSCROLL, 0},
      {"equal limits hide a bar", [&] { return SetScrollRange(main, SB_VERT, 3, 3, TRUE); }, TRUE, 0, 0},
      {"different limits show it again", [&] { return SetScrollRange(main, SB_VERT, 0, 10, TRUE); }, TRUE, WS_VSCROLL,
       0},
      {"ShowScrollBar SB_BOTH", [&] { return ShowScrollBar(main, SB_BOTH, TRUE); }, TRUE, WS_HSCROLL | WS_VSCROLL, 0},
      {"ShowScrollBar hides one", [&] { return ShowScrollBar(main, SB_VERT, FALSE); }, TRUE, WS_HSCROLL, 0},
      {"ShowScrollBar hides both", [&] { return ShowScrollBar(main, SB_BOTH, FALSE); }, TRUE, 0, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    ClearLog();
    DWORD before = static_cast<DWORD>(GetWindowLongA(main, GWL_STYLE)) & (WS_HSCROLL | WS_VSCROLL);
    EXPECT_EQ(step.act(), step.result);
    DWORD bars = static_cast<DWORD>(GetWindowLongA(main, GWL_STYLE)) & (WS_HSCROLL | WS_VSCROLL);
    EXPECT_EQ(bars, step.bars);
    EXPECT_EQ(GetScrollPos(main, SB_HORZ), step.horzPos);
    // The client area gives the shown bars their room, and a change of room is a WM_SIZE.
    RECT client;
    GetClientRect(main, &client);
    // full was taken with the vertical bar shown, so the client gains the bar's width when it goes
    // and loses the horizontal bar's height when that one shows.
    EXPECT_EQ(client.right, full.right + GetSystemMetrics(SM_CXVSCROLL) - ((bars & WS_VSCROLL) ? 16 : 0));
    EXPECT_EQ(client.bottom, full.bottom - ((bars & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0));
    Lines sizes;
    for (const auto& line : Log())
      if (line == "main WM_SIZE" || line == "main WM_NCCALCSIZE") sizes.push_back(line);
    // Only a step that changes the shown bars recomputes the frame: one WM_NCCALCSIZE, then one
    // WM_SIZE.
    EXPECT_EQ(sizes, bars == before ? Lines{} : (Lines{"main WM_NCCALCSIZE", "main WM_SIZE"}));
  }
  // EnableScrollBar answers FALSE when the arrows already were so.
  EXPECT_TRUE(EnableScrollBar(main, SB_VERT, ESB_DISABLE_BOTH));
  EXPECT_FALSE(EnableScrollBar(main, SB_VERT, ESB_DISABLE_BOTH));
  EXPECT_TRUE(EnableScrollBar(main, SB_BOTH, ESB_ENABLE_BOTH));
  EXPECT_FALSE(EnableScrollBar(main, 7, ESB_ENABLE_BOTH));
  // A program's SIF_DISABLENOSCROLL leaves the bar disabled; a range that scrolls enables it again.
  ShowScrollBar(main, SB_VERT, TRUE);
  SCROLLINFO fits{sizeof fits, SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL, 0, 4, 10, 0, 0};
  SetScrollInfo(main, SB_VERT, &fits, TRUE);
  // Range 0..4 fits in a page of 10, so SIF_DISABLENOSCROLL has already disabled both arrows and
  // disabling again answers FALSE.
  EXPECT_FALSE(EnableScrollBar(main, SB_VERT, ESB_DISABLE_BOTH));
  SCROLLINFO scrolls{sizeof scrolls, SIF_RANGE | SIF_DISABLENOSCROLL, 0, 40, 0, 0, 0};
  SetScrollInfo(main, SB_VERT, &scrolls, TRUE);
  // 0..40 scrolls again, so the arrows were enabled by that call and enabling answers FALSE.
  EXPECT_FALSE(EnableScrollBar(main, SB_VERT, ESB_ENABLE_BOTH));
}

TEST_F(WindowScrollBars, PressesAreReportedToTheWindowInWindowsOrder) {
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 19, 5, 10, 0};
  SetScrollInfo(main, SB_VERT, &info, TRUE);
  SetScrollInfo(main, SB_HORZ, &info, TRUE);
  PumpMessages();
  RECT c = ClientOnScreen();
  // 8 pixels past the client's right and bottom edges land inside the vertical and horizontal
  // bars.
  int barX = c.right + 8, barY = c.bottom + 8;
  // The thumb: 19 - 5 + 1 = 15 positions over a track of the client height less both arrows.
  int track = (c.bottom - c.top) - 32, thumb = track * 5 / 20, thumbTop = c.top + 16 + (track - thumb) * 10 / 15;
  EXPECT_EQ(SendMessageA(main, WM_NCHITTEST, 0, MAKELPARAM(barX, c.top + 4)), HTVSCROLL);
  EXPECT_EQ(SendMessageA(main, WM_NCHITTEST, 0, MAKELPARAM(c.left + 4, barY)), HTHSCROLL);
  struct Case {
    const char* name;
    std::function<void()> input;
    Lines messages;
  };
  const Case cases[] = {
      {"the bottom arrow",
       [&] { Click(barX, c.bottom - 4); },
       {"WM_NCLBUTTONDOWN HTVSCROLL", "WM_SYSCOMMAND SC_VSCROLL", "WM_VSCROLL SB_LINEDOWN", "WM_VSCROLL SB_ENDSCROLL"}},
      {"the top arrow",
       [&] { Click(barX, c.top + 4); },
       {"WM_NCLBUTTONDOWN HTVSCROLL", "WM_SYSCOMMAND SC_VSCROLL", "WM_VSCROLL SB_LINEUP", "WM_VSCROLL SB_ENDSCROLL"}},
      {"above the thumb",
       [&] { Click(barX, thumbTop - 3); },
       {"WM_NCLBUTTONDOWN HTVSCROLL", "WM_SYSCOMMAND SC_VSCROLL", "WM_VSCROLL SB_PAGEUP", "WM_VSCROLL SB_ENDSCROLL"}},
      {"below the thumb",
       [&] { Click(barX, thumbTop + thumb + 3); },
       {"WM_NCLBUTTONDOWN HTVSCROLL", "WM_SYSCOMMAND SC_VSCROLL", "WM_VSCROLL SB_PAGEDOWN", "WM_VSCROLL SB_ENDSCROLL"}},
      {"the thumb dragged to the end",
       [&] {
         // The drag runs inside the bar's loop, which has the capture by then, as a person's hand would.
         MoveMouse(barX, thumbTop + 2);
         PressButton();
         // Dragging well below the bar takes the thumb to the last position, 15.
         ScriptMove(barX, c.bottom + 40);
         ScriptRelease();
       },
       {"WM_NCLBUTTONDOWN HTVSCROLL", "WM_SYSCOMMAND SC_VSCROLL", "WM_VSCROLL SB_THUMBTRACK 15",
        "WM_VSCROLL SB_THUMBPOSITION 15", "WM_VSCROLL SB_ENDSCROLL"}},
      {"the right arrow of the horizontal bar",
       [&] { Click(c.right - 4, barY); },
       {"WM_NCLBUTTONDOWN HTHSCROLL", "WM_SYSCOMMAND SC_HSCROLL", "WM_HSCROLL SB_LINEDOWN", "WM_HSCROLL SB_ENDSCROLL"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    AdvanceClock(1000);  // no double clicks
    ClearLog();
    k.input();
    PumpMessages();
    EXPECT_EQ(ScrollLines(), k.messages);
    EXPECT_EQ(GetScrollPos(main, SB_VERT), 10) << "the window moves the position, not the bar";
    // Every kind of press ends with the capture released.
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

TEST_F(WindowScrollBars, TheTrackPositionFollowsTheThumbWhileItMoves) {
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 19, 5, 0, 0};
  SetScrollInfo(main, SB_VERT, &info, TRUE);
  PumpMessages();
  std::vector<int> tracked;
  // GetScrollInfo is called inside the WM_VSCROLL, so it sees the loop's current track position.
  Recorder::Get().answer = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (hwnd == main && msg == WM_VSCROLL && LOWORD(wParam) == SB_THUMBTRACK) {
      SCROLLINFO now{sizeof now, SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0, 0};
      GetScrollInfo(main, SB_VERT, &now);
      tracked.push_back(now.nTrackPos);
      SetScrollPos(main, SB_VERT, now.nTrackPos, TRUE);  // as a program follows the thumb
    }
    return std::nullopt;
  };
  RECT c = ClientOnScreen();
  // c.top + 20 lies on the thumb, which at position 0 sits just below the 16-pixel top arrow.
  MoveMouse(c.right + 8, c.top + 20);
  PressButton();
  ScriptMove(c.right + 8, c.top + 60);
  ScriptMove(c.right + 8, c.bottom + 50);
  ScriptRelease();
  PumpMessages();
  // The hook captures tracked by reference, so it is removed before the checks.
  Recorder::Get().answer = nullptr;
  ASSERT_EQ(tracked.size(), 2u);
  EXPECT_GT(tracked[0], 0);
  // The second move goes past the bar's end, so it tracks the last position, 15.
  EXPECT_EQ(tracked[1], 15);
  EXPECT_EQ(GetScrollPos(main, SB_VERT), 15);
}

TEST_F(WindowScrollBars, AHeldArrowRepeatsOnTheStationClockAndAnIdleOneIsStuck) {
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE, 0, 19, 5, 0, 0};
  SetScrollInfo(main, SB_VERT, &info, TRUE);
  PumpMessages();
  RECT c = ClientOnScreen();
  MoveMouse(c.right + 8, c.bottom - 4);
  PressButton();
  // Held 400 ms gives the first repeat and 50 ms more the next, so three SB_LINEDOWN arrive: the
  // press's own and two repeats.
  ScriptAdvanceClock(400);  // the first repeat
  ScriptAdvanceClock(50);   // and the next
  ScriptRelease();
  PumpMessages();
  EXPECT_EQ(ScrollLines(), (Lines{"WM_NCLBUTTONDOWN HTVSCROLL", "WM_SYSCOMMAND SC_VSCROLL", "WM_VSCROLL SB_LINEDOWN",
                                  "WM_VSCROLL SB_LINEDOWN", "WM_VSCROLL SB_LINEDOWN", "WM_VSCROLL SB_ENDSCROLL"}));
  // Held with nothing left in the script: the loop is stuck and ends, instead of repeating for ever.
  Lines stuck;
  SetStuckLoopHandler([&](const std::string& loop) { stuck.push_back(loop); });
  // Moves the clock so this press is no double click of the earlier one; the mouse still rests on
  // the bottom arrow.
  AdvanceClock(1000);
  ClearLog();
  PressButton();
  PumpMessages();
  EXPECT_EQ(stuck, (Lines{"scroll bar"}));
  // The stuck loop still sent the press's own SB_LINEDOWN before ending with SB_ENDSCROLL.
  EXPECT_EQ(ScrollLines(), (Lines{"WM_NCLBUTTONDOWN HTVSCROLL", "WM_SYSCOMMAND SC_VSCROLL", "WM_VSCROLL SB_LINEDOWN",
                                  "WM_VSCROLL SB_ENDSCROLL"}));
  ReleaseButton();
  PumpMessages();
  ClearRecords();
}

TEST_F(WindowScrollBars, TheBarsAreDrawnInTheNonClientArea) {
  int colours[] = {COLOR_SCROLLBAR};
  COLORREF red = RGB(255, 0, 0);
  // The track is painted in COLOR_SCROLLBAR, set to red so its pixels differ from the thumb's
  // COLOR_3DFACE.
  SetSysColors(1, colours, &red);
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 19, 5, 0, 0};
  SetScrollInfo(main, SB_VERT, &info, TRUE);
  PumpMessages();
  RECT c = ClientOnScreen();
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetPixel(screen, c.right + 8, c.bottom - 30), red) << "the track below the thumb";
  EXPECT_EQ(GetPixel(screen, c.right + 8, c.top + 20), GetSysColor(COLOR_3DFACE)) << "the thumb at the top";
  ShowScrollBar(main, SB_VERT, FALSE);
  PumpMessages();
  // c is the earlier client rectangle; with the bar hidden the client widens over that point,
  // which the class brush paints COLOR_WINDOW.
  EXPECT_EQ(GetPixel(screen, c.right + 8, c.bottom - 30), GetSysColor(COLOR_WINDOW)) << "client area again";
  ReleaseDC(nullptr, screen);
}

}  // namespace
}  // namespace host::user::testing
