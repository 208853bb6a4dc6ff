// Windows: creation and destruction in Windows' message order, the window
// tree (parents, owners, z-order), enumeration and search, text, window
// longs and properties.
#include "kernel/station_state.h"
#include "user/user_internal.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace host::user {
namespace {

bool IsChildStyle(DWORD style) { return (style & WS_CHILD) != 0; }

// Walks parent links under the user lock until IsTopLevel accepts a window. A top-level handle
// returns itself, and an unknown handle or a broken chain gives null.
HWND RootOf(HWND hwnd) {
  Lock lock(UserLock());
  auto window = FindWindowPtr(hwnd);
  while (window && !IsTopLevel(*window)) window = FindWindowPtr(window->parent);
  return window ? window->handle : nullptr;
}

// Decides whether Create adds WS_EX_WINDOWEDGE: a modal dialog frame, a sizing frame or a dialog
// frame each earns the raised outer edge.
bool NeedsWindowEdge(DWORD style, DWORD exStyle) {
  return (exStyle & WS_EX_DLGMODALFRAME) || (style & WS_THICKFRAME) || (style & WS_DLGFRAME);
}

// Overlapped windows placed by the system cascade from the desktop's corner.
void DefaultPlacement(int& x, int& y, int& cx, int& cy, DWORD style, bool& defaultCx) {
  // defaultCx tells Create whether the size came from the system. For children and popups it stays
  // false, and a CW_USEDEFAULT position or size becomes zero. Only x and cx are tested; y and cy
  // follow them.
  defaultCx = false;
  if (IsChildStyle(style) || (style & WS_POPUP)) {
    if (x == CW_USEDEFAULT) x = y = 0;
    if (cx == CW_USEDEFAULT) cx = cy = 0;
    return;
  }
  // Relies on the desktop window existing; its rectangle sizes the default window.
  RECT desk = FindWindowPtr(WindowManager().desktop)->rect;
  if (x == CW_USEDEFAULT) {
    // Each system-placed window steps down and right by one caption plus one frame, wrapping after
    // eight: cascade 1 lands at step,step and cascade 8 back at 0,0.
    int step = kCaption + kFrame;
    x = y = step * (WindowManager().cascade++ % 8);
  }
  if (cx == CW_USEDEFAULT) {
    defaultCx = true;
    // Three quarters of the desktop each way; a 640x480 desktop gives 480x360.
    cx = (desk.right - desk.left) * 3 / 4;
    cy = (desk.bottom - desk.top) * 3 / 4;
  }
}

// Up the chain of child windows to the top-level one; a child of the desktop
// is top-level, so the desktop is never told.
void SendParentNotify(HWND hwnd, UINT event) {
  // hwnd stays the reported window in every message while `window` climbs. The walk stops at the
  // first top-level ancestor, or at a window with WS_EX_NOPARENTNOTIFY, which silences itself and
  // everything above it.
  for (auto window = FindWindowPtr(hwnd); window && IsChildStyle(window->style) && !IsTopLevel(*window);) {
    if (window->exStyle & WS_EX_NOPARENTNOTIFY) return;
    HWND parent = window->parent;
    // The low word carries the event and the high word the id of the window just below the parent;
    // lParam is always the originating window.
    SendMessageA(parent, WM_PARENTNOTIFY, MAKEWPARAM(event, window->id), reinterpret_cast<LPARAM>(hwnd));
    window = FindWindowPtr(parent);
  }
}

// Every caller holds the user lock. The destroyed flag is set before anything else so WindowArea
// treats the window as gone. The map erase comes last, and callers' shared_ptr copies keep the
// Window object alive after it.
void Unlink(Window& window) {
  if (auto parent = FindWindowPtr(window.parent)) {
    auto& list = parent->children;
    list.erase(std::remove(list.begin(), list.end(), window.handle), list.end());
  }
  window.destroyed = true;
  KillWindowTimers(window.handle);
  ForgetWindowInFocus(window.handle);
  DestroyWindowMenus(window);
  // Owned windows outlive their owner here but lose the link to it.
  for (auto& [hwnd, other] : WindowManager().windows)
    if (other->owner == window.handle) other->owner = nullptr;
  if (WindowManager().lastClickWindow == window.handle) WindowManager().lastClickWindow = nullptr;
  ForgetOwnDC(window);
  WindowManager().windows.erase(window.handle);
  // Makes the GDI ask WindowArea again, so DCs of the remaining windows see the area this window
  // freed.
  NoteWindowAreasChanged();
}

// Children first, then the window itself: WM_NCDESTROY is the last message.
void DestroyTree(HWND hwnd) {
  // The child list is copied under the lock and recursed on without it, because WM_NCDESTROY is
  // sent while the recursion runs.
  auto window = FindWindowPtr(hwnd);
  if (!window) return;
  std::vector<HWND> children;
  {
    Lock lock(UserLock());
    children = window->children;
  }
  for (HWND child : children) DestroyTree(child);
  SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
  Lock lock(UserLock());
  // Unlink runs at most once, even if the window was already unlinked while WM_NCDESTROY ran.
  if (!window->destroyed) Unlink(*window);
}

// WM_DESTROY goes to the window before its children.
void SendDestroyMessages(HWND hwnd) {
  // The parent hears WM_DESTROY before any child. Children go from a snapshot, and a child that is
  // gone by then stops at the null check.
  auto window = FindWindowPtr(hwnd);
  if (!window) return;
  SendMessageA(hwnd, WM_DESTROY, 0, 0);
  std::vector<HWND> children;
  {
    Lock lock(UserLock());
    children = window->children;
  }
  for (HWND child : children) SendDestroyMessages(child);
}

}  // namespace

// An integer atom becomes '#' plus its decimal low word, so MAKEINTRESOURCE(5) and the string "#5"
// name the same property; EnumPropsA turns such keys back into atoms.
std::string PropKey(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(LOWORD(reinterpret_cast<ULONG_PTR>(name)));
  return name;
}

// Removes a window and its subtree depth first without any messages. Children come from a copy
// because Unlink edits the parent's list.
void ForgetWindowSilently(HWND hwnd) {
  Lock lock(UserLock());
  auto window = FindWindowPtr(hwnd);
  if (!window) return;
  for (HWND child : std::vector<HWND>(window->children)) ForgetWindowSilently(child);
  Unlink(*window);
}

namespace {
// The dialog whose controls this thread is creating. Create puts its children at the bottom, so
// the z-order matches creation order.
thread_local HWND dialogBeingFilled = nullptr;
}  // namespace

// Returns the previous value so a caller can restore it after nested dialog creation.
HWND SetDialogBeingFilled(HWND dialog) { return std::exchange(dialogBeingFilled, dialog); }

// Child lists run top first. hwnd is erased first, so this both moves and inserts. Under the
// desktop, topmost windows form a leading band: a topmost window is placed only within [begin,
// first plain) and any other window within [first plain, end).
void InsertInZOrder(Window& parent, HWND hwnd, HWND after) {
  NoteWindowAreasChanged();
  auto& list = parent.children;
  list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
  auto window = FindWindowPtr(hwnd);
  bool topmost = window && (window->exStyle & WS_EX_TOPMOST);
  auto isTopmost = [](HWND h) {
    auto w = FindWindowPtr(h);
    return w && (w->exStyle & WS_EX_TOPMOST);
  };
  // Top-level windows keep the topmost band above the others.
  auto bandBegin = list.begin(), bandEnd = list.end();
  if (IsDesktop(parent.handle)) {
    auto firstPlain = std::find_if(list.begin(), list.end(), [&](HWND h) { return !isTopmost(h); });
    if (topmost)
      bandEnd = firstPlain;
    else
      bandBegin = firstPlain;
  }
  // HWND_TOPMOST and HWND_NOTOPMOST act as HWND_TOP here; the band comes from the window's current
  // exStyle, not from `after`.
  if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    list.insert(bandBegin, hwnd);
  } else if (after == HWND_BOTTOM) {
    list.insert(bandEnd, hwnd);
  } else {
    auto found = std::find(bandBegin, bandEnd, after);
    // Goes just below `after`, or to the band's top if `after` is not in the band. With [T1, A, B]
    // where T1 is topmost, a plain C after B gives [T1, A, B, C], and after T1 gives [T1, C, A,
    // B].
    list.insert(found == bandEnd ? bandBegin : found + 1, hwnd);
  }
}

}  // namespace host::user

using namespace host::user;

namespace {

// Steps run in Windows' order: checks, registration, WM_GETMINMAXINFO, WM_NCCREATE, z-order
// insert, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, parent notify, then ShowWindow. The handle
// is re-checked after each message because a handler may destroy the window, and then the caller
// gets null.
HWND Create(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int cx, int cy,
            HWND parentHandle, HMENU menu, HINSTANCE instance, LPVOID param) {
  auto cls = FindClass(className, instance);
  if (!cls) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return nullptr;
  }
  // Non-child windows hang under the desktop. A non-child given a real parent is owned by that
  // window's root instead.
  HWND parent = WindowManager().desktop, owner = nullptr;
  if (IsChildStyle(style)) {
    if (!parentHandle || !FindWindowPtr(parentHandle)) {
      // A child without a parent fails with ERROR_TLW_WITH_WSCHILD; one with an unknown parent
      // fails with ERROR_INVALID_WINDOW_HANDLE.
      SetLastError(parentHandle ? ERROR_INVALID_WINDOW_HANDLE : 1406 /* ERROR_TLW_WITH_WSCHILD */);
      return nullptr;
    }
    parent = parentHandle;
  } else if (parentHandle && parentHandle != HWND_DESKTOP && !IsDesktop(parentHandle)) {
    if (!FindWindowPtr(parentHandle)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    owner = RootOf(parentHandle);  // a top-level window is owned by the root of the window given
  }
  // The CREATESTRUCT keeps the arguments as the caller passed them, CW_USEDEFAULT included,
  // because DefaultPlacement rewrites the locals afterwards.
  CREATESTRUCTA cs{param, instance, menu, parentHandle, cy, cx, y, x, static_cast<LONG>(style), windowName,
                   className, exStyle};
  bool defaultCx;
  DefaultPlacement(x, y, cx, cy, style, defaultCx);

  auto window = std::make_shared<Window>();
  window->handle = NewHandle();
  window->cls = cls;
  // The visibility, minimize and maximize bits are stripped here and re-entered through ShowWindow
  // once WM_CREATE has succeeded.
  window->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  // Overlapped windows always get a caption and clip their siblings.
  if (!IsChildStyle(style) && !(style & WS_POPUP)) window->style |= WS_CAPTION | WS_CLIPSIBLINGS;
  window->exStyle = exStyle;
  // A window owned by a topmost window is topmost too, so it never hides behind its owner.
  if (owner)
    if (auto ownerWindow = FindWindowPtr(owner); ownerWindow && (ownerWindow->exStyle & WS_EX_TOPMOST))
      window->exStyle |= WS_EX_TOPMOST;
  if (NeedsWindowEdge(window->style, exStyle)) window->exStyle |= WS_EX_WINDOWEDGE;
  window->proc = cls->proc;
  window->parent = parent;
  window->owner = owner;
  // For a child the menu argument is its control id, which GetDlgCtrlID and GetDlgItem read back.
  window->id = reinterpret_cast<UINT_PTR>(menu);
  window->instance = instance;
  // The class's extra bytes start as zero; GetWindowLongA and GetWindowWord index into them.
  window->extra.assign(cls->wndExtra, 0);
  window->threadId = CurrentThread();
  window->processId = host::kernel::CurrentProcess().id;
  {
    Lock lock(UserLock());
    // Registered before any message is sent, so handlers can already look the handle up.
    WindowManager().windows[window->handle] = window;
  }
  HWND hwnd = window->handle;

  // Sizable and overlapped windows let WM_GETMINMAXINFO bound their size. The maximum is raised to
  // the minimum when smaller to keep clamp's range valid: min 100, max 50 and cx 300 give 100.
  if ((style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD))) {
    MINMAXINFO info = MinMaxInfo(*window);
    SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    cx = std::clamp<int>(cx, info.ptMinTrackSize.x, std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x));
    cy = std::clamp<int>(cy, info.ptMinTrackSize.y, std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y));
  }
  if (cx < 0) cx = 0;
  if (cy < 0) cy = 0;
  // Until WM_NCCALCSIZE answers, the client area equals the whole window rectangle.
  window->rect = window->client = window->normalRect = {x, y, x + cx, y + cy};

  // A zero reply to WM_NCCREATE refuses creation: the window still gets WM_NCDESTROY, is unlinked
  // and never enters its parent's child list.
  if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    Lock lock(UserLock());
    Unlink(*window);
    return nullptr;
  }
  {
    Lock lock(UserLock());
    if (window->destroyed) return nullptr;
    // Controls of the dialog being filled go to the bottom and every other window to the top.
    if (auto parentWindow = FindWindowPtr(parent))
      InsertInZOrder(*parentWindow, hwnd, parent && parent == dialogBeingFilled ? HWND_BOTTOM : HWND_TOP);
  }
  RECT calc = window->rect;
  // With FALSE, the handler turns the window rectangle into the client rectangle in place.
  SendMessageA(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&calc));
  if (!FindWindowPtr(hwnd)) return nullptr;
  window->client = calc;
  NoteWindowAreasChanged();

  // A -1 reply destroys the window with the full message sequence, if it still exists, and
  // creation fails.
  if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    if (FindWindowPtr(hwnd)) DestroyWindow(hwnd);
    return nullptr;
  }
  if (!FindWindowPtr(hwnd)) return nullptr;
  SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED,
               MAKELPARAM(window->client.right - window->client.left, window->client.bottom - window->client.top));
  SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(window->client.left, window->client.top));
  // Set before the parent is notified and the window shown, once the creation messages have been
  // answered.
  window->createDone = true;
  if (IsChildStyle(style)) SendParentNotify(hwnd, WM_CREATE);
  if (!FindWindowPtr(hwnd)) return nullptr;
  if (style & WS_MINIMIZE)
    ShowWindow(hwnd, (style & WS_VISIBLE) ? SW_SHOWMINIMIZED : SW_MINIMIZE);
  else if (style & WS_MAXIMIZE)
    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
  else if (style & WS_VISIBLE)
    ShowWindow(hwnd, SW_SHOW);
  return FindWindowPtr(hwnd) ? hwnd : nullptr;
}

// Handles gone since the list was copied are skipped. A FALSE from the callback ends the whole
// walk, enclosing levels included. Recursion is depth first, with each child list copied under the
// lock so the callback runs unlocked.
BOOL EnumList(const std::vector<HWND>& list, WNDENUMPROC proc, LPARAM lParam, bool recurse) {
  for (HWND hwnd : list) {
    if (!FindWindowPtr(hwnd)) continue;
    if (!proc(hwnd, lParam)) return FALSE;
    if (recurse) {
      auto window = FindWindowPtr(hwnd);
      if (!window) continue;
      std::vector<HWND> children;
      {
        Lock lock(UserLock());
        children = window->children;
      }
      if (!EnumList(children, proc, lParam, true)) return FALSE;
    }
  }
  return TRUE;
}

// A null parent means the desktop; an unknown handle gives an empty list. The result is a copy, so
// callers iterate without the lock.
std::vector<HWND> ChildrenOf(HWND parent) {
  Lock lock(UserLock());
  auto window = FindWindowPtr(parent ? parent : WindowManager().desktop);
  return window ? window->children : std::vector<HWND>{};
}

// A null class matches every window; an atom compares by number and a name through SameText.
bool ClassMatches(const Window& window, LPCSTR className) {
  if (!className) return true;
  if (IS_INTRESOURCE(className)) return window.cls->atom == LOWORD(reinterpret_cast<ULONG_PTR>(className));
  return SameText(window.cls->name, className);
}

// The handler may edit styleNew in WM_STYLECHANGING, and the edited value is what gets stored.
// Returns the old style, or 0 if the window vanished during that message.
LONG SetStyle(const std::shared_ptr<Window>& window, int index, LONG value) {
  DWORD& field = index == GWL_STYLE ? window->style : window->exStyle;
  STYLESTRUCT change{field, static_cast<DWORD>(value)};
  DWORD old = field;
  SendMessageA(window->handle, WM_STYLECHANGING, index, reinterpret_cast<LPARAM>(&change));
  if (!FindWindowPtr(window->handle)) return 0;
  field = change.styleNew;
  NoteWindowAreasChanged();
  SendMessageA(window->handle, WM_STYLECHANGED, index, reinterpret_cast<LPARAM>(&change));
  return old;
}

}  // namespace

extern "C" {

HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam) {
  return Create(dwExStyle, lpClassName, lpWindowName, dwStyle, X, Y, nWidth, nHeight, hWndParent, hMenu, hInstance,
                lpParam);
}

// Only the creating thread may destroy a window, and nobody the desktop. The destroying flag makes
// a reentrant call return TRUE at once. The order is parent notify, hide, owned windows,
// activation, capture, then WM_DESTROY top-down and WM_NCDESTROY bottom-up.
BOOL WINAPI DestroyWindow(HWND hWnd) {
  auto window = CheckWindow(hWnd);
  if (!window) return FALSE;
  if (IsDesktop(hWnd) || window->threadId != CurrentThread()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (window->destroying) return TRUE;
  window->destroying = true;
  bool child = IsChildStyle(window->style);
  if (child) SendParentNotify(hWnd, WM_DESTROY);
  if (!FindWindowPtr(hWnd)) return TRUE;
  if (window->style & WS_VISIBLE) {
    SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                     (child ? 0 : SWP_NOACTIVATE));
  }
  if (!child) {
    // Owned windows on this thread are destroyed first and those on other threads only disowned.
    // Handles are gathered under the lock and acted on after it is released.
    std::vector<HWND> owned;
    {
      Lock lock(UserLock());
      for (auto& [handle, other] : WindowManager().windows)
        if (other->owner == hWnd && !other->destroying) owned.push_back(handle);
    }
    for (HWND handle : owned) {
      auto other = FindWindowPtr(handle);
      if (!other) continue;
      if (other->threadId == CurrentThread())
        DestroyWindow(handle);
      else
        other->owner = nullptr;
    }
    Lock lock(UserLock());
    auto queue = CurrentQueue();
    // Activation passes to another window before any WM_DESTROY; the lock is released before that
    // call.
    if (queue->active == hWnd) {
      lock.unlock();
      ActivateOtherWindow(hWnd);
    }
  }
  {
    auto queue = CurrentQueue();
    HWND capture = queue->capture;
    // Capture held by this window or any descendant is released.
    if (capture && (capture == hWnd || IsDescendant(hWnd, capture))) ReleaseCapture();
  }
  SendDestroyMessages(hWnd);
  DestroyTree(hWnd);
  return TRUE;
}

BOOL WINAPI IsWindow(HWND hWnd) { return FindWindowPtr(hWnd) != nullptr; }

// hWnd and each parent up to its top-level ancestor must have WS_VISIBLE; the desktop is never
// tested.
BOOL WINAPI IsWindowVisible(HWND hWnd) {
  Lock lock(UserLock());
  auto window = FindWindowPtr(hWnd);
  if (!window) return FALSE;
  for (; window; window = FindWindowPtr(window->parent)) {
    if (!(window->style & WS_VISIBLE)) return FALSE;
    if (IsTopLevel(*window)) return TRUE;
  }
  return TRUE;
}

BOOL WINAPI IsIconic(HWND hWnd) {
  auto window = FindWindowPtr(hWnd);
  return window && (window->style & WS_MINIMIZE);
}

BOOL WINAPI IsZoomed(HWND hWnd) {
  auto window = FindWindowPtr(hWnd);
  return window && (window->style & WS_MAXIMIZE);
}

// Climbs only through WS_CHILD windows, so owner links and top-level parent links never count, and
// a window is not its own child.
BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd) {
  Lock lock(UserLock());
  auto window = FindWindowPtr(hWnd);
  while (window && IsChildStyle(window->style)) {
    if (window->parent == hWndParent) return TRUE;
    window = FindWindowPtr(window->parent);
  }
  return FALSE;
}

// A child reports its parent, a popup its owner, and an overlapped window null even when it has an
// owner.
HWND WINAPI GetParent(HWND hWnd) {
  auto window = CheckWindow(hWnd);
  if (!window) return nullptr;
  if (window->style & WS_CHILD) return window->parent;
  if (window->style & WS_POPUP) return window->owner;
  return nullptr;
}

// A null new parent means the desktop. Moving a window under itself or a descendant is refused,
// because it would make a loop in the tree. The style is untouched, and the window goes to the top
// of the new parent's list.
HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent) {
  auto window = CheckWindow(hWndChild);
  if (!window || IsDesktop(hWndChild)) return nullptr;
  HWND target = hWndNewParent ? hWndNewParent : WindowManager().desktop;
  auto newParent = CheckWindow(target);
  if (!newParent || target == hWndChild || IsDescendant(hWndChild, target)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Lock lock(UserLock());
  HWND old = window->parent;
  if (auto oldParent = FindWindowPtr(old)) {
    auto& list = oldParent->children;
    list.erase(std::remove(list.begin(), list.end(), hWndChild), list.end());
  }
  window->parent = target;
  InsertInZOrder(*newParent, hWndChild, HWND_TOP);
  return old;
}

// Sibling commands read the parent's list, which runs top first, so GW_HWNDNEXT moves down the
// z-order. Unknown commands set ERROR_INVALID_PARAMETER.
HWND WINAPI GetWindow(HWND hWnd, UINT uCmd) {
  Lock lock(UserLock());
  auto window = CheckWindow(hWnd);
  if (!window) return nullptr;
  if (uCmd == GW_OWNER) return window->owner;
  if (uCmd == GW_CHILD) return window->children.empty() ? nullptr : window->children.front();
  auto parent = FindWindowPtr(window->parent);
  if (!parent) return nullptr;
  auto& list = parent->children;
  auto self = std::find(list.begin(), list.end(), hWnd);
  switch (uCmd) {
    case GW_HWNDFIRST: return list.front();
    case GW_HWNDLAST: return list.back();
    case GW_HWNDNEXT: return (self == list.end() || self + 1 == list.end()) ? nullptr : *(self + 1);
    case GW_HWNDPREV: return (self == list.begin() || self == list.end()) ? nullptr : *(self - 1);
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

HWND WINAPI GetTopWindow(HWND hWnd) {
  auto children = ChildrenOf(hWnd);
  return children.empty() ? nullptr : children.front();
}

HWND WINAPI GetDesktopWindow(void) { return WindowManager().desktop; }

// Searches direct children only. The id compares as an unsigned 32-bit value, so -1 matches a
// child whose id is 0xFFFFFFFF.
HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) {
  for (HWND child : ChildrenOf(hDlg)) {
    auto window = FindWindowPtr(child);
    if (window && window->id == static_cast<UINT_PTR>(static_cast<UINT>(nIDDlgItem))) return child;
  }
  SetLastError(1421 /* ERROR_CONTROL_ID_NOT_FOUND */);
  return nullptr;
}

// Top-level windows report 0, although their id field holds the menu handle.
int WINAPI GetDlgCtrlID(HWND hWnd) {
  auto window = CheckWindow(hWnd);
  return window && IsChildStyle(window->style) ? static_cast<int>(window->id) : 0;
}

BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  if (!lpEnumFunc) return FALSE;
  return EnumList(ChildrenOf(WindowManager().desktop), lpEnumFunc, lParam, false);
}

BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  if (!lpEnumFunc) return FALSE;
  return EnumList(ChildrenOf(hWndParent), lpEnumFunc, lParam, true);
}

// Only top-level windows of that thread, without descending into children.
BOOL WINAPI EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam) {
  if (!lpfn) return FALSE;
  std::vector<HWND> own;
  for (HWND hwnd : ChildrenOf(WindowManager().desktop)) {
    auto window = FindWindowPtr(hwnd);
    if (window && window->threadId == dwThreadId) own.push_back(hwnd);
  }
  return EnumList(own, lpfn, lParam, false);
}

// Class and title as given (either may be null); the title without regard to
// case and from the window's own text, hidden windows included.
HWND WINAPI FindWindowExA(HWND hWndParent, HWND hWndChildAfter, LPCSTR lpszClass, LPCSTR lpszWindow) {
  // hWndChildAfter must be a direct child of the searched parent, and the search starts just after
  // it.
  auto list = ChildrenOf(hWndParent);
  auto start = list.begin();
  if (hWndChildAfter) {
    start = std::find(list.begin(), list.end(), hWndChildAfter);
    if (start == list.end()) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    ++start;
  }
  Lock lock(UserLock());
  for (auto it = start; it != list.end(); ++it) {
    auto window = FindWindowPtr(*it);
    if (!window || !ClassMatches(*window, lpszClass)) continue;
    if (lpszWindow && !SameText(window->text, lpszWindow)) continue;
    return *it;
  }
  SetLastError(1400 /* not found: Win95 leaves a window-handle error */);
  return nullptr;
}

HWND WINAPI FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) {
  return FindWindowExA(nullptr, nullptr, lpClassName, lpWindowName);
}

DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
  auto window = CheckWindow(hWnd);
  if (!window) return 0;
  if (lpdwProcessId) *lpdwProcessId = window->processId;
  return window->threadId;
}

BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString) {
  if (!CheckWindow(hWnd)) return FALSE;
  return static_cast<BOOL>(SendMessageA(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : "")));
}

// Windows of the calling process answer WM_GETTEXT; others give their stored text.
int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
  auto window = CheckWindow(hWnd);
  if (!window || !lpString || nMaxCount <= 0) return 0;
  // Sending WM_GETTEXT lets a subclassed procedure supply the text.
  if (window->processId == host::kernel::CurrentProcess().id)
    return static_cast<int>(SendMessageA(hWnd, WM_GETTEXT, nMaxCount, reinterpret_cast<LPARAM>(lpString)));
  Lock lock(UserLock());
  // lstrcpynA truncates and always terminates within nMaxCount; the copied length is returned.
  lstrcpynA(lpString, window->text.c_str(), nMaxCount);
  return lstrlenA(lpString);
}

int WINAPI GetWindowTextLengthA(HWND hWnd) {
  auto window = CheckWindow(hWnd);
  if (!window) return 0;
  if (window->processId == host::kernel::CurrentProcess().id)
    return static_cast<int>(SendMessageA(hWnd, WM_GETTEXTLENGTH, 0, 0));
  return static_cast<int>(window->text.size());
}

// A non-negative index reads four bytes of the extra area, so it may be at most the size minus 4:
// eight extra bytes allow 0 to 4.
LONG WINAPI GetWindowLongA(HWND hWnd, int nIndex) {
  Lock lock(UserLock());
  auto window = CheckWindow(hWnd);
  if (!window) return 0;
  if (nIndex >= 0) {
    if (nIndex + 4 > static_cast<int>(window->extra.size())) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    return ReadWindowExtra(window->extra, nIndex);
  }
  switch (nIndex) {
    case GWL_WNDPROC: return reinterpret_cast<LONG>(window->proc);
    case GWL_HINSTANCE: return reinterpret_cast<LONG>(window->instance);
    case GWL_HWNDPARENT:
      return reinterpret_cast<LONG>(IsChildStyle(window->style) ? window->parent : window->owner);
    case GWL_ID: return static_cast<LONG>(window->id);
    case GWL_STYLE: return static_cast<LONG>(window->style);
    case GWL_EXSTYLE: return static_cast<LONG>(window->exStyle);
    case GWL_USERDATA: return window->userData;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

// Style changes go through SetStyle outside the lock so its messages are sent. Everything else is
// written under the lock, with the prior value read first through GetWindowLongA.
LONG WINAPI SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong) {
  auto window = CheckWindow(hWnd);
  if (!window) return 0;
  if (nIndex == GWL_STYLE || nIndex == GWL_EXSTYLE) return SetStyle(window, nIndex, dwNewLong);
  Lock lock(UserLock());
  LONG old = GetWindowLongA(hWnd, nIndex);
  if (nIndex >= 0) {
    if (nIndex + 4 > static_cast<int>(window->extra.size())) return 0;
    WriteWindowExtra(window->extra, nIndex, dwNewLong);
    return old;
  }
  switch (nIndex) {
    case GWL_WNDPROC:
      // The procedure of another process's window cannot be replaced.
      if (window->processId != host::kernel::CurrentProcess().id) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
      }
      window->proc = reinterpret_cast<WNDPROC>(dwNewLong);
      break;
    case GWL_HINSTANCE: window->instance = reinterpret_cast<HINSTANCE>(dwNewLong); break;
    case GWL_HWNDPARENT:
      // GWL_HWNDPARENT changes only a non-child's owner; the tree link changes only through
      // SetParent.
      if (IsChildStyle(window->style)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      window->owner = reinterpret_cast<HWND>(dwNewLong);
      break;
    case GWL_ID: window->id = static_cast<UINT_PTR>(dwNewLong); break;
    case GWL_USERDATA: window->userData = dwNewLong; break;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
  }
  return old;
}

// Little-endian: byte nIndex is the low byte and nIndex + 1 the high byte.
WORD WINAPI GetWindowWord(HWND hWnd, int nIndex) {
  Lock lock(UserLock());
  auto window = CheckWindow(hWnd);
  if (!window || nIndex < 0 || nIndex + 2 > static_cast<int>(window->extra.size())) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  return static_cast<WORD>(window->extra[nIndex] | (window->extra[nIndex + 1] << 8));
}

WORD WINAPI SetWindowWord(HWND hWnd, int nIndex, WORD wNewWord) {
  Lock lock(UserLock());
  // Bounds are checked again because GetWindowWord returns 0 both on failure and for a zero word.
  WORD old = GetWindowWord(hWnd, nIndex);
  auto window = FindWindowPtr(hWnd);
  if (!window || nIndex < 0 || nIndex + 2 > static_cast<int>(window->extra.size())) return 0;
  window->extra[nIndex] = LOBYTE(wNewWord);
  window->extra[nIndex + 1] = HIBYTE(wNewWord);
  return old;
}

// A null procedure gives 0 without any call.
LRESULT WINAPI CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (!lpPrevWndFunc) return 0;
  return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}

// PropKey normalizes the key and SameText compares it, so an atom and its "#n" string share a
// slot. An existing key is overwritten and a new one appended.
BOOL WINAPI SetPropA(HWND hWnd, LPCSTR lpString, HANDLE hData) {
  Lock lock(UserLock());
  auto window = CheckWindow(hWnd);
  if (!window || !lpString) return FALSE;
  std::string key = PropKey(lpString);
  for (auto& [name, value] : window->props)
    if (SameText(name, key)) {
      value = hData;
      return TRUE;
    }
  window->props.emplace_back(key, hData);
  return TRUE;
}

HANDLE WINAPI GetPropA(HWND hWnd, LPCSTR lpString) {
  Lock lock(UserLock());
  auto window = FindWindowPtr(hWnd);
  if (!window || !lpString) return nullptr;
  std::string key = PropKey(lpString);
  for (auto& [name, value] : window->props)
    if (SameText(name, key)) return value;
  return nullptr;
}

// Returns the stored handle and removes the entry, or null when no key matches.
HANDLE WINAPI RemovePropA(HWND hWnd, LPCSTR lpString) {
  Lock lock(UserLock());
  auto window = FindWindowPtr(hWnd);
  if (!window || !lpString) return nullptr;
  std::string key = PropKey(lpString);
  for (auto it = window->props.begin(); it != window->props.end(); ++it)
    if (SameText(it->first, key)) {
      HANDLE value = it->second;
      window->props.erase(it);
      return value;
    }
  return nullptr;
}

// Callbacks run over a copy, so they may add or remove properties. "#n" keys return to the
// callback as integer atoms. With no properties the result is -1; otherwise it is the last
// callback's result, and a zero result stops the walk.
int WINAPI EnumPropsA(HWND hWnd, PROPENUMPROCA lpEnumFunc) {
  auto window = FindWindowPtr(hWnd);
  if (!window || !lpEnumFunc) return -1;
  std::vector<std::pair<std::string, HANDLE>> props;
  {
    Lock lock(UserLock());
    props = window->props;
  }
  int result = -1;
  for (auto& [name, value] : props) {
    LPCSTR key = name.c_str();
    if (name[0] == '#') key = MAKEINTRESOURCEA(std::stoi(name.substr(1)));
    result = lpEnumFunc(hWnd, key, value);
    if (!result) break;
  }
  return result;
}

}  // extern "C"
