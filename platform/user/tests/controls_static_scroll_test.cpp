// Statics, scroll bars, and what every control answers alike: dialog codes,
// fonts, text length, the class ordinals dialog templates use.
#include <climits>

#include "controls_test_support.h"

namespace host::user::testing {
namespace {

using Controls = ControlTest;
using Statics = ControlTest;
using ScrollBars = ControlTest;
using Lines = std::vector<std::string>;

TEST_F(Controls, EveryClassAnswersTheDialogManagersQuestions) {
  struct Case {
    const char* cls;
    DWORD style;
    LRESULT code;
  };
  // The dialog code each class is expected to answer.
  const Case cases[] = {
      {"Button", BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
      {"Static", SS_LEFT, DLGC_STATIC},
      {"Edit", ES_AUTOHSCROLL, DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS},
      {"ListBox", LBS_NOTIFY, DLGC_WANTARROWS | DLGC_WANTCHARS},
      {"ComboBox", CBS_DROPDOWNLIST, DLGC_WANTARROWS | DLGC_WANTCHARS},
      {"ScrollBar", SBS_HORZ, DLGC_WANTARROWS},
  };
  // A bold font with a 12-unit character height, so WM_GETFONT can be checked against a known
  // handle.
  HFONT font = CreateFontA(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cls);
    // Each control is a child of the fixture's parent with id 1.
    HWND control = Control(c.cls, "Text", c.style, 1);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(SendMessageA(control, WM_GETDLGCODE, 0, 0), c.code);
    EXPECT_EQ(SendMessageA(control, WM_GETFONT, 0, 0), 0);  // the system's font until told
    // lParam TRUE asks the control to redraw with the new font.
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)), font);
    EnableWindow(control, FALSE);  // repainted grey: nothing hangs or fails in the paint
    PumpMessages();
    EXPECT_FALSE(IsWindowEnabled(control));
    // The control is destroyed so the next class can use id 1 again.
    DestroyWindow(control);
  }
  // The font is deleted only after every control that used it is gone.
  DeleteObject(font);
}

TEST_F(Controls, TextLengthAndClassOrdinals) {
  struct Case {
    const char* cls;
    ATOM atom;
    DWORD style;
    int length;
  };
  // Each class ordinal is paired with the class name GetClassNameA must give back. Every length is
  // 5, the length of "Hello".
  const Case cases[] = {
      {"Button", 0x80, BS_PUSHBUTTON, 5}, {"Edit", 0x81, ES_AUTOHSCROLL, 5},
      {"Static", 0x82, SS_LEFT, 5},       {"ListBox", 0x83, 0, 5},
      {"ScrollBar", 0x84, SBS_VERT, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cls);
    // The ordinal is passed in the class-name pointer itself, widened through ULONG_PTR.
    HWND control = CreateWindowExA(0, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(c.atom)), "Hello",
                                   WS_CHILD | c.style, 0, 0, 50, 20, parent, nullptr, nullptr, nullptr);
    ASSERT_NE(control, nullptr);
    char name[16];
    GetClassNameA(control, name, sizeof name);
    EXPECT_STREQ(name, c.cls);
    EXPECT_EQ(GetWindowTextLengthA(control), c.length);
    // WM_GETTEXTLENGTH must agree with GetWindowTextLengthA.
    EXPECT_EQ(SendMessageA(control, WM_GETTEXTLENGTH, 0, 0), c.length);
  }
}

TEST_F(Statics, NotifyOnlyWithSsNotify) {
  struct Case {
    const char* name;
    DWORD style;
    LRESULT hit;
    Lines notices;
  };
  // An SS_NOTIFY static answers HTCLIENT and reports the click, the double click and its
  // disabling. A plain static answers HTTRANSPARENT and reports nothing.
  const Case cases[] = {
      {"SS_NOTIFY", SS_LEFT | SS_NOTIFY, HTCLIENT, {"STN_CLICKED 4", "STN_DBLCLK 4", "STN_DISABLE 4"}},
      {"plain", SS_LEFT, HTTRANSPARENT, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HWND label = Control("Static", "&Label", c.style, 4);
    POINT centre{10, 10};
    // WM_NCHITTEST takes screen coordinates, so the point inside the label is converted first.
    ClientToScreen(label, &centre);
    EXPECT_EQ(SendMessageA(label, WM_NCHITTEST, 0, MAKELPARAM(centre.x, centre.y)), c.hit);
    ClearLog();
    PostMessageA(label, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    PostMessageA(label, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    PostMessageA(label, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 3));
    PumpMessages();
    // The control is disabled after the pump, so STN_DISABLE is the last notice.
    EnableWindow(label, FALSE);
    EXPECT_EQ(Notices(), c.notices);
    DestroyWindow(label);
  }
}

TEST_F(Statics, TextUsesTheParentsColoursAndTheAlignment) {
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  // The parent sets red text on the static's DC and answers a green background brush.
  Recorder::Get().answer = [&](HWND, UINT msg, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (msg != WM_CTLCOLORSTATIC) return std::nullopt;
    SetTextColor(reinterpret_cast<HDC>(wParam), RGB(255, 0, 0));
    return reinterpret_cast<LRESULT>(green);
  };
  struct Case {
    const char* name;
    DWORD style;
    int inkFrom, inkTo;  // the columns the text may cover
  };
  // The label is 200 pixels wide. Left text must keep to columns 0 to 60, right text to 140 to 200
  // and centred text to 70 to 130.
  const Case cases[] = {
      {"left", SS_LEFT, 0, 60},
      {"right", SS_RIGHT, 140, 200},
      {"centred", SS_CENTER, 70, 130},
      {"simple", SS_SIMPLE, 0, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // "MMM" is short enough to leave room at both sides for the alignment to show.
    HWND label = Control("Static", "MMM", c.style, 4, {0, 0, 200, 20});
    ClearLog();
    auto picture = Draw(label);
    // Painting is expected to ask the parent for its colours exactly once.
    EXPECT_EQ(Notices(true), Lines{"WM_CTLCOLORSTATIC"});
    // first starts at the width and last at -1, so any inked pixel moves both. If nothing is
    // drawn, first stays above last and the check after the loop fails.
    int first = picture.width, last = -1;
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) {
        COLORREF colour = picture.At(x, y);
        // Green pixels are the background, so they are not counted as ink.
        if (colour == RGB(0, 255, 0)) continue;
        EXPECT_EQ(GetRValue(colour) > 0, true) << x << "," << y;  // only the parent's text colour, blended
        first = std::min(first, x);
        last = std::max(last, x);
      }
    EXPECT_GE(first, c.inkFrom);
    EXPECT_LE(last, c.inkTo);
    EXPECT_LT(first, last);
    DestroyWindow(label);
  }
  DeleteObject(green);
}

TEST_F(Statics, BitmapImagesAndFrames) {
  HWND picture = Control("Static", "", SS_BITMAP, 5, {10, 10, 200, 200});
  // All four pixels hold the same value, so the sample at (1,1) checks the colour however the rows
  // are ordered.
  const DWORD pixels[4] = {0x00FF0000, 0x00FF0000, 0x00FF0000, 0x00FF0000};
  HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, pixels);
  // The first STM_SETIMAGE answers the previous image, and there was none.
  EXPECT_EQ(SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)), 0);
  EXPECT_EQ(reinterpret_cast<HBITMAP>(SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0)), bitmap);
  RECT rect;
  GetClientRect(picture, &rect);
  EXPECT_EQ(rect.right, 2);  // the control takes the bitmap's size
  EXPECT_EQ(rect.bottom, 2);
  EXPECT_EQ(Draw(picture).At(1, 1), RGB(255, 0, 0));
  HBITMAP other = CreateBitmap(4, 3, 1, 32, nullptr);
  // Replacing the image answers the bitmap it replaces.
  EXPECT_EQ(
      reinterpret_cast<HBITMAP>(SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(other))),
      bitmap);
  EXPECT_EQ(SendMessageA(picture, STM_SETIMAGE, 7, 0), 0);  // no such image type
  HWND icon = Control("Static", "", SS_ICON, 6, {10, 10, 100, 100});
  // The static is only expected to hand this value back unchanged.
  HICON handle = reinterpret_cast<HICON>(0x1234);
  EXPECT_EQ(SendMessageA(icon, STM_SETICON, reinterpret_cast<WPARAM>(handle), 0), 0);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(icon, STM_GETICON, 0, 0)), handle);
  GetClientRect(icon, &rect);
  EXPECT_EQ(rect.right, 32);

  // The etched line is two rows high: the top row is shadow and the bottom row is highlight.
  HWND etched = Control("Static", "", SS_ETCHEDHORZ, 7, {0, 0, 50, 2});
  auto line = Draw(etched);
  EXPECT_EQ(line.At(10, 0), GetSysColor(COLOR_3DSHADOW));
  EXPECT_EQ(line.At(10, 1), GetSysColor(COLOR_3DHILIGHT));
  HWND black = Control("Static", "", SS_BLACKRECT, 8, {0, 0, 10, 10});
  EXPECT_EQ(Draw(black).At(5, 5), GetSysColor(COLOR_WINDOWFRAME));
  DeleteObject(bitmap);
  DeleteObject(other);
}

TEST_F(ScrollBars, RangeAndPositionAreClamped) {
  HWND bar = Control("ScrollBar", "", SBS_HORZ, 3, {10, 10, 210, 26});
  int min = -1, max = -1;
  // A new scroll bar control starts with the range 0 to 100.
  EXPECT_TRUE(GetScrollRange(bar, SB_CTL, &min, &max));
  EXPECT_EQ(min, 0);
  EXPECT_EQ(max, 100);
  struct Step {
    const char* name;
    std::function<int()> act;
    int result, pos;
  };
  // The steps run in order. The new range 10 to 20 pulls position 0 up to 10. Each SetScrollPos
  // answers the position before it and clamps the new one: 99 becomes 20 and -5 becomes 10. A page
  // of 4 over 0 to 9 limits the position to 9 - 4 + 1 = 6, so 9 becomes 6, and 6 is the answer.
  const Step steps[] = {
      {"set a range", [&] { return SetScrollRange(bar, SB_CTL, 10, 20, TRUE); }, TRUE, 10},
      {"set in range", [&] { return SetScrollPos(bar, SB_CTL, 15, TRUE); }, 10, 15},
      {"set above the range", [&] { return SetScrollPos(bar, SB_CTL, 99, TRUE); }, 15, 20},
      {"set below the range", [&] { return SetScrollPos(bar, SB_CTL, -5, FALSE); }, 20, 10},
      {"a page takes the top off",
       [&] {
         // The fields in order are cbSize, fMask, nMin 0, nMax 9, nPage 4, nPos 9 and nTrackPos.
         SCROLLINFO info{sizeof info, SIF_ALL, 0, 9, 4, 9, 0};
         return SetScrollInfo(bar, SB_CTL, &info, TRUE);
       },
       6, 6},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(step.act(), step.result);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), step.pos);
  }
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  EXPECT_TRUE(GetScrollInfo(bar, SB_CTL, &info));
  EXPECT_EQ(info.nMin, 0);
  EXPECT_EQ(info.nMax, 9);
  EXPECT_EQ(info.nPage, 4u);
  EXPECT_EQ(info.nPos, 6);
  // SB_CTL names a scroll bar control only.
  SetLastError(0);
  // The fixture's parent is not a scroll bar control, so SB_CTL on it fails.
  EXPECT_EQ(SetScrollPos(parent, SB_CTL, 3, TRUE), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A cbSize of 0 is refused.
  SCROLLINFO bad{0, SIF_ALL, 0, 0, 0, 0, 0};
  EXPECT_FALSE(GetScrollInfo(bar, SB_CTL, &bad));
  // A range spans at most MAXLONG; the widest one still lays out its thumb (no overflow).
  EXPECT_FALSE(SetScrollRange(bar, SB_CTL, INT_MIN, INT_MAX, FALSE));
  EXPECT_EQ(GetLastError(), 1448u);  // ERROR_INVALID_SCROLLBAR_RANGE
  // Here the span 0 to INT_MAX is accepted, and with a page of 0 the position INT_MAX stands and
  // is answered.
  SCROLLINFO wide{sizeof wide, SIF_ALL, 0, INT_MAX, 0, INT_MAX, 0};
  EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &wide, TRUE), INT_MAX);
  // Drawing must finish and cover the bar's full 200-pixel width.
  EXPECT_EQ(Draw(bar).width, 200);
}

TEST_F(ScrollBars, TheUsersClicksAndKeysAreReportedNotApplied) {
  HWND bar = Control("ScrollBar", "", SBS_VERT | WS_TABSTOP, 3, {10, 10, 26, 210});
  // The range 0 to 10 with the position at 5 keeps the thumb mid-track, so both page areas can be
  // clicked.
  SetScrollRange(bar, SB_CTL, 0, 10, FALSE);
  SetScrollPos(bar, SB_CTL, 5, FALSE);
  struct Case {
    const char* name;
    int y;
    Lines notices;
  };
  // The bar is 200 pixels tall. y 4 and 196 fall on the arrows, and 30 and 170 fall on the track
  // above and below the thumb.
  const Case cases[] = {
      {"top arrow", 4, {"WM_VSCROLL SB_LINEUP", "WM_VSCROLL SB_ENDSCROLL"}},
      {"bottom arrow", 196, {"WM_VSCROLL SB_LINEDOWN", "WM_VSCROLL SB_ENDSCROLL"}},
      {"above the thumb", 30, {"WM_VSCROLL SB_PAGEUP", "WM_VSCROLL SB_ENDSCROLL"}},
      {"below the thumb", 170, {"WM_VSCROLL SB_PAGEDOWN", "WM_VSCROLL SB_ENDSCROLL"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLog();
    PostMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, c.y));
    PostMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(8, c.y));
    PumpMessages();
    EXPECT_EQ(Notices(), c.notices);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 5);  // the parent moves the thumb, not the bar
  }
  // Dragging the thumb tracks, then sets the position where it ends.
  ClearLog();
  // Pressing on the thumb and dragging to the bottom arrow pulls the thumb to the end of the
  // track.
  PostMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 100));
  PostMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(8, 196));
  PostMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(8, 196));
  PumpMessages();
  EXPECT_EQ(Notices(), (Lines{"WM_VSCROLL SB_THUMBTRACK", "WM_VSCROLL SB_THUMBPOSITION", "WM_VSCROLL SB_ENDSCROLL"}));
  auto entries = Recorder::Get().Entries();
  std::vector<int> positions;
  for (auto& e : entries)
    if (e.hwnd == parent && e.msg == WM_VSCROLL) positions.push_back(static_cast<SHORT>(HIWORD(e.wParam)));
  // Both the track and the final position are 10, the maximum, because the drag ran past the end
  // of the track.
  EXPECT_EQ(positions[0], 10);
  EXPECT_EQ(positions[1], 10);
  // The last notice names the bar in lParam.
  EXPECT_EQ(reinterpret_cast<HWND>(entries.back().lParam), bar);
  // A held arrow repeats on the station clock.
  ClearLog();
  // The press itself brings the first SB_LINEUP. Each clock advance is expected to bring one
  // repeat, so there are three before the release's SB_ENDSCROLL.
  PostMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 4));
  PumpMessages();
  AdvanceClock(400);
  PumpMessages();
  AdvanceClock(50);
  PumpMessages();
  PostMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(8, 4));
  PumpMessages();
  EXPECT_EQ(Notices(),
            (Lines{"WM_VSCROLL SB_LINEUP", "WM_VSCROLL SB_LINEUP", "WM_VSCROLL SB_LINEUP", "WM_VSCROLL SB_ENDSCROLL"}));
  ClearLog();
  // Page Down gives SB_PAGEDOWN and its key-up gives SB_ENDSCROLL. Home gives SB_TOP, and with no
  // key-up sent no SB_ENDSCROLL follows it.
  SendMessageA(bar, WM_KEYDOWN, VK_NEXT, 0);
  SendMessageA(bar, WM_KEYUP, VK_NEXT, 0);
  SendMessageA(bar, WM_KEYDOWN, VK_HOME, 0);
  EXPECT_EQ(Notices(), (Lines{"WM_VSCROLL SB_PAGEDOWN", "WM_VSCROLL SB_ENDSCROLL", "WM_VSCROLL SB_TOP"}));
}

}  // namespace
}  // namespace host::user::testing
