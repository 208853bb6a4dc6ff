// The "ScrollBar" control (SBS_HORZ, SBS_VERT, size box), a window's own
// scroll bars (WS_HSCROLL, WS_VSCROLL: SB_HORZ and SB_VERT in its non-client
// area) and the scroll functions for both. A bar only reports what the user
// does (WM_HSCROLL/WM_VSCROLL: a control's to its parent with its handle, a
// window's own to the window with none); the program moves the position.
#include <host/station.h>

#include <algorithm>
#include <climits>

#include "user/controls.h"
#include "user/user_internal.h"

namespace host::user {
namespace {

// Timer id of a control's auto-repeat: the first repeat comes after kFirstRepeat ms, each later
// one after kNextRepeat ms.
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstRepeat = 400, kNextRepeat = 50;
// Smallest thumb length in pixels when a page is set. It is also the shortest track that still
// shows a thumb.
constexpr int kMinThumb = 8;

// The parts in order along the bar, from its start.
enum class Part { None, LineUp, PageUp, Thumb, PageDown, LineDown };

// `tracking` is the part held with the mouse, or None when no press is in progress.
struct BarState : ScrollValues {
  Part tracking = Part::None;
  int thumbGrip = 0;  // where the thumb was taken, from its start
  bool focus = false;
  HFONT font = nullptr;  // kept for WM_GETFONT; a bar draws no text
};

ControlStore<BarState>& Store() {
  static ControlStore<BarState> store;
  return store;
}

bool Vertical(HWND hwnd) { return StyleOf(hwnd) & SBS_VERT; }

// The highest position at which the last page still fits: min 0, max 99, page 10 gives 99 - 9 =
// 90. Page 0 gives max, and the result is never below min.
int MaxPos(const ScrollValues& s) { return std::max(s.min, s.max - std::max<int>(static_cast<int>(s.page) - 1, 0)); }

void Clamp(ScrollValues& s) { s.pos = std::clamp(s.pos, s.min, MaxPos(s)); }

// Where a bar lies (in the coordinates of the points and DC used with it) and how it looks.
struct BarPlace {
  RECT area{};
  bool vertical = false;
  bool enabled = true;
};

// A control bar fills its whole client area.
BarPlace ControlPlace(HWND hwnd) { return {ClientRectOf(hwnd), Vertical(hwnd), IsWindowEnabled(hwnd) != FALSE}; }

struct Layout {
  int length = 0, arrow = 0, thumbStart = 0, thumbSize = 0;  // along the bar, from its start
  bool thumb = false;
};

// Arrows are square, up to half the length. The thumb is proportional to page over range with at
// least kMinThumb, or square when page is 0, and never longer than the track. Example: length 100,
// breadth 16: arrow 16, track 68. With range 0..99 and page 10, 68*10/100 = 6 is raised to 8, span
// is 90, and pos 45 puts the thumb at 16 + 60*45/90 = 46.
Layout LayoutOf(const BarPlace& place, const ScrollValues& s, int pos) {
  const RECT& a = place.area;
  Layout l;
  l.length = place.vertical ? a.bottom - a.top : a.right - a.left;
  int breadth = place.vertical ? a.right - a.left : a.bottom - a.top;
  l.arrow = std::min(breadth, l.length / 2);
  int track = l.length - 2 * l.arrow;
  // Computed as long long because max - min + 1 can exceed INT_MAX.
  long long range = static_cast<long long>(s.max) - s.min + 1;
  l.thumbSize = s.page ? std::max(kMinThumb, static_cast<int>(static_cast<long long>(track) * s.page / range))
                       : std::min(breadth, track);
  l.thumbSize = std::min(l.thumbSize, track);
  int span = MaxPos(s) - s.min;
  // No thumb when nothing can scroll, the track is shorter than kMinThumb, the bar is disabled, or
  // both arrows are disabled.
  l.thumb = span > 0 && track >= kMinThumb && place.enabled && s.disabledArrows != ESB_DISABLE_BOTH;
  // In 64 bits: a range may span the whole of an int.
  l.thumbStart = l.arrow + (span > 0 ? static_cast<int>(static_cast<long long>(track - l.thumbSize) *
                                                        (static_cast<long long>(pos) - s.min) / span)
                                     : 0);
  return l;
}

Layout LayoutOf(const BarPlace& place, const ScrollValues& s) { return LayoutOf(place, s, s.pos); }

int Along(const BarPlace& place, POINT pt) { return place.vertical ? pt.y - place.area.top : pt.x - place.area.left; }

// Arrows are tested before the track, so they win when the track has no room. Without a thumb, the
// track answers None.
Part PartAt(const BarPlace& place, const ScrollValues& s, POINT pt) {
  Layout l = LayoutOf(place, s);
  int at = Along(place, pt);
  if (at < 0 || at >= l.length) return Part::None;
  if (at < l.arrow) return Part::LineUp;
  if (at >= l.length - l.arrow) return Part::LineDown;
  if (!l.thumb) return Part::None;
  if (at < l.thumbStart) return Part::PageUp;
  if (at >= l.thumbStart + l.thumbSize) return Part::PageDown;
  return Part::Thumb;
}

// The inverse of LayoutOf's thumbStart, rounded to the nearest position by adding room/2. Example
// (from above): room 60, thumb at 46 gives offset 30 and (30*90 + 30)/60 = 45.
int PosFromThumb(const BarPlace& place, const ScrollValues& s, int thumbStart) {
  Layout l = LayoutOf(place, s);
  int room = l.length - 2 * l.arrow - l.thumbSize, span = MaxPos(s) - s.min;
  if (room <= 0) return s.min;
  int offset = std::clamp(thumbStart - l.arrow, 0, room);
  return static_cast<int>(s.min + (static_cast<long long>(offset) * span + room / 2) / room);
}

// Notifies the parent only, with the control's handle in lParam. MAKEWPARAM keeps just the low 16
// bits of `pos`.
void Tell(HWND hwnd, int code, int pos = 0) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  SendMessageA(parent, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(hwnd));
}

// Thumb and None map to -1, so callers pass only arrow and page parts.
int CodeOf(Part part) {
  switch (part) {
    case Part::LineUp:
      return SB_LINEUP;
    case Part::LineDown:
      return SB_LINEDOWN;
    case Part::PageUp:
      return SB_PAGEUP;
    case Part::PageDown:
      return SB_PAGEDOWN;
    default:
      return -1;
  }
}

bool ArrowDisabled(const ScrollValues& s, Part part) {
  return (part == Part::LineUp && (s.disabledArrows & ESB_DISABLE_LTUP)) ||
         (part == Part::LineDown && (s.disabledArrows & ESB_DISABLE_RTDN));
}

// A pushed button is drawn flat in a shadow frame, with its glyph shifted one pixel. The glyph is
// four rows 1, 3, 5 and 7 pixels wide, reversed for the end arrow so its point faces the direction
// of scrolling.
void DrawArrowButton(HDC dc, RECT box, bool vertical, bool towardsEnd, bool pushed, bool enabled) {
  if (pushed) {
    FrameRect(dc, &box, SysBrush(COLOR_3DSHADOW));
    RECT inner = box;
    InflateRect(&inner, -1, -1);
    FillRect(dc, &inner, SysBrush(COLOR_3DFACE));
  } else {
    DrawEdge(dc, &box, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  }
  int shift = pushed ? 1 : 0;
  int cx = (box.left + box.right) / 2 + shift, cy = (box.top + box.bottom) / 2 + shift;
  HBRUSH brush = SysBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  for (int i = 0; i < 4; ++i) {
    int d = towardsEnd ? 3 - i : i;  // the point faces the end the button scrolls to
    RECT row =
        vertical ? RECT{cx - d, cy - 2 + i, cx + d + 1, cy - 1 + i} : RECT{cx - 2 + i, cy - d, cx - 1 + i, cy + d + 1};
    FillRect(dc, &row, brush);
  }
}

// Fills the track, darkens the held page band, draws both arrows, and draws the thumb last so it
// covers the track.
void DrawBar(HDC dc, const BarPlace& place, const ScrollValues& s, Part pressed, HBRUSH trackBrush) {
  const RECT& a = place.area;
  Layout l = LayoutOf(place, s);
  auto span = [&](int from, int to) {
    return place.vertical ? RECT{a.left, a.top + from, a.right, a.top + to}
                          : RECT{a.left + from, a.top, a.left + to, a.bottom};
  };
  RECT track = span(l.arrow, l.length - l.arrow);
  FillRect(dc, &track, trackBrush);
  if (pressed == Part::PageUp || pressed == Part::PageDown) {
    RECT band =
        pressed == Part::PageUp ? span(l.arrow, l.thumbStart) : span(l.thumbStart + l.thumbSize, l.length - l.arrow);
    FillRect(dc, &band, SysBrush(COLOR_3DDKSHADOW));
  }
  DrawArrowButton(dc, span(0, l.arrow), place.vertical, false, pressed == Part::LineUp,
                  place.enabled && !ArrowDisabled(s, Part::LineUp));
  DrawArrowButton(dc, span(l.length - l.arrow, l.length), place.vertical, true, pressed == Part::LineDown,
                  place.enabled && !ArrowDisabled(s, Part::LineDown));
  if (l.thumb) {
    // While the thumb is dragged it is drawn at trackPos, because pos changes only when the
    // program sets it.
    int start = s.thumbTracking ? LayoutOf(place, s, s.trackPos).thumbStart : l.thumbStart;
    RECT thumb = span(start, start + l.thumbSize);
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  }
}

void Draw(HWND hwnd, const BarState& s, HDC dc) {
  RECT client = ClientRectOf(hwnd);
  HBRUSH brush = ControlBrush(hwnd, dc, WM_CTLCOLORSCROLLBAR);
  // A size box or size grip is only filled with the face colour; no bar is drawn.
  if (StyleOf(hwnd) & (SBS_SIZEBOX | SBS_SIZEGRIP)) {
    FillRect(dc, &client, SysBrush(COLOR_3DFACE));
    return;
  }
  DrawBar(dc, ControlPlace(hwnd), s, s.tracking, brush);
}

LRESULT ButtonDown(HWND hwnd, const std::shared_ptr<BarState>& s, LPARAM lParam) {
  // Client coordinates are signed 16-bit values in lParam.
  POINT pt{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
  Part part = PartAt(ControlPlace(hwnd), *s, pt);
  if (part == Part::None || ArrowDisabled(*s, part)) return 0;
  // Takes the focus only if the bar is a tab stop.
  if (StyleOf(hwnd) & WS_TABSTOP) SetFocus(hwnd);
  s->tracking = part;
  s->trackPos = s->pos;
  SetCapture(hwnd);
  // For the thumb, the grip offset is stored so the thumb keeps the same spot under the cursor
  // while dragged. An arrow or page part notifies at once and arms the first, longer repeat.
  if (part == Part::Thumb) {
    s->thumbTracking = true;
    s->thumbGrip = Along(ControlPlace(hwnd), pt) - LayoutOf(ControlPlace(hwnd), *s).thumbStart;
  } else {
    Tell(hwnd, CodeOf(part));
    SetTimer(hwnd, kRepeatTimer, kFirstRepeat, nullptr);
  }
  Redraw(hwnd);
  return 0;
}

// Acts only while the thumb is held, and sends SB_THUMBTRACK only when the rounded position
// actually changes.
LRESULT MouseMove(HWND hwnd, const std::shared_ptr<BarState>& s, LPARAM lParam) {
  if (s->tracking != Part::Thumb) return 0;
  int at = Vertical(hwnd) ? static_cast<SHORT>(HIWORD(lParam)) : static_cast<SHORT>(LOWORD(lParam));
  int pos = PosFromThumb(ControlPlace(hwnd), *s, at - s->thumbGrip);
  if (pos == s->trackPos) return 0;
  s->trackPos = pos;
  Tell(hwnd, SB_THUMBTRACK, pos);
  Redraw(hwnd);
  return 0;
}

void StopTracking(HWND hwnd, const std::shared_ptr<BarState>& s) {
  // The tracking state is reset before ReleaseCapture. The WM_CAPTURECHANGED that ReleaseCapture
  // sends then finds tracking None and does not stop a second time.
  if (s->tracking == Part::None) return;
  Part part = s->tracking;
  s->tracking = Part::None;
  s->thumbTracking = false;
  KillTimer(hwnd, kRepeatTimer);
  if (GetCapture() == hwnd) ReleaseCapture();
  // SB_THUMBPOSITION, when sent, comes before SB_ENDSCROLL.
  if (part == Part::Thumb) Tell(hwnd, SB_THUMBPOSITION, s->trackPos);
  Tell(hwnd, SB_ENDSCROLL);
  Redraw(hwnd);
}

// Maps arrow, page and Home/End keys to scroll codes. Key down sends the code and key up sends
// SB_ENDSCROLL; the position itself is not moved.
LRESULT Keys(HWND hwnd, UINT msg, WPARAM vk) {
  int code = -1;
  switch (vk) {
    case VK_UP:
    case VK_LEFT:
      code = SB_LINEUP;
      break;
    case VK_DOWN:
    case VK_RIGHT:
      code = SB_LINEDOWN;
      break;
    case VK_PRIOR:
      code = SB_PAGEUP;
      break;
    case VK_NEXT:
      code = SB_PAGEDOWN;
      break;
    case VK_HOME:
      code = SB_TOP;
      break;
    case VK_END:
      code = SB_BOTTOM;
      break;
  }
  if (code < 0) return 0;
  Tell(hwnd, msg == WM_KEYDOWN ? code : SB_ENDSCROLL);
  return 0;
}

// max is held within min..min+INT_MAX, and page is cut to the range size on every call, even when
// only the position is set. Example: range 0..9 with page 20 gives page 10, MaxPos 0, pos 0.
void SetValues(ScrollValues& s, const SCROLLINFO* info) {
  if (info->fMask & SIF_RANGE) {
    s.min = info->nMin;
    s.max = static_cast<int>(std::clamp<long long>(info->nMax, s.min, static_cast<long long>(s.min) + INT_MAX));
  }
  if (info->fMask & SIF_PAGE) s.page = info->nPage;
  s.page = static_cast<UINT>(std::min<long long>(s.page, static_cast<long long>(s.max) - s.min + 1));
  if (info->fMask & SIF_POS) s.pos = info->nPos;
  Clamp(s);
}

LRESULT SetInfo(HWND hwnd, BarState& s, const SCROLLINFO* info, bool redraw) {
  // A null info changes nothing and returns the current position.
  if (!info) return s.pos;
  SetValues(s, info);
  if (redraw) Redraw(hwnd);
  return s.pos;
}

BOOL GetValues(const ScrollValues& s, SCROLLINFO* info) {
  if (!info) return FALSE;
  if (info->fMask & SIF_RANGE) {
    info->nMin = s.min;
    info->nMax = s.max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = s.page;
  if (info->fMask & SIF_POS) info->nPos = s.pos;
  // nTrackPos is written only for the full-size struct, since the shorter accepted size ends
  // before that field.
  if ((info->fMask & SIF_TRACKPOS) && info->cbSize == sizeof(SCROLLINFO))
    info->nTrackPos = s.thumbTracking ? s.trackPos : s.pos;
  return TRUE;
}

LRESULT BarMessages(HWND hwnd, const std::shared_ptr<BarState>& s, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // Returns the old position, and redraws only when lParam is nonzero and the position changed.
    case SBM_SETPOS: {
      int old = s->pos;
      s->pos = static_cast<int>(wParam);
      Clamp(*s);
      if (lParam && s->pos != old) Redraw(hwnd);
      return old;
    }
    case SBM_GETPOS:
      return s->pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      // Returns the old position, as SBM_SETPOS does. lParam is first cut to int.
      int old = s->pos;
      // As Windows, the range spans at most MAXLONG.
      s->min = static_cast<int>(wParam);
      s->max = static_cast<int>(
          std::clamp<long long>(static_cast<int>(lParam), s->min, static_cast<long long>(s->min) + INT_MAX));
      Clamp(*s);
      if (msg == SBM_SETRANGEREDRAW) Redraw(hwnd);
      return old;
    }
    case SBM_GETRANGE:
      // Either output pointer may be null and is then skipped.
      if (wParam) *reinterpret_cast<LPINT>(wParam) = s->min;
      if (lParam) *reinterpret_cast<LPINT>(lParam) = s->max;
      return 0;
    case SBM_ENABLE_ARROWS:
      // Only the two disable bits are kept.
      s->disabledArrows = static_cast<UINT>(wParam) & ESB_DISABLE_BOTH;
      Redraw(hwnd);
      return TRUE;
    case SBM_SETSCROLLINFO:
      return SetInfo(hwnd, *s, reinterpret_cast<const SCROLLINFO*>(lParam), wParam != 0);
    case SBM_GETSCROLLINFO:
      return GetValues(*s, reinterpret_cast<SCROLLINFO*>(lParam));
  }
  return 0;
}

// ---- A window's own scroll bars ----

DWORD StyleBit(int bar) { return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }

// True only for SB_CTL with a handle that has a ScrollBar control state.
bool IsControlBar(HWND hwnd, int bar) { return bar == SB_CTL && Store().Find(hwnd); }

// The window whose own bar `bar` (SB_HORZ, SB_VERT) is meant, or null with the error set.
std::shared_ptr<Window> WindowWithBar(HWND hwnd, int bar) {
  auto window = CheckWindow(hwnd);
  if (!window) return nullptr;
  if (bar != SB_HORZ && bar != SB_VERT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return window;
}

// A window has a bar's values once it had the style or a program set them. The lock is held.
bool HasValues(const Window& window, int bar) { return window.scrollMade[bar] || (window.style & StyleBit(bar)); }

// Where the window shows a bar, in window coordinates or on the screen; false when it shows none. The lock is held.
bool WindowBarPlace(const Window& window, int bar, bool onScreen, BarPlace* place) {
  // A minimized window, or one without the style bit, shows no bar.
  if (!(window.style & StyleBit(bar)) || (window.style & WS_MINIMIZE)) return false;
  LONG left = window.client.left - window.rect.left, top = window.client.top - window.rect.top;
  LONG right = window.client.right - window.rect.left, bottom = window.client.bottom - window.rect.top;
  // The vertical bar lies just right of the client area and the horizontal one just below it, each
  // kScrollBar thick, measured from the window rectangle's corner.
  place->area =
      bar == SB_VERT ? RECT{right, top, right + kScrollBar, bottom} : RECT{left, bottom, right, bottom + kScrollBar};
  if (onScreen) {
    RECT frame = ScreenRect(window);
    OffsetRect(&place->area, frame.left, frame.top);
  }
  place->vertical = bar == SB_VERT;
  place->enabled = !(window.style & WS_DISABLED);
  return true;
}

// True when the page leaves room to scroll.
bool Necessary(const ScrollValues& s) { return MaxPos(s) > s.min; }

// Shows or hides SB_HORZ, SB_VERT or SB_BOTH; the frame is computed again when that changes anything.
void ShowWindowBars(HWND hwnd, int bar, bool show) {
  auto window = FindWindowPtr(hwnd);
  if (!window) return;
  DWORD bits = bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : StyleBit(bar);
  bool changed;
  {
    Lock lock(UserLock());
    // The bars are marked as having values even when hidden, so GetScrollInfo still answers
    // afterwards.
    if (bits & WS_HSCROLL) window->scrollMade[SB_HORZ] = true;
    if (bits & WS_VSCROLL) window->scrollMade[SB_VERT] = true;
    DWORD style = show ? (window->style | bits) : (window->style & ~bits);
    changed = style != window->style;
    window->style = style;
  }
  // SWP_FRAMECHANGED recomputes the non-client area, so the client area shrinks or grows by the
  // bar.
  if (changed)
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void RedrawWindowBars(HWND hwnd) {
  if (IsWindowVisible(hwnd)) DrawWindowScrollBarsNow(hwnd);
}

// SetScrollInfo on a window's own bar: a bar with nothing to scroll is hidden, or only disabled with
// SIF_DISABLENOSCROLL; one that has something to scroll is shown and enabled.
int SetWindowBarInfo(HWND hwnd, int bar, const SCROLLINFO* info, bool redraw) {
  // The shown callers have already checked the window through WindowWithBar.
  auto window = FindWindowPtr(hwnd);
  int pos;
  bool necessary;
  UINT arrowsBefore;
  {
    Lock lock(UserLock());
    window->scrollMade[bar] = true;
    ScrollValues& values = window->scroll[bar];
    // The arrows are saved so that a change in them forces a redraw even when `redraw` is false.
    arrowsBefore = values.disabledArrows;
    SetValues(values, info);
    pos = values.pos;
    necessary = Necessary(values);
    // Only a range or page change enables or disables the arrows; a position-only call leaves them
    // as they are.
    if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
      if (necessary)
        values.disabledArrows = ESB_ENABLE_BOTH;
      else if (info->fMask & SIF_DISABLENOSCROLL)
        values.disabledArrows = ESB_DISABLE_BOTH;
    }
  }
  bool shows = false;
  if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
    // With SIF_DISABLENOSCROLL and nothing to scroll, the bar is neither shown nor hidden, only
    // disabled. Showing and hiding happen outside the lock because ShowWindowBars locks and
    // repositions the window itself.
    if (necessary || (info->fMask & SIF_DISABLENOSCROLL)) {
      if (necessary) ShowWindowBars(hwnd, bar, true);
    } else {
      ShowWindowBars(hwnd, bar, false);
    }
  }
  {
    Lock lock(UserLock());
    // The style is read again because ShowWindowBars may have just changed it.
    shows = (window->style & StyleBit(bar)) != 0;
    redraw = redraw || arrowsBefore != window->scroll[bar].disabledArrows;
  }
  if (shows && redraw) RedrawWindowBars(hwnd);
  return pos;
}

}  // namespace

// Copies places, values and the pressed part under the lock, then draws without it. When both bars
// show, the corner between them is filled with the face colour.
void DrawWindowScrollBars(HWND hwnd, HDC dc) {
  auto window = FindWindowPtr(hwnd);
  if (!window) return;
  BarPlace places[2];
  bool shown[2];
  ScrollValues values[2];
  Part pressed[2];
  {
    Lock lock(UserLock());
    for (int bar : {SB_HORZ, SB_VERT}) {
      shown[bar] = WindowBarPlace(*window, bar, false, &places[bar]);
      values[bar] = window->scroll[bar];
      pressed[bar] = static_cast<Part>(window->scrollPressed[bar]);
    }
  }
  for (int bar : {SB_HORZ, SB_VERT})
    if (shown[bar]) DrawBar(dc, places[bar], values[bar], pressed[bar], SysBrush(COLOR_SCROLLBAR));
  if (shown[SB_HORZ] && shown[SB_VERT]) {
    RECT corner{places[SB_VERT].area.left, places[SB_HORZ].area.top, places[SB_VERT].area.right,
                places[SB_HORZ].area.bottom};
    FillRect(dc, &corner, SysBrush(COLOR_3DFACE));
  }
}

// The user presses a window's own bar: WM_HSCROLL/WM_VSCROLL (lParam NULL) go to the window itself. An arrow
// or the page area acts at once and repeats while held over it; the thumb sends SB_THUMBTRACK while it moves
// and SB_THUMBPOSITION where it is let go; SB_ENDSCROLL ends every press. The program moves the position.
void TrackWindowScrollBar(HWND hwnd, int bar, POINT cursor) {
  auto window = FindWindowPtr(hwnd);
  if (!window) return;
  BarPlace place;
  ScrollValues values;
  // Re-reads place and values under the lock on every event, since the program may move, resize or
  // hide the bar during the loop. A false return ends the loop.
  auto refresh = [&] {
    Lock lock(UserLock());
    bool shown = WindowBarPlace(*window, bar, true, &place);
    values = window->scroll[bar];
    return shown;
  };
  if (!refresh()) return;
  Part part = PartAt(place, values, cursor);
  // Disabled arrows, a disabled window and presses outside the parts are ignored.
  if (part == Part::None || !place.enabled || ArrowDisabled(values, part)) return;
  UINT message = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  auto tell = [&](int code, int pos = 0) { SendMessageA(hwnd, message, MAKEWPARAM(code, pos), 0); };
  // Stores the pressed look and drag state in the window so DrawWindowScrollBars shows them, then
  // repaints.
  auto look = [&](Part shownPressed, bool thumb, int trackPos) {
    {
      Lock lock(UserLock());
      window->scrollPressed[bar] = static_cast<int>(shownPressed);
      window->scroll[bar].thumbTracking = thumb;
      window->scroll[bar].trackPos = trackPos;
    }
    RedrawWindowBars(hwnd);
  };
  SetCapture(hwnd);
  // Computed for every part but used only when dragging the thumb.
  int grip = Along(place, cursor) - LayoutOf(place, values).thumbStart;
  int trackPos = values.pos;
  UINT_PTR timer = 0;
  if (part == Part::Thumb) {
    look(Part::Thumb, true, trackPos);
  } else {
    look(part, false, 0);
    tell(CodeOf(part));
    // A thread timer (null hwnd). Its WM_TIMER is matched below by a null hwnd and this id.
    timer = SetTimer(nullptr, 0, kFirstRepeat, nullptr);
  }
  const char* loopName = "scroll bar";
  bool real = CurrentStationConfig().realClock;
  EnterModalLoop(loopName);
  for (;;) {
    MSG msg;
    if (!ModalGetMessage(&msg, loopName) || !IsWindow(hwnd)) break;
    bool up = msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP;
    if (up || msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
      cursor = msg.pt;
      if (!refresh()) break;
      if (part == Part::Thumb) {
        int pos = PosFromThumb(place, values, Along(place, cursor) - grip);
        if (pos != trackPos) {
          trackPos = pos;
          look(Part::Thumb, true, trackPos);
          tell(SB_THUMBTRACK, trackPos);
        }
      } else {
        // An arrow or page part looks pressed only while the cursor is over the part that was
        // pressed.
        look(PartAt(place, values, cursor) == part ? part : Part::None, false, 0);
      }
      if (up) break;
    } else if (msg.message == WM_TIMER && !msg.hwnd && msg.wParam == timer) {
      // On the virtual clock a press held with nothing left in the script would repeat for ever.
      if (!real && PendingScriptSteps() == 0) {
        ReportStuckLoop(loopName);
        break;
      }
      // Repeats only while the cursor is still over the pressed part. SetTimer with the same id
      // rearms it with the shorter interval.
      if (refresh() && PartAt(place, values, cursor) == part) tell(CodeOf(part));
      SetTimer(nullptr, timer, kNextRepeat, nullptr);
    } else if ((msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) ||
               (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) || msg.message == WM_NCLBUTTONDOWN) {
      continue;  // other input is swallowed while the bar is held
    } else {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  LeaveModalLoop();
  if (timer) KillTimer(nullptr, timer);
  // The release look, SB_THUMBPOSITION and SB_ENDSCROLL are sent only if the window still exists.
  // Capture is released last.
  if (IsWindow(hwnd)) {
    look(Part::None, false, 0);
    if (part == Part::Thumb) tell(SB_THUMBPOSITION, trackPos);
    tell(SB_ENDSCROLL);
  }
  if (GetCapture() == hwnd) ReleaseCapture();
}

namespace {}  // namespace

// Drops the state of every scroll bar control at once.
void ForgetScrollBarStates() { Store().Clear(); }

LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto s = Store().ForMessage(hwnd, msg);
  if (!s) return DefWindowProcA(hwnd, msg, wParam, lParam);
  // Covers SBM_SETPOS through SBM_GETSCROLLINFO. Values in that span that BarMessages does not
  // name return 0 without reaching DefWindowProcA.
  if (msg >= SBM_SETPOS && msg <= SBM_GETSCROLLINFO) return BarMessages(hwnd, s, msg, wParam, lParam);
  switch (msg) {
    case WM_GETDLGCODE:
      // Asks a dialog to pass arrow keys to the bar.
      return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    // A double click acts as another press.
    case WM_LBUTTONDBLCLK:
      return ButtonDown(hwnd, s, lParam);
    case WM_MOUSEMOVE:
      return MouseMove(hwnd, s, lParam);
    case WM_LBUTTONUP:
      StopTracking(hwnd, s);
      return 0;
    case WM_CAPTURECHANGED:
      // Tracking stops only when capture passes to another window; lParam equal to hwnd means this
      // bar kept it.
      if (s->tracking != Part::None && reinterpret_cast<HWND>(lParam) != hwnd) StopTracking(hwnd, s);
      return 0;
    case WM_TIMER:
      // Only arrow and page presses repeat; a held thumb ignores the timer.
      if (wParam == kRepeatTimer && s->tracking != Part::None && s->tracking != Part::Thumb) {
        Tell(hwnd, CodeOf(s->tracking));
        SetTimer(hwnd, kRepeatTimer, kNextRepeat, nullptr);
      }
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
      return Keys(hwnd, msg, wParam);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      s->focus = msg == WM_SETFOCUS;
      return 0;
    case WM_ENABLE:
      Redraw(hwnd);
      return 0;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_ERASEBKGND:
      // Painting fills the whole client area, so erasing is skipped.
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      PaintWith(hwnd, wParam, [&](HDC dc) { Draw(hwnd, *s, dc); });
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace host::user

using namespace host::user;

extern "C" {

constexpr DWORD kNoScrollBars = 1447;        // ERROR_NO_SCROLLBARS
constexpr DWORD kInvalidScrollRange = 1448;  // ERROR_INVALID_SCROLLBAR_RANGE

bool ValidInfoSize(LPCSCROLLINFO info) {
  // Accepts the full struct, or one that lacks the trailing nTrackPos int.
  if (info && (info->cbSize == sizeof(SCROLLINFO) || info->cbSize == sizeof(SCROLLINFO) - sizeof(int))) return true;
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

// Returns the resulting position, or 0 when the bar or struct is rejected.
int WINAPI SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO lpsi, BOOL redraw) {
  if (IsControlBar(hwnd, nBar)) {
    if (!ValidInfoSize(lpsi)) return 0;
    return static_cast<int>(SendMessageA(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(lpsi)));
  }
  if (!WindowWithBar(hwnd, nBar) || !ValidInfoSize(lpsi)) return 0;
  return SetWindowBarInfo(hwnd, nBar, lpsi, redraw != FALSE);
}

BOOL WINAPI GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO lpsi) {
  if (IsControlBar(hwnd, nBar)) {
    if (!ValidInfoSize(lpsi)) return FALSE;
    return static_cast<BOOL>(SendMessageA(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(lpsi)));
  }
  auto window = WindowWithBar(hwnd, nBar);
  if (!window || !ValidInfoSize(lpsi)) return FALSE;
  Lock lock(UserLock());
  // A window that never had the style or set values yet fails with ERROR_NO_SCROLLBARS.
  if (!HasValues(*window, nBar)) {
    SetLastError(kNoScrollBars);
    return FALSE;
  }
  return GetValues(window->scroll[nBar], lpsi);
}

int WINAPI SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw) {
  if (IsControlBar(hWnd, nBar))
    return static_cast<int>(SendMessageA(hWnd, SBM_SETPOS, static_cast<WPARAM>(nPos), bRedraw));
  int old;
  {
    auto window = WindowWithBar(hWnd, nBar);
    if (!window) return 0;
    Lock lock(UserLock());
    window->scrollMade[nBar] = true;
    // The old position is read before the change and returned. The update is position-only, so it
    // neither shows, hides nor enables the bar.
    old = window->scroll[nBar].pos;
  }
  SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, nPos, 0};
  SetWindowBarInfo(hWnd, nBar, &info, bRedraw != FALSE);
  return old;
}

int WINAPI GetScrollPos(HWND hWnd, int nBar) {
  if (IsControlBar(hWnd, nBar)) return static_cast<int>(SendMessageA(hWnd, SBM_GETPOS, 0, 0));
  SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, 0, 0};
  // Failure also gives 0, which cannot be told apart from a position of 0.
  return GetScrollInfo(hWnd, nBar, &info) ? info.nPos : 0;
}

// Equal limits hide a window's own bar (the position becomes the limit), as Windows does.
BOOL WINAPI SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
  // Checked before either path. Example: min -1, max INT_MAX is a span of INT_MAX + 1 and fails.
  if (static_cast<long long>(nMaxPos) - nMinPos > INT_MAX) {
    SetLastError(kInvalidScrollRange);
    return FALSE;
  }
  if (IsControlBar(hWnd, nBar)) {
    SendMessageA(hWnd, bRedraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(nMinPos), nMaxPos);
    return TRUE;
  }
  if (!WindowWithBar(hWnd, nBar)) return FALSE;
  // Equal limits leave nothing to scroll, and without SIF_DISABLENOSCROLL SetWindowBarInfo hides
  // the bar.
  SCROLLINFO info{sizeof info, SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
  SetWindowBarInfo(hWnd, nBar, &info, bRedraw != FALSE);
  return TRUE;
}

BOOL WINAPI GetScrollRange(HWND hWnd, int nBar, LPINT lpMinPos, LPINT lpMaxPos) {
  if (!lpMinPos || !lpMaxPos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (IsControlBar(hWnd, nBar)) {
    SendMessageA(hWnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(lpMinPos), reinterpret_cast<LPARAM>(lpMaxPos));
    return TRUE;
  }
  SCROLLINFO info{sizeof info, SIF_RANGE, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(hWnd, nBar, &info)) {
    *lpMinPos = *lpMaxPos = 0;
    return FALSE;
  }
  *lpMinPos = info.nMin;
  *lpMaxPos = info.nMax;
  return TRUE;
}

BOOL WINAPI ShowScrollBar(HWND hWnd, int wBar, BOOL bShow) {
  if (IsControlBar(hWnd, wBar)) {
    // A control bar is shown or hidden as a whole window.
    ShowWindow(hWnd, bShow ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  if (!CheckWindow(hWnd)) return FALSE;
  if (wBar != SB_HORZ && wBar != SB_VERT && wBar != SB_BOTH) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ShowWindowBars(hWnd, wBar, bShow != FALSE);
  return TRUE;
}

// FALSE when the arrows already were as asked, as Windows answers.
BOOL WINAPI EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows) {
  int which = static_cast<int>(wSBflags);
  // SBM_ENABLE_ARROWS answers TRUE, so a control bar reports success even when nothing changed.
  if (IsControlBar(hWnd, which)) return static_cast<BOOL>(SendMessageA(hWnd, SBM_ENABLE_ARROWS, wArrows, 0));
  auto window = CheckWindow(hWnd);
  if (!window) return FALSE;
  if (which != SB_HORZ && which != SB_VERT && which != SB_BOTH) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  bool changed = false;
  {
    Lock lock(UserLock());
    for (int bar : {SB_HORZ, SB_VERT}) {
      if (which != SB_BOTH && which != bar) continue;
      window->scrollMade[bar] = true;
      // Only the disable bits are stored, and each bar named is marked as having values.
      UINT arrows = wArrows & ESB_DISABLE_BOTH;
      changed = changed || window->scroll[bar].disabledArrows != arrows;
      window->scroll[bar].disabledArrows = arrows;
    }
  }
  if (changed) RedrawWindowBars(hWnd);
  return changed;
}

}  // extern "C"
