// Focus, activation, the foreground window, enabling and mouse capture.
// Focus, active window and capture are per thread, as in Win32; the
// foreground window is the station's.
#include "user/user_internal.h"

namespace host::user {
namespace {

// Climbs parent links under the lock until it reaches a top-level window. It returns null when the
// handle, or any ancestor on the way, no longer resolves.
HWND Root(HWND hwnd) {
  Lock lock(UserLock());
  auto window = FindWindowPtr(hwnd);
  while (window && !IsTopLevel(*window)) window = FindWindowPtr(window->parent);
  return window ? window->handle : nullptr;
}

// A window qualifies only if it exists, is visible and enabled, and is not a pure child. A window
// with both WS_POPUP and WS_CHILD still counts as activatable.
bool CanActivate(HWND hwnd) {
  auto window = FindWindowPtr(hwnd);
  if (!window || !(window->style & WS_VISIBLE) || (window->style & WS_DISABLED)) return false;
  return (window->style & (WS_POPUP | WS_CHILD)) != WS_CHILD;
}

// Collects the desktop's direct children that belong to the thread while holding the lock. The
// messages go out after the lock is released, over the copied list, so a handler that changes the
// desktop's children does not disturb the loop.
void SendActivateApp(DWORD threadId, BOOL active, DWORD otherThread) {
  std::vector<HWND> tops;
  {
    Lock lock(UserLock());
    for (HWND hwnd : FindWindowPtr(WindowManager().desktop)->children) {
      auto window = FindWindowPtr(hwnd);
      if (window && window->threadId == threadId) tops.push_back(hwnd);
    }
  }
  for (HWND hwnd : tops) SendMessageA(hwnd, WM_ACTIVATEAPP, active, otherThread);
}

// Both messages carry the window gaining activation (or null). The second lookup is there because
// the WM_NCACTIVATE handler may have destroyed the window.
void Deactivate(HWND previous, HWND next) {
  if (!FindWindowPtr(previous)) return;
  SendMessageA(previous, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(next));
  if (FindWindowPtr(previous))
    SendMessageA(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(previous)), reinterpret_cast<LPARAM>(next));
}

// The focus field is swapped under the lock before any message is sent. WM_SETFOCUS is skipped if
// a WM_KILLFOCUS handler moved the focus somewhere else in the meantime.
void ChangeFocus(const std::shared_ptr<ThreadQueue>& queue, HWND hwnd) {
  HWND old;
  {
    Lock lock(UserLock());
    old = queue->focus;
    queue->focus = hwnd;
  }
  if (old && FindWindowPtr(old)) SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd && FindWindowPtr(hwnd) && queue->focus == hwnd)
    SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}

}  // namespace

void ActivateWindow(HWND hwnd, bool byClick) {
  auto window = FindWindowPtr(hwnd);
  if (!window) return;
  auto queue = QueueOf(window->threadId);
  // The station's foreground window wins over this thread's active window, so activation can be
  // taken from a window on another thread.
  HWND previous = WindowManager().foreground ? WindowManager().foreground : queue->active;
  // Nothing happens only when the window is already both the foreground and this thread's active
  // window.
  if (previous == hwnd && queue->active == hwnd) return;
  auto previousWindow = FindWindowPtr(previous);
  DWORD previousThread = previousWindow ? previousWindow->threadId : 0;
  // The old window is told it is losing activation before any state changes, so its handlers still
  // see it as active.
  Deactivate(previous, hwnd);
  {
    Lock lock(UserLock());
    // The active window is cleared on the queue of the thread that owned the previous window,
    // which may differ from this one.
    if (previousWindow) QueueOf(previousThread)->active = nullptr;
    queue->active = hwnd;
    WindowManager().foreground = hwnd;
    if (auto owner = FindWindowPtr(window->owner)) owner->lastActivePopup = hwnd;
  }
  // On a palette display the window may realise its palette in the foreground now.
  if (WindowManager().displayBitsPerPixel == 8) {
    SendMessageA(hwnd, WM_QUERYNEWPALETTE, 0, 0);
    // The palette handler may destroy the window, so it is looked up again before going on.
    if (!FindWindowPtr(hwnd)) return;
  }
  auto desktop = FindWindowPtr(WindowManager().desktop);
  // The window is raised only if it is not already first among the desktop's children.
  // SWP_NOACTIVATE keeps SetWindowPos from starting another activation.
  if (!desktop->children.empty() && desktop->children.front() != hwnd)
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // WM_ACTIVATEAPP goes out only when activation crosses threads. A previousThread of 0 means
  // there was no previous window, so only the new thread's windows are notified.
  if (previousThread != window->threadId) {
    if (previousThread) SendActivateApp(previousThread, FALSE, window->threadId);
    SendActivateApp(window->threadId, TRUE, previousThread);
  }
  if (!FindWindowPtr(hwnd)) return;
  SendMessageA(hwnd, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(previous));
  if (!FindWindowPtr(hwnd)) return;
  SendMessageA(hwnd, WM_ACTIVATE, MAKEWPARAM(byClick ? WA_CLICKACTIVE : WA_ACTIVE, IsIconic(hwnd)),
               reinterpret_cast<LPARAM>(previous));
  // Focus moves to the window only if it is still active after the handlers ran, the focus is not
  // already inside it, and it is not minimised.
  if (queue->active == hwnd && (!queue->focus || Root(queue->focus) != hwnd) && !IsIconic(hwnd))
    ChangeFocus(queue, hwnd);
}

void ActivateOtherWindow(HWND leaving) {
  auto window = FindWindowPtr(leaving);
  HWND next = nullptr;
  // A popup hands activation back to its owner first, if the owner can take it.
  if (window && (window->style & WS_POPUP) && CanActivate(window->owner)) next = window->owner;
  if (!next) {
    std::vector<HWND> tops;
    {
      Lock lock(UserLock());
      tops = FindWindowPtr(WindowManager().desktop)->children;
    }
    // The desktop's children are walked from the front of the list. The first one that can
    // activate and is not minimised is chosen.
    for (HWND hwnd : tops)
      if (hwnd != leaving && CanActivate(hwnd) && !IsIconic(hwnd)) {
        next = hwnd;
        break;
      }
  }
  if (next) {
    ActivateWindow(next, false);
    return;
  }
  // Nothing left to activate: the leaving window just loses activation.
  Deactivate(leaving, nullptr);
  // The lock is taken only after the WM_NCACTIVATE and WM_ACTIVATE messages have gone out.
  Lock lock(UserLock());
  if (window) {
    auto queue = QueueOf(window->threadId);
    // The field is cleared only if it still names the leaving window, because handlers may already
    // have changed it.
    if (queue->active == leaving) queue->active = nullptr;
  }
  if (WindowManager().foreground == leaving) WindowManager().foreground = nullptr;
}

void ForgetWindowInFocus(HWND hwnd) {
  // Drops every reference to the window in every queue and in the foreground, without sending any
  // message.
  Lock lock(UserLock());
  for (auto& [id, queue] : WindowManager().queues) {
    if (queue->focus == hwnd) queue->focus = nullptr;
    if (queue->active == hwnd) queue->active = nullptr;
    if (queue->capture == hwnd) queue->capture = nullptr;
  }
  if (WindowManager().foreground == hwnd) WindowManager().foreground = nullptr;
}

}  // namespace host::user

using namespace host::user;

extern "C" {

HWND WINAPI SetFocus(HWND hWnd) {
  auto queue = CurrentQueue();
  HWND old = queue->focus;
  // A null handle clears the focus, and WM_KILLFOCUS goes to the old window.
  if (!hWnd) {
    ChangeFocus(queue, nullptr);
    return old;
  }
  auto window = CheckWindow(hWnd);
  // Focus cannot be set to an unknown window or to one owned by another thread; both cases return
  // null.
  if (!window || window->threadId != CurrentThread()) return nullptr;
  if (hWnd == old) return old;
  // A minimised or disabled window anywhere from hWnd up to its top-level window refuses the
  // focus.
  for (auto w = window; w && !IsDesktop(w->handle); w = FindWindowPtr(w->parent)) {
    if (w->style & (WS_MINIMIZE | WS_DISABLED)) return nullptr;
    if (IsTopLevel(*w)) break;
  }
  HWND root = Root(hWnd);
  // Focus inside an inactive top-level window first activates that window. If activation does not
  // stick, the call fails. If ActivateWindow already focused hWnd (hWnd is the root), nothing more
  // is needed.
  if (queue->active != root) {
    ActivateWindow(root, false);
    if (queue->active != root) return nullptr;
    if (queue->focus == hWnd) return old;
  }
  ChangeFocus(queue, hWnd);
  return old;
}

HWND WINAPI GetFocus(void) { return CurrentQueue()->focus; }

HWND WINAPI SetActiveWindow(HWND hWnd) {
  auto queue = CurrentQueue();
  HWND previous = queue->active;
  // A null handle passes activation on through ActivateOtherWindow and reports the previous active
  // window.
  if (!hWnd) {
    if (previous) ActivateOtherWindow(previous);
    return previous;
  }
  auto window = CheckWindow(hWnd);
  if (!window || window->threadId != CurrentThread()) return nullptr;
  // A pure child is ignored, and the current active window is returned.
  if ((window->style & (WS_POPUP | WS_CHILD)) == WS_CHILD) return previous;
  ActivateWindow(hWnd, false);
  return previous;
}

HWND WINAPI GetActiveWindow(void) { return CurrentQueue()->active; }

BOOL WINAPI SetForegroundWindow(HWND hWnd) {
  // Any valid window is accepted, including one from another thread; its top-level window is the
  // one activated.
  HWND root = Root(hWnd);
  if (!root) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  ActivateWindow(root, false);
  return TRUE;
}

HWND WINAPI GetForegroundWindow(void) { return WindowManager().foreground; }

HWND WINAPI GetLastActivePopup(HWND hWnd) {
  auto window = CheckWindow(hWnd);
  if (!window) return nullptr;
  // The remembered popup is returned only while it is still owned by hWnd, visible and enabled;
  // otherwise hWnd itself is returned.
  auto popup = FindWindowPtr(window->lastActivePopup);
  if (popup && popup->owner == hWnd && (popup->style & WS_VISIBLE) && !(popup->style & WS_DISABLED))
    return popup->handle;
  return hWnd;
}

// WM_ENABLE only on a real change; the focus stays where it is.
BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
  auto window = CheckWindow(hWnd);
  if (!window) return FALSE;
  // The return value is the previous disabled state, whether or not it changed.
  bool wasDisabled = window->style & WS_DISABLED;
  if (bEnable && wasDisabled) {
    {
      Lock lock(UserLock());
      window->style &= ~WS_DISABLED;
    }
    SendMessageA(hWnd, WM_ENABLE, TRUE, 0);
  } else if (!bEnable && !wasDisabled) {
    // WM_CANCELMODE goes out while the window is still enabled. The style bit is then set under
    // the lock, and WM_ENABLE is sent outside it.
    SendMessageA(hWnd, WM_CANCELMODE, 0, 0);
    {
      Lock lock(UserLock());
      window->style |= WS_DISABLED;
    }
    SendMessageA(hWnd, WM_ENABLE, FALSE, 0);
  }
  return wasDisabled;
}

BOOL WINAPI IsWindowEnabled(HWND hWnd) {
  auto window = FindWindowPtr(hWnd);
  // An unknown handle reads as not enabled.
  return window && !(window->style & WS_DISABLED);
}

HWND WINAPI SetCapture(HWND hWnd) {
  auto queue = CurrentQueue();
  HWND old = queue->capture;
  // A null handle releases the capture. An invalid handle fails and leaves the capture as it was.
  if (hWnd && !CheckWindow(hWnd)) return nullptr;
  // Setting the same window again sends no WM_CAPTURECHANGED.
  if (old == hWnd) return old;
  {
    Lock lock(UserLock());
    queue->capture = hWnd;
  }
  // The window losing capture is told which window gains it, in lParam.
  if (old && FindWindowPtr(old)) SendMessageA(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
  return old;
}

BOOL WINAPI ReleaseCapture(void) {
  auto queue = CurrentQueue();
  HWND old;
  {
    Lock lock(UserLock());
    old = queue->capture;
    queue->capture = nullptr;
  }
  if (old && FindWindowPtr(old)) SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
  // TRUE is returned even when nothing held the capture. The old holder gets WM_CAPTURECHANGED
  // with a null lParam.
  return TRUE;
}

HWND WINAPI GetCapture(void) { return CurrentQueue()->capture; }

}  // extern "C"
