// DefWindowProcA: what Windows 95 does for a message a window leaves to the
// system, and the non-client hit test.
#include "user/paint_hooks.h"
#include "user/user_internal.h"

#include <algorithm>

namespace host::user {
namespace {

// One caption button's width and height. It sizes the caption button hit zones and the corner
// zones of a sizing border.
constexpr int kCaptionButton = 18;  // SM_CXSIZE, SM_CYSIZE

// The menu key (VK_MENU or VK_F10) pressed last on this thread with nothing after it, 0 for none.
thread_local UINT tMenuKey = 0;

// Each word is sign-extended through SHORT, so points left of or above the origin stay negative: a
// low word of 0xFFF6 gives x = -10.
POINT PointOf(LPARAM lParam) {
  return {static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
}

// Any non-child window whose id is non-zero is treated as having a menu bar.
bool HasMenuBar(const Window& window) { return !(window.style & WS_CHILD) && window.id != 0; }

// With wParam set, lParam is an NCCALCSIZE_PARAMS and only rgrc[0] changes; otherwise lParam is
// the rectangle itself. A minimized window keeps its whole rectangle. The clamp stops inversion: a
// 10-pixel-wide window with 8-pixel side insets ends with right equal to left.
LRESULT CalcSize(Window& window, WPARAM wParam, LPARAM lParam) {
  RECT* rect = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
  if (!rect || (window.style & WS_MINIMIZE)) return 0;
  RECT insets;
  NonClientInsets(window.style, window.exStyle, HasMenuBar(window), &insets);
  rect->left += insets.left;
  rect->top += insets.top;
  rect->right -= insets.right;
  rect->bottom -= insets.bottom;
  rect->right = std::max(rect->right, rect->left);
  rect->bottom = std::max(rect->bottom, rect->top);
  return 0;
}

// Called for a point on a thick frame outside inner. The top and bottom strips have corner zones
// kCaptionButton wide at each end, and the side strips are split the same way vertically. Any
// point not above, below or left of inner counts as the right strip.
LONG FrameHit(const RECT& inner, POINT pt) {
  if (pt.y < inner.top) {
    if (pt.x < inner.left + kCaptionButton) return HTTOPLEFT;
    if (pt.x >= inner.right - kCaptionButton) return HTTOPRIGHT;
    return HTTOP;
  }
  if (pt.y >= inner.bottom) {
    if (pt.x < inner.left + kCaptionButton) return HTBOTTOMLEFT;
    if (pt.x >= inner.right - kCaptionButton) return HTBOTTOMRIGHT;
    return HTBOTTOM;
  }
  if (pt.x < inner.left) {
    if (pt.y < inner.top + kCaptionButton) return HTTOPLEFT;
    if (pt.y >= inner.bottom - kCaptionButton) return HTBOTTOMLEFT;
    return HTLEFT;
  }
  if (pt.y < inner.top + kCaptionButton) return HTTOPRIGHT;
  if (pt.y >= inner.bottom - kCaptionButton) return HTBOTTOMRIGHT;
  return HTRIGHT;
}

// Tests the system icon at the left end, then walks the caption from the right: close, then the
// maximize and minimize slots. Each test narrows bar.right before the next one. If either box is
// in the style, both slots reserve space, and a missing box's slot reports HTNOWHERE.
LONG CaptionHit(const Window& window, RECT bar, POINT pt) {
  bool tool = window.exStyle & WS_EX_TOOLWINDOW;
  if ((window.style & WS_SYSMENU) && !tool && pt.x < bar.left + kCaptionButton) return HTSYSMENU;
  if (window.style & WS_SYSMENU) {
    bar.right -= (tool ? kSmallCaption : kCaption) - 1;
    if (pt.x >= bar.right) return HTCLOSE;
  }
  if (!tool && (window.style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX))) {
    // With kCaptionButton at 18, each maximize or minimize slot is 16 pixels wide.
    bar.right -= kCaptionButton - 2;
    if (pt.x >= bar.right) return (window.style & WS_MAXIMIZEBOX) ? HTMAXBUTTON : HTNOWHERE;
    bar.right -= kCaptionButton - 2;
    if (pt.x >= bar.right) return (window.style & WS_MINIMIZEBOX) ? HTMINBUTTON : HTNOWHERE;
  }
  return HTCAPTION;
}

// Turns a position change into WM_MOVE with the client origin and WM_SIZE with the client size,
// each skipped when its flag is set. The 0x8000 flag forces WM_SIZE. A minimized window gets
// SIZE_MINIMIZED with a zero size.
void HandlePosChanged(HWND hwnd, const WINDOWPOS* pos) {
  auto window = FindWindowPtr(hwnd);
  if (!window || !pos) return;
  RECT client = window->client;
  if (!(pos->flags & kNoClientMove)) SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(client.left, client.top));
  if (!(pos->flags & kNoClientSize) || (pos->flags & 0x8000)) {
    if (window->style & WS_MINIMIZE)
      SendMessageA(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
    else
      SendMessageA(hwnd, WM_SIZE, (window->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED,
                   MAKELPARAM(client.right - client.left, client.bottom - client.top));
  }
}

// Where the system menu drops down when the icon or Alt+Space opens it: below the caption's left end.
POINT SystemMenuPlace(HWND hwnd) {
  auto window = FindWindowPtr(hwnd);
  if (!window) return {};
  Lock lock(UserLock());
  RECT rect = ScreenRect(*window);
  RECT frameOnly;
  // These insets leave out scroll bars, client and static edges and the menu bar.
  NonClientInsets(window->style & ~(WS_VSCROLL | WS_HSCROLL), window->exStyle & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE),
                  false, &frameOnly);
  if (window->style & WS_MINIMIZE) return {rect.left, rect.top};  // a caption stub: the menu goes above it
  return {rect.left + frameOnly.left, rect.top + frameOnly.top};
}

// The low four bits are masked off because they carry extra data, such as the hit code
// NcButtonDown adds. Unknown commands return 0.
LRESULT SysCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  switch (wParam & 0xFFF0) {
    case SC_MOUSEMENU:
      // SC_MOUSEMENU + HTSYSMENU comes from a press on the icon and opens the system menu; a plain
      // SC_MOUSEMENU tracks the menu bar from the press point.
      if ((wParam & 0x000F) == HTSYSMENU)
        TrackSystemMenu(hwnd, SystemMenuPlace(hwnd), SystemMenuBy::Icon);
      else
        TrackMenuBarByMouse(hwnd, PointOf(lParam));
      return 0;
    case SC_KEYMENU:
      // Alt+Space opens the system menu; Alt alone, F10 and other letters the menu bar.
      if (lParam == ' ')
        TrackSystemMenu(hwnd, SystemMenuPlace(hwnd), SystemMenuBy::Keyboard);
      else
        TrackMenuBarByKey(hwnd, static_cast<UINT>(lParam));
      return 0;
    case SC_CLOSE: return SendMessageA(hwnd, WM_CLOSE, 0, 0);
    case SC_MOVE:
    case SC_SIZE: RunSizeMoveLoop(hwnd, wParam, PointOf(lParam)); return 0;
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); return 0;
    case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
    case SC_VSCROLL:
      TrackWindowScrollBar(hwnd, SB_VERT, PointOf(lParam));
      return 0;
    case SC_HSCROLL:
      TrackWindowScrollBar(hwnd, SB_HORZ, PointOf(lParam));
      return 0;
  }
  return 0;
}

// Maps a non-client press to the WM_SYSCOMMAND that carries it out, so a window handling
// WM_SYSCOMMAND can intercept moving, sizing, scrolling and menus. Caption buttons skip
// WM_SYSCOMMAND and run their press loop directly.
LRESULT NcButtonDown(HWND hwnd, WPARAM hit, LPARAM lParam) {
  switch (hit) {
    case HTCAPTION: return SendMessageA(hwnd, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lParam);
    // For example, HTTOP becomes SC_SIZE + WMSZ_TOP through the subtraction below.
    case HTLEFT: case HTRIGHT: case HTTOP: case HTTOPLEFT:
    case HTTOPRIGHT: case HTBOTTOM: case HTBOTTOMLEFT: case HTBOTTOMRIGHT:
      // The low bits name the edge as WM_SIZING will (HTLEFT..HTBOTTOMRIGHT run in WMSZ_* order).
      return SendMessageA(hwnd, WM_SYSCOMMAND, SC_SIZE + (hit - HTLEFT + WMSZ_LEFT), lParam);
    case HTSYSMENU: return SendMessageA(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU + HTSYSMENU, lParam);
    case HTMENU: return SendMessageA(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU, lParam);
    case HTCLOSE:
    case HTMINBUTTON:
    case HTMAXBUTTON: RunCaptionButtonLoop(hwnd, static_cast<LONG>(hit)); return 0;
    case HTVSCROLL:
      return SendMessageA(hwnd, WM_SYSCOMMAND, SC_VSCROLL + HTVSCROLL, lParam);
    case HTHSCROLL:
      return SendMessageA(hwnd, WM_SYSCOMMAND, SC_HSCROLL + HTHSCROLL, lParam);
  }
  return 0;
}

// The arrows a sizing border shows.
LPCSTR SizingCursor(SHORT hit) {
  // Only the eight sizing-border hits get an arrow; any other hit returns null, so SetCursorFor
  // falls through to FALSE.
  switch (hit) {
    case HTLEFT: case HTRIGHT: return IDC_SIZEWE;
    case HTTOP: case HTBOTTOM: return IDC_SIZENS;
    case HTTOPLEFT: case HTBOTTOMRIGHT: return IDC_SIZENWSE;
    case HTTOPRIGHT: case HTBOTTOMLEFT: return IDC_SIZENESW;
  }
  return nullptr;
}

// A child first lets its parent decide, and a TRUE answer ends the message. Otherwise HTERROR
// beeps on a button press, HTCLIENT uses the class cursor (leaving the cursor unchanged if the
// class has none), and border hits get sizing arrows.
LRESULT SetCursorFor(const std::shared_ptr<Window>& window, WPARAM wParam, LPARAM lParam) {
  if ((window->style & WS_CHILD) && window->parent && !IsDesktop(window->parent)) {
    if (SendMessageA(window->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
  }
  // The hit code is signed; HTERROR is -2, which only a SHORT cast of the low word recovers.
  SHORT hit = static_cast<SHORT>(LOWORD(lParam));
  if (hit == HTERROR) {
    WORD mouse = HIWORD(lParam);
    if (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_MBUTTONDOWN) MessageBeep(0);
    return FALSE;
  }
  if (hit == HTCLIENT) {
    if (window->cls->cursor) SetCursor(window->cls->cursor);
    return TRUE;
  }
  if (LPCSTR shape = SizingCursor(hit)) {
    SetCursor(LoadCursorA(nullptr, shape));
    return TRUE;
  }
  return FALSE;
}

// Copies at most size - 1 characters and always terminates. With a 5-byte buffer and the text
// "Hello world" it writes "Hell" and returns 4; a zero size or null buffer writes nothing.
LRESULT GetText(Window& window, WPARAM size, LPARAM buffer) {
  if (!size || !buffer) return 0;
  auto out = reinterpret_cast<char*>(buffer);
  size_t count = std::min<size_t>(window.text.size(), size - 1);
  std::copy_n(window.text.data(), count, out);
  out[count] = '\0';
  return static_cast<LRESULT>(count);
}

// F1 (WM_KEYF1, posted by TranslateMessage) asks the window for help about itself; DefWindowProcA passes an
// unanswered WM_HELP on to the parent, so a dialog hears about its focused control.
LRESULT SendHelp(HWND hwnd) {
  HELPINFO info{};
  info.cbSize = sizeof info;
  info.iContextType = HELPINFO_WINDOW;
  // Only a child has a control id to report; for a top-level window the id stays 0.
  info.iCtrlId = (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) ? GetDlgCtrlID(hwnd) : 0;
  info.hItemHandle = hwnd;
  info.dwContextId = GetWindowContextHelpId(hwnd);
  GetCursorPos(&info.MousePos);
  SendMessageA(hwnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  return 0;
}

// A top-level window's context menu is its system menu when the point is on the caption or the icon.
LRESULT ContextMenu(const std::shared_ptr<Window>& window, LPARAM lParam) {
  // WM_CONTEXTMENU's lParam is already in screen coordinates, which HitTest expects.
  POINT pt = PointOf(lParam);
  LONG hit;
  {
    // The lock covers only the hit test and is released before TrackSystemMenu runs.
    Lock lock(UserLock());
    hit = HitTest(*window, pt);
  }
  if (hit == HTCAPTION || hit == HTSYSMENU) TrackSystemMenu(window->handle, pt, SystemMenuBy::ContextMenu);
  return 0;
}

}  // namespace

// Classifies a screen point in this order: outside, minimized (all caption), client, frame,
// caption, menu bar, then scroll bars. The frame width is the left inset with scroll bars, edges
// and menu left out. Only a thick frame whose width equals kFrame gives sizing hits.
LONG HitTest(const Window& window, POINT pt) {
  RECT rect = ScreenRect(window);
  if (!PtInRect(&rect, pt)) return HTNOWHERE;
  if (window.style & WS_MINIMIZE) return HTCAPTION;
  POINT origin = ClientOrigin(window);
  // The client rectangle is rebuilt in screen coordinates from its origin and the width and height
  // of window.client.
  RECT client{origin.x, origin.y, origin.x + window.client.right - window.client.left,
              origin.y + window.client.bottom - window.client.top};
  if (PtInRect(&client, pt)) return HTCLIENT;
  RECT frameOnly;
  NonClientInsets(window.style & ~(WS_VSCROLL | WS_HSCROLL), window.exStyle & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE),
                  false, &frameOnly);
  int frame = frameOnly.left;
  RECT inner = rect;
  InflateRect(&inner, -frame, -frame);
  if (!PtInRect(&inner, pt)) {
    if ((window.style & WS_THICKFRAME) && frame == kFrame) return FrameHit(inner, pt);
    return HTBORDER;
  }
  if ((window.style & WS_CAPTION) == WS_CAPTION) {
    int caption = (window.exStyle & WS_EX_TOOLWINDOW) ? kSmallCaption : kCaption;
    // A point on the caption's last row misses bar and goes on to the tests that follow.
    RECT bar{inner.left, inner.top, inner.right, inner.top + caption - 1};
    if (pt.y < bar.bottom) return CaptionHit(window, bar, pt);
    inner.top += caption;
  }
  if (HasMenuBar(window)) {
    if (pt.y < inner.top + kMenuBar) return HTMENU;
    inner.top += kMenuBar;
  }
  // The vertical bar lies right of the client area and the horizontal bar below it. Any other
  // leftover point gives HTSIZE when both bars are present, and HTBORDER otherwise.
  if ((window.style & WS_VSCROLL) && pt.x >= client.right && pt.y < client.bottom) return HTVSCROLL;
  if ((window.style & WS_HSCROLL) && pt.y >= client.bottom && pt.x < client.right) return HTHSCROLL;
  if ((window.style & WS_VSCROLL) && (window.style & WS_HSCROLL)) return HTSIZE;
  return HTBORDER;
}

}  // namespace host::user

using namespace host::user;

extern "C" LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  auto window = FindWindowPtr(hWnd);
  // An unknown handle gives 0, as does any message without a case.
  if (!window) return 0;
  switch (Msg) {
    case WM_NCCREATE: {
      auto cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      // Only a real string becomes the window text; a null or ordinal name leaves the text
      // unchanged.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
        Lock lock(UserLock());
        window->text = cs->lpszName;
      }
      return TRUE;
    }
    case WM_NCCALCSIZE: return CalcSize(*window, wParam, lParam);
    case WM_NCHITTEST: {
      Lock lock(UserLock());
      return HitTest(*window, PointOf(lParam));
    }
    case WM_SETTEXT: {
      Lock lock(UserLock());
      window->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      // The frame is marked for repainting, because the caption shows this text.
      if ((window->style & WS_CAPTION) == WS_CAPTION) window->ncPaintPending = true;
      return TRUE;
    }
    case WM_GETTEXT: {
      Lock lock(UserLock());
      return GetText(*window, wParam, lParam);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(window->text.size());
    case WM_CLOSE: DestroyWindow(hWnd); return 0;
    case WM_WINDOWPOSCHANGED: HandlePosChanged(hWnd, reinterpret_cast<const WINDOWPOS*>(lParam)); return 0;
    case WM_SYSCOMMAND: return SysCommand(hWnd, wParam, lParam);
    case WM_NCLBUTTONDOWN: return NcButtonDown(hWnd, wParam, lParam);
    case WM_NCLBUTTONDBLCLK:
      // A caption double-click is acted on only when the style has a maximize box. It restores a
      // maximized or minimized window and maximizes a normal one.
      if (wParam == HTCAPTION && (window->style & WS_MAXIMIZEBOX))
        SendMessageA(hWnd, WM_SYSCOMMAND, (window->style & (WS_MAXIMIZE | WS_MINIMIZE)) ? SC_RESTORE : SC_MAXIMIZE,
                     lParam);
      // Double-clicking the system icon closes the window.
      if (wParam == HTSYSMENU) SendMessageA(hWnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
      if (wParam == HTVSCROLL || wParam == HTHSCROLL) return NcButtonDown(hWnd, wParam, lParam);  // another press
      return 0;
    case WM_SETCURSOR: return SetCursorFor(window, wParam, lParam);
    case WM_MOUSEACTIVATE:
      // A child defers to its parent chain; the first non-zero answer wins, and with none the
      // window is activated.
      if ((window->style & WS_CHILD) && !IsDesktop(window->parent)) {
        LRESULT answer = SendMessageA(window->parent, WM_MOUSEACTIVATE, wParam, lParam);
        if (answer) return answer;
      }
      return MA_ACTIVATE;
    case WM_ACTIVATE:
      // Activation gives the window the focus unless it is minimized.
      if (LOWORD(wParam) != WA_INACTIVE && !(window->style & WS_MINIMIZE)) SetFocus(hWnd);
      return 0;
    case WM_NCACTIVATE: return TRUE;
    case WM_ERASEBKGND: return EraseBackground(*window, reinterpret_cast<HDC>(wParam));
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hWnd, &ps);
      EndPaint(hWnd, &ps);
      return 0;
    }
    case WM_NCPAINT: DrawFrame(*window); return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN: return TRUE;
    case WM_KEYDOWN:
      // A plain key press clears the pending menu key.
      tMenuKey = 0;
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+F4: bit 13 of the key flags is KF_ALTDOWN. The close goes through WM_SYSCOMMAND, so
      // the window can handle it itself.
      if (wParam == VK_F4 && (HIWORD(lParam) & 0x2000)) SendMessageA(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      // Alt or F10 pressed and released with no key between opens the menu bar; a repeat keeps the press.
      if (!(lParam & (1L << 30))) tMenuKey = (wParam == VK_MENU || wParam == VK_F10) ? static_cast<UINT>(wParam) : 0;
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      // Only releasing the key that armed tMenuKey opens the menu bar, through SC_KEYMENU with
      // lParam 0.
      if (wParam == tMenuKey && (wParam == VK_MENU || wParam == VK_F10)) {
        tMenuKey = 0;
        SendMessageA(hWnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    case WM_RBUTTONUP: {
      POINT pt = PointOf(lParam);
      // The mouse message's client coordinates become the screen coordinates that WM_CONTEXTMENU
      // carries.
      ClientToScreen(hWnd, &pt);
      SendMessageA(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), MAKELPARAM(pt.x, pt.y));
      return 0;
    }
    case WM_NCRBUTTONUP:
      SendMessageA(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), lParam);
      return 0;
    case WM_SYSCHAR:
      // Alt+Space asks for the system menu of the top-level window, so a child passes it up.
      if (wParam == ' ' && (HIWORD(lParam) & KF_ALTDOWN) && (window->style & WS_CHILD) && !IsDesktop(window->parent))
        return SendMessageA(window->parent, Msg, wParam, lParam);
      // With Alt held, Space opens the system menu of this top-level window; any other character
      // goes to the menu bar.
      if (HIWORD(lParam) & KF_ALTDOWN) SendMessageA(hWnd, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
      return 0;
    case WM_KEYF1:
      return SendHelp(hWnd);
    case WM_CONTEXTMENU:
      // A top-level window shows its own menu; a child hands the message to its parent and returns
      // 0 whatever the parent answers.
      if (!(window->style & WS_CHILD) || IsDesktop(window->parent)) return ContextMenu(window, lParam);
      SendMessageA(window->parent, Msg, wParam, lParam);
      return 0;
    case WM_HELP:
      // An unanswered WM_HELP climbs one parent per DefWindowProcA call, and a top-level window
      // drops it.
      if ((window->style & WS_CHILD) && !IsDesktop(window->parent))
        SendMessageA(window->parent, Msg, wParam, lParam);
      return 0;
    case WM_CANCELMODE:
      if (GetCapture() == hWnd) ReleaseCapture();
      return 0;
    case WM_SETREDRAW: {
      // Turning redraw off hides the window from painting without any message.
      Lock lock(UserLock());
      if (wParam)
        window->style |= WS_VISIBLE;
      else
        window->style &= ~WS_VISIBLE;
      // WS_VISIBLE was flipped directly, so the window manager is told that visible areas changed.
      NoteWindowAreasChanged();
      return 0;
    }
  }
  return 0;
}
