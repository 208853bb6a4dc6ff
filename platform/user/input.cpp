// Input: mouse and keyboard as a person gives them, cooked by the receiving
// thread as Windows does (hit test, activation, WM_SETCURSOR, client
// coordinates, double clicks); the cursor and key state; the caption
// button loop of DefWindowProcA.
#include <host/adapter.h>

#include "user/user_internal.h"

#include <algorithm>
#include <cstdlib>

namespace host::adapter {
// Declared weak, so the call in SetCursorPosition happens only when an adapter defines this
// function; otherwise the address is null and the call is skipped.
void OnCursorMoved(int x, int y) __attribute__((weak));
}

namespace host::user {
namespace {

// The six messages and flags that differ between mouse buttons, so one code path can press,
// release and double click any of them.
struct ButtonCodes {
  UINT vk, mk, down, up, dblclk, ncDown;
};

// Any value other than Right or Middle falls to the left button's codes.
ButtonCodes Codes(Button button) {
  switch (button) {
    case Button::Right: return {VK_RBUTTON, MK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_NCRBUTTONDOWN};
    case Button::Middle:
      return {VK_MBUTTON, MK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, WM_NCMBUTTONDOWN};
    default: return {VK_LBUTTON, MK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_NCLBUTTONDOWN};
  }
}

// Reads the global key table, which follows the keyboard as it is now; bit 0x80 means held down.
// vk is masked to a byte so it always indexes inside the table.
bool Down(int vk) { return WindowManager().keys[vk & 0xFF] & 0x80; }

// Builds the MK_ flags sent in a mouse message's wParam from the global key table, so PressButton
// must set its button's bit before it queues the press.
WPARAM MouseKeyState() {
  WPARAM state = 0;
  if (Down(VK_LBUTTON)) state |= MK_LBUTTON;
  if (Down(VK_RBUTTON)) state |= MK_RBUTTON;
  if (Down(VK_MBUTTON)) state |= MK_MBUTTON;
  if (Down(VK_SHIFT)) state |= MK_SHIFT;
  if (Down(VK_CONTROL)) state |= MK_CONTROL;
  return state;
}

// The desktop rectangle, cut down to the ClipCursor rectangle while clipping is on.
RECT CursorLimits() {
  RECT desk = FindWindowPtr(WindowManager().desktop)->rect;
  RECT limits = desk;
  if (WindowManager().cursorClipped) IntersectRect(&limits, &desk, &WindowManager().cursorClip);
  return limits;
}

// The foreground thread's capture wins; otherwise the first queue in the map holding a capture
// gets the event.
HWND AnyCapture() {
  auto foreground = FindWindowPtr(WindowManager().foreground);
  if (foreground) {
    auto queue = QueueOf(foreground->threadId);
    if (queue->capture) return queue->capture;
  }
  for (auto& [id, queue] : WindowManager().queues)
    if (queue->capture) return queue->capture;
  return nullptr;
}

// Where a mouse event goes: the capture window, or the window under the cursor.
void QueueMouse(UINT message) {
  Lock lock(UserLock());
  HWND target = AnyCapture();
  POINT pt = WindowManager().cursor;
  lock.unlock();
  if (!target) target = WindowFromPoint(pt);
  if (!target || IsDesktop(target)) return;
  PostInput(target, message, MouseKeyState(), 0, pt, true);
}

// right and bottom are exclusive, hence the -1: with a desktop 640 wide, x = 700 becomes 639 and x
// = -5 becomes 0. x and y are re-read so the adapter and the queued move see the clamped point.
void SetCursorPosition(int x, int y, bool generateMove) {
  RECT limits;
  {
    Lock lock(UserLock());
    limits = CursorLimits();
    WindowManager().cursor = {std::clamp<LONG>(x, limits.left, limits.right - 1),
                              std::clamp<LONG>(y, limits.top, limits.bottom - 1)};
    x = WindowManager().cursor.x;
    y = WindowManager().cursor.y;
  }
  if (adapter::OnCursorMoved) adapter::OnCursorMoved(x, y);
  if (generateMove) QueueMouse(WM_MOUSEMOVE);
}

// The time difference is unsigned, so it still works when the tick count wraps. A double click
// resets the record, so a third click is compared against nothing and starts a new pair.
bool IsDoubleClick(HWND hwnd, UINT message, POINT pt, DWORD time) {
  Lock lock(UserLock());
  bool dbl = WindowManager().lastClickWindow == hwnd && WindowManager().lastClickMessage == message &&
             time - WindowManager().lastClickTime <= static_cast<DWORD>(kDoubleClickTime) &&
             std::abs(pt.x - WindowManager().lastClickPoint.x) <= kDoubleClickSize / 2 &&
             std::abs(pt.y - WindowManager().lastClickPoint.y) <= kDoubleClickSize / 2;
  if (dbl) {
    WindowManager().lastClickWindow = nullptr;  // a third click starts over
  } else {
    WindowManager().lastClickWindow = hwnd;
    WindowManager().lastClickMessage = message;
    WindowManager().lastClickTime = time;
    WindowManager().lastClickPoint = pt;
  }
  return dbl;
}

bool IsButtonDown(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
}

// A click on an inactive window first asks whether to activate (WM_MOUSEACTIVATE).
bool ActivateOnClick(HWND hwnd, LONG hit, UINT message) {
  // Climbs parents until a top-level window is found; root is the window that would be activated.
  HWND root = hwnd;
  for (auto w = FindWindowPtr(hwnd); w && !IsTopLevel(*w); w = FindWindowPtr(w->parent)) root = w->parent;
  if (root == GetActiveWindow()) return true;
  LRESULT answer = SendMessageA(hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root), MAKELPARAM(hit, message));
  if (answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT) ActivateWindow(root, true);
  // False tells Cook to eat the click, for both "and eat" answers whether or not activation
  // happened.
  return answer != MA_ACTIVATEANDEAT && answer != MA_NOACTIVATEANDEAT;
}

// Turns a raw mouse event into the message the window sees; false when it is eaten.
bool Cook(ThreadQueue& queue, MSG& msg) {
  // With capture set, every event goes to the capture window as a client event, with no hit test,
  // activation or WM_SETCURSOR.
  HWND capture = queue.capture;
  HWND hwnd = capture ? capture : msg.hwnd;
  auto window = FindWindowPtr(hwnd);
  if (!window) return false;
  LONG hit;
  if (capture) {
    hit = HTCLIENT;
  } else if (window->style & WS_DISABLED) {
    hit = HTERROR;
  } else {
    hit = static_cast<LONG>(SendMessageA(hwnd, WM_NCHITTEST, 0, MAKELPARAM(msg.pt.x, msg.pt.y)));
  }
  // A window that lets the mouse through (a group box, a plain label) hands it to what lies beneath, as long as
  // that belongs to this thread.
  while (!capture && hit == HTTRANSPARENT) {
    HWND beneath = WindowBeneath(hwnd, msg.pt);
    auto next = beneath ? FindWindowPtr(beneath) : nullptr;
    if (!next || IsDesktop(beneath) || next->threadId != GetCurrentThreadId()) break;
    hwnd = beneath;
    window = next;
    hit = (window->style & WS_DISABLED)
              ? HTERROR
              : static_cast<LONG>(SendMessageA(hwnd, WM_NCHITTEST, 0, MAKELPARAM(msg.pt.x, msg.pt.y)));
  }
  // Each SendMessageA can run code that destroys the window, so its existence is checked again
  // after each send.
  if (!FindWindowPtr(hwnd)) return false;
  bool keep = true;
  if (IsButtonDown(msg.message) && hit != HTERROR && !capture) keep = ActivateOnClick(hwnd, hit, msg.message);
  if (!capture && FindWindowPtr(hwnd))
    SendMessageA(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(hit, msg.message));
  if (!keep || hit == HTERROR || hit == HTNOWHERE || hit == HTTRANSPARENT || !FindWindowPtr(hwnd)) return false;
  UINT message = msg.message;
  msg.hwnd = hwnd;
  // Client mouse events get client coordinates and turn into double clicks only for classes with
  // CS_DBLCLKS. The offset from down to double click is the same for all three buttons, so one
  // addition serves left, right and middle.
  if (hit == HTCLIENT) {
    POINT client = msg.pt;
    ScreenToClient(hwnd, &client);
    if (IsButtonDown(message)) {
      bool dbl = IsDoubleClick(hwnd, message, msg.pt, msg.time);
      if (dbl && (window->cls->style & CS_DBLCLKS)) message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
    }
    msg.message = message;
    msg.lParam = MAKELPARAM(static_cast<SHORT>(client.x), static_cast<SHORT>(client.y));
  } else {
    // Non-client double clicks come for every class.
    if (IsButtonDown(message) && IsDoubleClick(hwnd, message, msg.pt, msg.time))
      message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
    // Maps a client mouse message onto its non-client counterpart, which relies on the non-client
    // messages sharing the client ones' order. wParam carries the hit code and lParam keeps screen
    // coordinates.
    msg.message = message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    msg.wParam = static_cast<WPARAM>(hit);
    msg.lParam = MAKELPARAM(static_cast<SHORT>(msg.pt.x), static_cast<SHORT>(msg.pt.y));
  }
  return true;
}

// A raw event is not yet a message, so it passes the filter when the range overlaps either the
// client or the non-client mouse range; 0,0 means no filter.
bool MouseRangeWanted(UINT min, UINT max) {
  if (min == 0 && max == 0) return true;
  return (min <= WM_MOUSELAST && max >= WM_MOUSEFIRST) || (min <= WM_NCMBUTTONDBLCLK && max >= WM_NCMOUSEMOVE);
}

// A letter's scan code is 0x10 plus its position in the row string; the zero gaps push each
// keyboard row to its own base. Keys not listed give scan code 0.
UINT ScanCode(UINT vk) {
  static const char* row = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0ZXCVBNM";
  if (vk >= 'A' && vk <= 'Z')
    for (int i = 0; i < 40; ++i)
      if (row[i] == static_cast<char>(vk)) return 0x10 + i;
  // '1' gives 2 and '9' gives 10, and '0' follows at 11.
  if (vk >= '1' && vk <= '9') return vk - '1' + 2;
  switch (vk) {
    case '0': return 11;
    case VK_ESCAPE: return 1;
    case VK_BACK: return 14;
    case VK_TAB: return 15;
    case VK_RETURN: return 28;
    case VK_CONTROL: return 29;
    case VK_SHIFT: return 42;
    case VK_MENU: return 56;
    case VK_SPACE: return 57;
  }
  if (vk >= VK_F1 && vk <= VK_F10) return 59 + vk - VK_F1;
  return 0;
}

void QueueKey(UINT vk, bool down) {
  // Read before the update so a held key repeating can be told apart from a fresh press.
  bool wasDown = Down(vk);
  {
    Lock lock(UserLock());
    auto& keys = WindowManager().keys;
    BYTE& state = keys[vk & 0xFF];
    if (down) {
      if (!wasDown) state ^= 1;  // toggled on every press
      state |= 0x80;
    } else {
      state &= ~0x80;
    }
    // The generic shift keys follow their left and right forms.
    keys[VK_SHIFT] =
        (keys[VK_SHIFT] & 1) | ((keys[VK_LSHIFT] | keys[VK_RSHIFT] | (vk == VK_SHIFT ? keys[VK_SHIFT] : 0)) & 0x80);
  }
  bool alt = Down(VK_MENU);
  // WM_SYS* messages are used when Alt is down without Ctrl, for F10, and for Alt itself.
  bool system = (alt && !Down(VK_CONTROL)) || vk == VK_F10 || (vk == VK_MENU);
  // Repeat count 1 and the scan code in bits 16-23. Bit 29 marks Alt held, bit 30 a key that was
  // already down, and bits 30 and 31 together a release.
  LPARAM lParam = 1 | (ScanCode(vk) << 16);
  if (alt) lParam |= 0x20000000;
  if (wasDown) lParam |= 0x40000000;
  if (!down) lParam |= 0xC0000000;
  HWND target;
  {
    Lock lock(UserLock());
    auto foreground = FindWindowPtr(WindowManager().foreground);
    if (!foreground) return;
    auto queue = QueueOf(foreground->threadId);
    target = queue->focus ? queue->focus : queue->active;
    if (!queue->focus) system = true;  // no focus: the active window gets system keys
  }
  if (!target) return;
  UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  // The cursor is read here without taking the lock.
  PostInput(target, message, vk, lParam, WindowManager().cursor, false);
}

// US keyboard: the key and whether Shift makes the character.
bool KeyOfCharacter(char c, UINT* vk, bool* shift) {
  // plain, shifted and oem line up index by index: a character's position in plain or shifted
  // picks its key code from oem.
  static const std::string plain = "`-=[]\\;',./", shifted = "~_+{}|:\"<>?";
  static const UINT oem[] = {0xC0, 0xBD, 0xBB, 0xDB, 0xDD, 0xDC, 0xBA, 0xDE, 0xBC, 0xBE, 0xBF};
  static const std::string digitsShifted = ")!@#$%^&*(";
  *shift = false;
  if (c >= 'a' && c <= 'z') return *vk = c - 'a' + 'A', true;
  if (c >= 'A' && c <= 'Z') return *vk = c, *shift = true, true;
  if (c >= '0' && c <= '9') return *vk = c, true;
  if (c == ' ') return *vk = VK_SPACE, true;
  if (c == '\r' || c == '\n') return *vk = VK_RETURN, true;
  if (c == '\t') return *vk = VK_TAB, true;
  // The position in this string is the digit whose key makes the character with Shift: '@' sits at
  // 2 and gives key '2' with shift.
  if (auto i = digitsShifted.find(c); i != std::string::npos) return *vk = '0' + i, *shift = true, true;
  if (auto i = plain.find(c); i != std::string::npos) return *vk = oem[i], true;
  if (auto i = shifted.find(c); i != std::string::npos) return *vk = oem[i], *shift = true, true;
  // Characters with no key here give false, and TypeText skips them.
  return false;
}

// Runs a mouse-tracking loop until the button comes up (true) or Escape/stuck (false).
template <class OnMove>
bool TrackMouse(const char* loopName, OnMove onMove) {
  // Every exit from the loop goes through LeaveModalLoop below, so entry and exit stay paired.
  EnterModalLoop(loopName);
  bool completed = false;
  for (;;) {
    MSG msg;
    // A false answer from ModalGetMessage ends tracking as not completed.
    if (!ModalGetMessage(&msg, loopName)) break;
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
      onMove(msg.pt);
    } else if (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP) {
      onMove(msg.pt);
      completed = true;
      break;
    } else if (msg.message == WM_KEYDOWN && (msg.wParam == VK_ESCAPE || msg.wParam == VK_RETURN)) {
      // Return completes the tracking and Escape cancels it.
      completed = msg.wParam == VK_RETURN;
      break;
    } else if ((msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) ||
               (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST)) {
      continue;  // other input is swallowed while tracking
    } else {
      // Messages that are not input, such as paint and timers, are still dispatched so windows
      // keep updating during the drag.
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  LeaveModalLoop();
  return completed;
}

// GetKeyState follows the messages a thread has taken, not the keyboard now.
void SyncKeyState(ThreadQueue& queue, const MSG& msg) {
  UINT vk = 0;
  bool down = false;
  switch (msg.message) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN: vk = static_cast<UINT>(msg.wParam); down = true; break;
    case WM_KEYUP: case WM_SYSKEYUP: vk = static_cast<UINT>(msg.wParam); break;
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: vk = VK_LBUTTON; down = true; break;
    case WM_LBUTTONUP: vk = VK_LBUTTON; break;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: vk = VK_RBUTTON; down = true; break;
    case WM_RBUTTONUP: vk = VK_RBUTTON; break;
    default: return;
  }
  // Updates the queue's own key table. The toggle bit flips only on a fresh press, so auto-repeat
  // does not toggle it again.
  BYTE& state = queue.keys[vk & 0xFF];
  if (down && !(state & 0x80)) state ^= 1;
  state = down ? (state | 0x80) : (state & ~0x80);
}

}  // namespace

bool TakeInput(ThreadQueue& queue, MSG* out, HWND hwnd, UINT min, UINT max, bool remove) {
  for (;;) {
    InputEvent event;
    size_t index = 0;
    {
      Lock lock(UserLock());
      auto& list = queue.input;
      auto it = list.begin();
      for (; it != list.end(); ++it) {
        // Raw mouse events are tested against the range only; cooked events and keys are tested
        // with the full window and range filter.
        if (it->raw ? MouseRangeWanted(min, max) : MessageInFilter(it->msg, hwnd, min, max)) break;
      }
      if (it == list.end()) return false;
      if (!it->raw) {
        *out = it->msg;
        if (remove) {
          // Key state follows only removed messages; a peek without removal leaves it unchanged.
          SyncKeyState(queue, *out);
          list.erase(it);
        }
        return true;
      }
      event = *it;
      index = it - list.begin();
      // The raw event is taken out before cooking because Cook sends messages without the lock
      // held. Its position is kept so it can go back in the same place, clamped because the list
      // may have shrunk in between.
      list.erase(it);
    }
    bool keep = Cook(queue, event.msg);
    Lock lock(UserLock());
    // An eaten event is dropped and the search goes on with the next input.
    if (!keep) continue;
    event.raw = false;
    if (!MessageInFilter(event.msg, hwnd, min, max)) {
      auto& list = queue.input;
      list.insert(list.begin() + std::min(index, list.size()), event);  // cooked, for whoever wants it
      return false;
    }
    *out = event.msg;
    if (remove) SyncKeyState(queue, *out);
    // A peek puts the cooked event back, so the next take finds it already cooked.
    if (!remove) queue.input.insert(queue.input.begin() + std::min(index, queue.input.size()), event);
    return true;
  }
}

// Uses the thread's own key state. Returns -1 when the key makes no character.
int CharacterOfKey(UINT vk) {
  auto queue = CurrentQueue();
  Lock lock(UserLock());
  bool shift = queue->keys[VK_SHIFT] & 0x80, caps = queue->keys[VK_CAPITAL] & 1,
       control = queue->keys[VK_CONTROL] & 0x80;
  if (vk >= 'A' && vk <= 'Z') {
    // Ctrl with a letter gives control codes: 'A' gives 1 and 'Z' gives 26.
    if (control) return static_cast<int>(vk - 'A' + 1);
    // Shift and Caps Lock cancel each other: with both on, 'A' gives 'a'.
    return (shift != caps) ? static_cast<int>(vk) : static_cast<int>(vk - 'A' + 'a');
  }
  if (control) return -1;
  if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : static_cast<int>(vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<int>('0' + vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return '\b';
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 0x1B;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
  }
  static const UINT oem[] = {0xC0, 0xBD, 0xBB, 0xDB, 0xDD, 0xDC, 0xBA, 0xDE, 0xBC, 0xBE, 0xBF};
  for (int i = 0; i < 11; ++i)
    if (oem[i] == vk) return shift ? "~_+{}|:\"<>?"[i] : "`-=[]\\;',./"[i];
  return -1;
}

// A caption button acts when the button comes up over it.
void RunCaptionButtonLoop(HWND hwnd, LONG hit) {
  SetCapture(hwnd);
  // Starts at the cursor, so a loop that ends with no mouse message still tests the press point.
  POINT last = WindowManager().cursor;
  bool completed = TrackMouse("caption button", [&](POINT pt) { last = pt; });
  if (GetCapture() == hwnd) ReleaseCapture();
  auto window = FindWindowPtr(hwnd);
  if (!completed || !window) return;
  LONG now;
  {
    Lock lock(UserLock());
    now = HitTest(*window, last);
  }
  // The command runs only if the button came up over the same part it went down on.
  if (now != hit) return;
  WPARAM command = hit == HTCLOSE ? SC_CLOSE : hit == HTMINBUTTON ? SC_MINIMIZE
                   : (window->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE;
  SendMessageA(hwnd, WM_SYSCOMMAND, command, MAKELPARAM(last.x, last.y));
}

void MoveMouse(int x, int y) { SetCursorPosition(x, y, true); }

void PressButton(Button button) {
  auto codes = Codes(button);
  {
    Lock lock(UserLock());
    // Sets the key bit before queueing, so MouseKeyState includes the button in the press
    // message's wParam; ReleaseButton clears it first, so the release reports it up.
    WindowManager().keys[codes.vk] |= 0x80;
  }
  QueueMouse(codes.down);
}

void ReleaseButton(Button button) {
  auto codes = Codes(button);
  {
    Lock lock(UserLock());
    WindowManager().keys[codes.vk] &= ~0x80;
  }
  QueueMouse(codes.up);
}

void Click(int x, int y, Button button) {
  MoveMouse(x, y);
  PressButton(button);
  ReleaseButton(button);
}

// The second press is recognised as a double click by IsDoubleClick when the receiving thread
// cooks it, comparing the message times and positions.
void DoubleClick(int x, int y, Button button) {
  Click(x, y, button);
  PressButton(button);
  ReleaseButton(button);
}

void PressKey(UINT vk) { QueueKey(vk, true); }
void ReleaseKey(UINT vk) { QueueKey(vk, false); }

void TypeKey(UINT vk) {
  PressKey(vk);
  ReleaseKey(vk);
}

void TypeText(const std::string& text) {
  for (char c : text) {
    UINT vk;
    bool shift;
    if (!KeyOfCharacter(c, &vk, &shift)) continue;
    // Shift wraps just the one key, so GetKeyState shows it held when the character is cooked.
    if (shift) PressKey(VK_SHIFT);
    TypeKey(vk);
    if (shift) ReleaseKey(VK_SHIFT);
  }
}

}  // namespace host::user

using namespace host::user;

extern "C" {

BOOL WINAPI GetCursorPos(LPPOINT lpPoint) {
  if (!lpPoint) return FALSE;
  Lock lock(UserLock());
  *lpPoint = WindowManager().cursor;
  return TRUE;
}

BOOL WINAPI SetCursorPos(int X, int Y) {
  SetCursorPosition(X, Y, true);
  return TRUE;
}

BOOL WINAPI ClipCursor(const RECT* lpRect) {
  {
    Lock lock(UserLock());
    WindowManager().cursorClipped = lpRect != nullptr;
    if (lpRect) WindowManager().cursorClip = *lpRect;
  }
  POINT p;
  GetCursorPos(&p);
  // Moves the cursor inside the new clip rectangle without queueing a mouse move.
  SetCursorPosition(p.x, p.y, false);
  return TRUE;
}

BOOL WINAPI GetClipCursor(LPRECT lpRect) {
  if (!lpRect) return FALSE;
  Lock lock(UserLock());
  *lpRect = CursorLimits();
  return TRUE;
}

HCURSOR WINAPI SetCursor(HCURSOR hCursor) {
  Lock lock(UserLock());
  HCURSOR old = WindowManager().cursorShape;
  WindowManager().cursorShape = hCursor;
  return old;
}

HCURSOR WINAPI GetCursor(void) { return WindowManager().cursorShape; }

int WINAPI ShowCursor(BOOL bShow) {
  Lock lock(UserLock());
  // A counter that can go negative; returns the new count.
  return bShow ? ++WindowManager().cursorShowCount : --WindowManager().cursorShowCount;
}

// Reads the global table (the keyboard now); GetKeyState below reads the state from messages the
// thread has taken.
SHORT WINAPI GetAsyncKeyState(int vKey) { return Down(vKey) ? static_cast<SHORT>(0x8000) : 0; }

SHORT WINAPI GetKeyState(int nVirtKey) {
  auto queue = CurrentQueue();
  Lock lock(UserLock());
  BYTE state = queue->keys[nVirtKey & 0xFF];
  // 0xFF80 makes the SHORT negative while the key is down, and the low bit carries the toggle.
  return static_cast<SHORT>(((state & 0x80) ? 0xFF80 : 0) | (state & 1));
}

}  // extern "C"
