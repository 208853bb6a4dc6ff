// The move and size loop of WM_SYSCOMMAND SC_MOVE and SC_SIZE: a caption or sizing-border drag by the mouse,
// or the keyboard's move and size chosen from the system menu. The window follows the drag at once (full
// drag); the program hears WM_ENTERSIZEMOVE, WM_GETMINMAXINFO, WM_MOVING or WM_SIZING for every new
// position (the rectangle it leaves there is the one taken), the usual WM_WINDOWPOSCHANGING/CHANGED with
// WM_MOVE and WM_SIZE, and WM_EXITSIZEMOVE however the loop ends.
#include <algorithm>

#include "user/user_internal.h"

namespace host::user {
namespace {

constexpr int kKeyStep = 8;  // pixels per arrow key, as Windows moves the cursor

bool DragsLeft(int edge) { return edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT; }
bool DragsRight(int edge) { return edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT; }
bool DragsTop(int edge) { return edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT; }
bool DragsBottom(int edge) { return edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT; }

int EdgeOf(bool left, bool right, bool top, bool bottom) {
  if (top) return left ? WMSZ_TOPLEFT : right ? WMSZ_TOPRIGHT : WMSZ_TOP;
  if (bottom) return left ? WMSZ_BOTTOMLEFT : right ? WMSZ_BOTTOMRIGHT : WMSZ_BOTTOM;
  return left ? WMSZ_LEFT : right ? WMSZ_RIGHT : 0;
}

// An arrow key picks the edge the keyboard sizes; a later arrow across it adds the other side (a corner).
int EdgeAfterKey(int edge, UINT vk) {
  bool left = DragsLeft(edge), right = DragsRight(edge), top = DragsTop(edge), bottom = DragsBottom(edge);
  bool horizontal = left || right, vertical = top || bottom;
  if (vk == VK_LEFT && !horizontal) left = true;
  if (vk == VK_RIGHT && !horizontal) right = true;
  if (vk == VK_UP && !vertical) top = true;
  if (vk == VK_DOWN && !vertical) bottom = true;
  return EdgeOf(left, right, top, bottom);
}

struct Tracking {
  HWND hwnd = nullptr;
  bool sizing = false;
  bool keyboard = false;
  int edge = 0;     // WMSZ_*; 0 while the keyboard has not picked one
  RECT original{};  // screen coordinates
  POINT start{}, last{};
  MINMAXINFO info{};
  RECT cursorLimits{};  // the desktop: a move keeps the cursor on it
};

RECT SizedRect(const Tracking& t, POINT pt) {
  RECT r = t.original;
  LONG dx = pt.x - t.start.x, dy = pt.y - t.start.y;
  const POINT& lo = t.info.ptMinTrackSize;
  POINT hi{std::max(t.info.ptMaxTrackSize.x, lo.x), std::max(t.info.ptMaxTrackSize.y, lo.y)};
  if (DragsLeft(t.edge)) r.left = std::clamp<LONG>(r.left + dx, r.right - hi.x, r.right - lo.x);
  if (DragsRight(t.edge)) r.right = std::clamp<LONG>(r.right + dx, r.left + lo.x, r.left + hi.x);
  if (DragsTop(t.edge)) r.top = std::clamp<LONG>(r.top + dy, r.bottom - hi.y, r.bottom - lo.y);
  if (DragsBottom(t.edge)) r.bottom = std::clamp<LONG>(r.bottom + dy, r.top + lo.y, r.top + hi.y);
  return r;
}

RECT MovedRect(const Tracking& t, POINT pt) {
  pt.x = std::clamp<LONG>(pt.x, t.cursorLimits.left, t.cursorLimits.right - 1);
  pt.y = std::clamp<LONG>(pt.y, t.cursorLimits.top, t.cursorLimits.bottom - 1);
  RECT r = t.original;
  OffsetRect(&r, pt.x - t.start.x, pt.y - t.start.y);
  return r;
}

// Puts the window at `screen`, given in screen coordinates, in its parent's client coordinates.
void PlaceWindow(HWND hwnd, RECT screen, bool resize) {
  HWND parent = GetParent(hwnd);
  if (parent && (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD))
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&screen), 2);
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (resize ? 0 : SWP_NOSIZE);
  SetWindowPos(hwnd, nullptr, screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top, flags);
}

void Follow(Tracking& t, POINT pt) {
  if ((pt.x == t.last.x && pt.y == t.last.y) || (t.sizing && !t.edge)) return;
  t.last = pt;
  RECT target = t.sizing ? SizedRect(t, pt) : MovedRect(t, pt);
  if (t.sizing)
    SendMessageA(t.hwnd, WM_SIZING, t.edge, reinterpret_cast<LPARAM>(&target));
  else
    SendMessageA(t.hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&target));
  RECT now;
  if (!GetWindowRect(t.hwnd, &now) || EqualRect(&now, &target)) return;
  PlaceWindow(t.hwnd, target, t.sizing);
}

// The keyboard moves the tracking point by a step; sizing, the first arrow only picks the edge.
void FollowKey(Tracking& t, UINT vk) {
  if (t.sizing) {
    int edge = EdgeAfterKey(t.edge, vk);
    if (edge != t.edge) {
      t.edge = edge;
      return;
    }
  }
  POINT pt = t.last;
  if (vk == VK_LEFT) pt.x -= kKeyStep;
  if (vk == VK_RIGHT) pt.x += kKeyStep;
  if (vk == VK_UP) pt.y -= kKeyStep;
  if (vk == VK_DOWN) pt.y += kKeyStep;
  Follow(t, pt);
}

enum class Ending { Done, Cancelled };

// Until the button comes up (a keyboard loop: Enter or a click), Esc, the capture going elsewhere, the
// window going away, or the script running out.
Ending Track(Tracking& t, const char* loopName) {
  EnterModalLoop(loopName);
  Ending ending = Ending::Cancelled;
  auto lost = [&] { return !IsWindow(t.hwnd) || GetCapture() != t.hwnd; };
  for (;;) {
    MSG msg;
    bool stopped = false;
    if (!ModalGetMessageUntil(&msg, loopName, lost, &stopped)) {
      if (stopped) ending = Ending::Done;  // the capture went elsewhere: what was reached stays
      break;
    }
    UINT m = msg.message;
    if (m == WM_MOUSEMOVE || m == WM_NCMOUSEMOVE) {
      Follow(t, msg.pt);
    } else if (m == WM_LBUTTONUP || m == WM_NCLBUTTONUP || (t.keyboard && m == WM_LBUTTONDOWN)) {
      Follow(t, msg.pt);
      ending = Ending::Done;
      break;
    } else if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
      if (msg.wParam == VK_ESCAPE) break;
      if (msg.wParam == VK_RETURN) {
        ending = Ending::Done;
        break;
      }
      if (msg.wParam == VK_LEFT || msg.wParam == VK_RIGHT || msg.wParam == VK_UP || msg.wParam == VK_DOWN)
        FollowKey(t, static_cast<UINT>(msg.wParam));
    } else if ((m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_KEYFIRST && m <= WM_KEYLAST) ||
               (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK)) {
      continue;  // other input is swallowed while tracking
    } else {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  LeaveModalLoop();
  return ending;
}

const char* LoopName(const Tracking& t) {
  if (t.sizing) return t.keyboard ? "keyboard size" : "sizing border drag";
  return t.keyboard ? "keyboard move" : "caption drag";
}

}  // namespace

// SC_MOVE and SC_SIZE: the low four bits say what the mouse grabbed (HTCAPTION for a move, the WMSZ_* edge
// for a size); none means the keyboard drives the loop, the cursor starting at the window's middle.
void RunSizeMoveLoop(HWND hwnd, WPARAM command, POINT start) {
  Tracking t;
  t.hwnd = hwnd;
  t.sizing = (command & 0xFFF0) == SC_SIZE;
  t.keyboard = (command & 0x000F) == 0;
  t.edge = t.sizing ? static_cast<int>(command & 0x000F) : 0;
  DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
  if (!IsWindow(hwnd) || (style & WS_MAXIMIZE)) return;
  // The mouse sizes whatever the hit test called a sizing border (a program's own size grip too); the keyboard
  // only a window with a sizing frame.
  if (t.sizing && ((style & WS_MINIMIZE) || (t.keyboard && !(style & WS_THICKFRAME)) || t.edge > WMSZ_BOTTOMRIGHT))
    return;
  GetWindowRect(hwnd, &t.original);
  GetWindowRect(GetDesktopWindow(), &t.cursorLimits);
  SetCapture(hwnd);
  if (t.keyboard) {
    start = {(t.original.left + t.original.right) / 2, (t.original.top + t.original.bottom) / 2};
    if (!t.sizing) start.y = t.original.top + GetSystemMetrics(SM_CYCAPTION) / 2;
    SetCursorPos(start.x, start.y);
  }
  t.start = t.last = start;
  SendMessageA(hwnd, WM_ENTERSIZEMOVE, 0, 0);
  {
    Lock lock(UserLock());
    if (auto window = FindWindowPtr(hwnd)) t.info = MinMaxInfo(*window);
  }
  SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&t.info));
  Ending ending = Track(t, LoopName(t));
  if (ending == Ending::Cancelled && IsWindow(hwnd)) {
    RECT now;
    GetWindowRect(hwnd, &now);
    if (!EqualRect(&now, &t.original)) PlaceWindow(hwnd, t.original, t.sizing);
  }
  if (GetCapture() == hwnd) ReleaseCapture();
  if (IsWindow(hwnd)) SendMessageA(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace host::user
