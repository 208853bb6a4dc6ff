// Geometry: Windows 95 non-client metrics, SetWindowPos and ShowWindow with
// their notifications, placement, coordinate mapping and hit-testing points.
#include "user/user_internal.h"

#include <algorithm>

namespace host::user {
namespace {

// MinMaximize returns this bit when the window's minimised or maximised state changes. ShowWindow
// tests it, and it is passed on in the WINDOWPOS flags.
constexpr UINT kStateChanged = 0x8000;  // SWP_STATECHANGED: minimize/maximize/restore

// A thick frame counts unless WS_DLGFRAME is set without WS_BORDER.
bool HasThickFrame(DWORD style) { return (style & WS_THICKFRAME) && (style & (WS_DLGFRAME | WS_BORDER)) != WS_DLGFRAME; }
bool HasDialogFrame(DWORD style, DWORD exStyle) {
  return (exStyle & WS_EX_DLGMODALFRAME) || ((style & WS_DLGFRAME) && !(style & WS_THICKFRAME));
}
// A thin border is drawn for WS_BORDER, or for any window that is neither a child nor a popup.
bool HasThinFrame(DWORD style) { return (style & WS_BORDER) || !(style & (WS_CHILD | WS_POPUP)); }

// Returns the parent's client area moved to origin (0,0), or an empty rectangle when there is no
// parent.
RECT ParentClient(const Window& window) {
  auto parent = FindWindowPtr(window.parent);
  if (!parent) return {};
  RECT r = parent->client;
  OffsetRect(&r, -r.left, -r.top);
  return r;
}

// Where a minimised window goes: the first place, from the parent's bottom-left corner to the right and then a
// row up, that no other shown minimised sibling holds.
POINT FreeIconSlot(const Window& window) {
  Lock lock(UserLock());
  RECT parent = ParentClient(window);
  auto parentWindow = FindWindowPtr(window.parent);
  // At least one icon fits per row, so even a very narrow parent gets slots. With three icons per
  // row, slot 4 is column 1 of the second row, two icon heights above the bottom.
  int perRow = std::max(1, static_cast<int>(parent.right - parent.left) / kIconicWidth);
  for (int slot = 0;; ++slot) {
    POINT at{parent.left + (slot % perRow) * kIconicWidth, parent.bottom - (slot / perRow + 1) * kIconicHeight};
    bool taken = false;
    // With no parent the sibling list is empty, so the first slot is taken as free.
    for (HWND sibling : parentWindow ? parentWindow->children : std::vector<HWND>{}) {
      auto other = FindWindowPtr(sibling);
      taken |= other && other.get() != &window && (other->style & WS_MINIMIZE) && (other->style & WS_VISIBLE) &&
               other->rect.left == at.x && other->rect.top == at.y;
    }
    // Once the rows have climbed above the parent's top, that position is returned even if it is
    // taken, so the loop always ends.
    if (!taken || at.y < parent.top) return at;
  }
}

void FixRedundantFlags(const Window& window, WINDOWPOS& pos) {
  // A show request on a visible window, or a hide request on a hidden one, is dropped.
  if (window.style & WS_VISIBLE)
    pos.flags &= ~SWP_SHOWWINDOW;
  else
    pos.flags &= ~SWP_HIDEWINDOW;
  if (pos.cx < 0) pos.cx = 0;
  if (pos.cy < 0) pos.cy = 0;
  // Runs after ApplyWindowPos has filled in the position and size, so a request that equals the
  // current geometry is marked as no size or no move.
  if (pos.cx == window.rect.right - window.rect.left && pos.cy == window.rect.bottom - window.rect.top)
    pos.flags |= SWP_NOSIZE;
  if (pos.x == window.rect.left && pos.y == window.rect.top) pos.flags |= SWP_NOMOVE;
  if (!(pos.flags & SWP_NOZORDER)) {
    auto parent = FindWindowPtr(window.parent);
    // Inserting a window after itself, or at HWND_TOP when it is already first among its siblings,
    // leaves the z-order alone.
    if (pos.hwndInsertAfter == window.handle) {
      pos.flags |= SWP_NOZORDER;
    } else if (parent && (pos.hwndInsertAfter == HWND_TOP) && !parent->children.empty() &&
               parent->children.front() == window.handle) {
      pos.flags |= SWP_NOZORDER;
    }
  }
}

// The new window rectangle gets its client area from WM_NCCALCSIZE when the
// size or the frame changes; otherwise the client area moves with the window.
RECT NewClient(const std::shared_ptr<Window>& window, const RECT& newRect, WINDOWPOS& pos) {
  RECT client = window->client;
  if (!(pos.flags & SWP_NOSIZE) || (pos.flags & SWP_FRAMECHANGED)) {
    // The array holds the new window rectangle, the old window rectangle and the old client
    // rectangle. The new client area is whatever rgrc[0] holds after the handler returns.
    NCCALCSIZE_PARAMS params{{newRect, window->rect, window->client}, &pos};
    SendMessageA(window->handle, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
    return params.rgrc[0];
  }
  // A pure move shifts the client by the same amount. Moving from (10,10) to (30,5) shifts it by
  // (20,-5).
  OffsetRect(&client, newRect.left - window->rect.left, newRect.top - window->rect.top);
  return client;
}

void Invalidate(Window& window, bool whole, const RECT& oldClient) {
  // The rectangle is in client coordinates, so it starts at (0,0) and is the new client size.
  RECT all{0, 0, window.client.right - window.client.left, window.client.bottom - window.client.top};
  if (whole || (window.cls->style & (CS_HREDRAW | CS_VREDRAW))) {
    InvalidateClient(window, &all, true);
    window.ncPaintPending = true;
    return;
  }
  // Only the newly exposed strips of a grown window need painting.
  int oldW = oldClient.right - oldClient.left, oldH = oldClient.bottom - oldClient.top;
  // For example, growing from 100x50 to 120x60 invalidates {100,0,120,60} and {0,50,120,60}. A
  // window that shrinks gets no client invalidation, but the frame is still marked for painting.
  if (all.right > oldW) {
    RECT strip{oldW, 0, all.right, all.bottom};
    InvalidateClient(window, &strip, true);
  }
  if (all.bottom > oldH) {
    RECT strip{0, oldH, all.right, all.bottom};
    InvalidateClient(window, &strip, true);
  }
  window.ncPaintPending = true;
}

// A window that appears shows its visible children with it: they paint too,
// though nothing invalidated them while their parent was hidden.
void InvalidateShownChildren(const Window& window) {
  // The child list is copied under the lock, and the recursion into grandchildren runs without it.
  std::vector<HWND> children;
  {
    Lock lock(UserLock());
    children = window.children;
  }
  for (HWND hwnd : children) {
    auto child = FindWindowPtr(hwnd);
    if (!child || !(child->style & WS_VISIBLE)) continue;
    Invalidate(*child, true, child->client);
    InvalidateShownChildren(*child);
  }
}

// Minimize, maximize and restore compute the new rectangle and state.
UINT MinMaximize(const std::shared_ptr<Window>& window, int cmd, RECT* rect) {
  Window& w = *window;
  bool minimized = w.style & WS_MINIMIZE, maximized = w.style & WS_MAXIMIZE;
  // The normal rectangle is saved only when leaving the normal state, so minimising a maximised
  // window keeps the earlier one.
  if (!minimized && !maximized) w.normalRect = w.rect;
  bool minimize = cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE || cmd == SW_FORCEMINIMIZE;
  // A minimised window is asked before it opens again; FALSE keeps it an icon.
  if (minimized && !minimize && !SendMessageA(w.handle, WM_QUERYOPEN, 0, 0)) return 0;
  switch (cmd) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE: {
      // Returning 0 means no state change. ShowWindow then adds SWP_NOSIZE and SWP_NOMOVE.
      if (minimized) return 0;
      // Remembers whether a later restore should return to the maximised state.
      w.restoreToMaximized = maximized;
      w.style = (w.style & ~WS_MAXIMIZE) | WS_MINIMIZE;
      // A minPos of (-1,-1) means no position was set, so a free icon slot is searched for.
      POINT at = w.minPos.x == -1 && w.minPos.y == -1 ? FreeIconSlot(w) : w.minPos;
      *rect = {at.x, at.y, at.x + kIconicWidth, at.y + kIconicHeight};
      return SWP_NOCOPYBITS | kStateChanged | SWP_FRAMECHANGED;
    }
    case SW_MAXIMIZE: {
      if (maximized && !minimized) return 0;
      MINMAXINFO info = MinMaxInfo(w);
      // The defaults come from MinMaxInfo, and the handler may change them before the maximised
      // rectangle is built.
      SendMessageA(w.handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
      w.style = (w.style & ~WS_MINIMIZE) | WS_MAXIMIZE;
      *rect = {info.ptMaxPosition.x, info.ptMaxPosition.y, info.ptMaxPosition.x + info.ptMaxSize.x,
               info.ptMaxPosition.y + info.ptMaxSize.y};
      return kStateChanged | SWP_FRAMECHANGED;
    }
    default: {  // restore
      // Restoring an icon that was maximised goes back to maximised. The recursive call sees
      // neither state bit, so WM_QUERYOPEN is not sent a second time.
      if (minimized && w.restoreToMaximized) {
        w.style &= ~WS_MINIMIZE;
        return MinMaximize(window, SW_MAXIMIZE, rect);
      }
      if (!minimized && !maximized) return 0;
      w.style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
      *rect = w.normalRect;
      return kStateChanged | SWP_FRAMECHANGED;
    }
  }
}

}  // namespace

void NonClientInsets(DWORD style, DWORD exStyle, bool menu, RECT* insets) {
  int frame = 0;
  // Only one frame applies, checked in this order: thick, then dialog, then thin.
  if (HasThickFrame(style))
    frame = kFrame;
  else if (HasDialogFrame(style, exStyle))
    frame = kDialogFrame;
  else if (HasThinFrame(style))
    frame = kBorder;
  *insets = {frame, frame, frame, frame};
  // A caption is added only when both bits of WS_CAPTION are set. Tool windows get the small
  // caption height.
  if ((style & WS_CAPTION) == WS_CAPTION) insets->top += (exStyle & WS_EX_TOOLWINDOW) ? kSmallCaption : kCaption;
  if (menu) insets->top += kMenuBar;
  // A client edge takes priority over a static edge, and the edge is added on all four sides.
  int edge = (exStyle & WS_EX_CLIENTEDGE) ? kEdge : (exStyle & WS_EX_STATICEDGE) ? kBorder : 0;
  insets->left += edge;
  insets->top += edge;
  insets->right += edge;
  insets->bottom += edge;
  if (style & WS_VSCROLL) insets->right += kScrollBar;
  if (style & WS_HSCROLL) insets->bottom += kScrollBar;
}

MINMAXINFO MinMaxInfo(const Window& window) {
  RECT desk = FindWindowPtr(WindowManager().desktop)->rect;
  // A top-level window maximizes over the work area (the task bar stays visible), a child over its parent.
  RECT area = IsDesktop(window.parent) ? WorkAreaRect() : desk;
  RECT insets;
  NonClientInsets(window.style, window.exStyle, false, &insets);
  int frameX = insets.left, frameY = insets.bottom;  // the frame only, without caption
  MINMAXINFO info{};
  // The maximised window is larger than the area by one frame width on each side and starts one
  // frame width outside it, so the frame falls off screen. With a 640-pixel-wide area at 0 and a
  // frame of 4, the width is 648 and x is -4.
  info.ptMaxSize = {area.right - area.left + 2 * frameX, area.bottom - area.top + 2 * frameY};
  info.ptMaxPosition = {area.left - frameX, area.top - frameY};
  info.ptMinTrackSize = {kMinTrackWidth, kMinTrackHeight};
  info.ptMaxTrackSize = {desk.right + 2 * kFrame + 12, desk.bottom + 2 * kFrame + 12};  // SM_CXMAXTRACK
  return info;
}

RECT ScreenRect(const Window& window) {
  // The window rectangle is in the parent's client coordinates. For a child of the desktop it is
  // already in screen coordinates.
  RECT r = window.rect;
  auto parent = FindWindowPtr(window.parent);
  if (parent && !IsDesktop(parent->handle)) {
    POINT origin = ClientOrigin(*parent);
    OffsetRect(&r, origin.x, origin.y);
  }
  return r;
}

POINT ClientOrigin(const Window& window) {
  POINT p{window.client.left, window.client.top};
  auto parent = FindWindowPtr(window.parent);
  // Adds up the client offsets of each ancestor, stopping at the desktop, whose children are
  // already in screen coordinates.
  if (parent && !IsDesktop(window.handle) && !IsDesktop(parent->handle)) {
    POINT origin = ClientOrigin(*parent);
    p.x += origin.x;
    p.y += origin.y;
  }
  return p;
}

// A visible window that only moves keeps its pixels unless the caller says otherwise.
static bool KeepsItsBits(const Window& window, const WINDOWPOS& pos, const RECT& oldRect, const RECT& newRect) {
  // Only a visible window that moves without changing size, with no flag asking otherwise, keeps
  // its pixels.
  if (!(window.style & WS_VISIBLE) || (pos.flags & (SWP_NOCOPYBITS | SWP_NOREDRAW | SWP_HIDEWINDOW))) return false;
  if (EqualRect(&oldRect, &newRect)) return false;
  return oldRect.right - oldRect.left == newRect.right - newRect.left &&
         oldRect.bottom - oldRect.top == newRect.bottom - newRect.top;
}

void ApplyWindowPos(WINDOWPOS& pos) {
  auto window = FindWindowPtr(pos.hwnd);
  if (!window) return;
  if (!(pos.flags & SWP_NOSENDCHANGING)) {
    // The handler may edit pos, and it may destroy the window, so the window is looked up again
    // afterwards.
    SendMessageA(pos.hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    if (!FindWindowPtr(pos.hwnd)) return;
  }
  // Ignored coordinates are replaced with the current ones, so the new rectangle below is always
  // complete.
  if (pos.flags & SWP_NOMOVE) pos.x = window->rect.left, pos.y = window->rect.top;
  if (pos.flags & SWP_NOSIZE)
    pos.cx = window->rect.right - window->rect.left, pos.cy = window->rect.bottom - window->rect.top;
  FixRedundantFlags(*window, pos);
  RECT oldRect = window->rect, oldClient = window->client;
  RECT newRect{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
  // Computed before the lock is taken, because NewClient may send WM_NCCALCSIZE.
  RECT newClient = NewClient(window, newRect, pos);
  bool wasVisible = window->style & WS_VISIBLE;
  RECT oldScreen = ScreenRect(*window);
  ScreenBits kept;
  if (KeepsItsBits(*window, pos, oldRect, newRect)) {
    RECT onScreen, screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // Only the part of the old screen rectangle that lies on the screen is saved.
    if (IntersectRect(&onScreen, &oldScreen, &screen)) kept = SaveScreenBits(onScreen);
  }
  {
    Lock lock(UserLock());
    window->rect = newRect;
    window->client = newClient;
    if (!(pos.flags & SWP_NOZORDER)) {
      if (pos.hwndInsertAfter == HWND_TOPMOST) window->exStyle |= WS_EX_TOPMOST;
      if (pos.hwndInsertAfter == HWND_NOTOPMOST) window->exStyle &= ~WS_EX_TOPMOST;
      if (auto parent = FindWindowPtr(window->parent)) InsertInZOrder(*parent, pos.hwnd, pos.hwndInsertAfter);
    }
    if (pos.flags & SWP_SHOWWINDOW) window->style |= WS_VISIBLE;
    if (pos.flags & SWP_HIDEWINDOW) window->style &= ~WS_VISIBLE;
    // The normal rectangle follows the window only while it is neither minimised nor maximised.
    if (!(window->style & (WS_MINIMIZE | WS_MAXIMIZE))) window->normalRect = newRect;
  }
  NoteWindowAreasChanged();
  bool visible = window->style & WS_VISIBLE;
  bool moved = !EqualRect(&oldRect, &newRect);
  if (!(pos.flags & SWP_NOREDRAW)) {
    // When a shown window moves or hides, the area it leaves in its parent is repainted.
    if (wasVisible && (moved || !visible)) InvalidateUncovered(window->parent, oldRect, pos.hwnd);
    // A newly shown window, or one whose frame changed, is repainted in full. A resized window
    // gets only its newly exposed strips.
    if (visible && (!wasVisible || (pos.flags & SWP_FRAMECHANGED)))
      Invalidate(*window, true, oldClient);
    else if (visible && !(pos.flags & SWP_NOSIZE))
      Invalidate(*window, false, oldClient);
    if (visible && !wasVisible) InvalidateShownChildren(*window);
  }
  // Showing a top-level window activates it unless SWP_NOACTIVATE is set; moves and resizes never
  // activate.
  if ((pos.flags & SWP_SHOWWINDOW) && !(pos.flags & SWP_NOACTIVATE) && IsTopLevel(*window))
    ActivateWindow(pos.hwnd, false);
  if ((pos.flags & SWP_HIDEWINDOW) && IsTopLevel(*window) && CurrentQueue()->active == pos.hwnd)
    ActivateOtherWindow(pos.hwnd);
  // For a top-level window, the desktop under the old screen rectangle is repainted as well.
  if (wasVisible && (moved || !visible) && !(pos.flags & SWP_NOREDRAW) && IsTopLevel(*window))
    PaintDesktop(oldScreen);
  if (kept.dc) {
    RECT newScreen = ScreenRect(*window);
    // The saved pixels are moved by the window's offset on screen. With old screen origin
    // (100,100), new origin (150,120) and saved left edge 100, the pixels land at x 150.
    RestoreScreenBits(kept, pos.hwnd, {kept.area.left - oldScreen.left + newScreen.left,
                                       kept.area.top - oldScreen.top + newScreen.top});
  }
  if (visible && !(pos.flags & SWP_NOREDRAW)) PaintFrameAndEraseNow(pos.hwnd);
  // These two internal flags record whether the client area kept its size and its position, for
  // the test below.
  if (EqualRect(&oldClient, &newClient) ||
      (oldClient.right - oldClient.left == newClient.right - newClient.left &&
       oldClient.bottom - oldClient.top == newClient.bottom - newClient.top))
    pos.flags |= kNoClientSize;
  if (oldClient.left == newClient.left && oldClient.top == newClient.top) pos.flags |= kNoClientMove;
  constexpr UINT kNoChange = SWP_NOSIZE | SWP_NOMOVE | kNoClientSize | kNoClientMove | SWP_NOZORDER;
  constexpr UINT kStatus = kNoChange | SWP_FRAMECHANGED | SWP_HIDEWINDOW | SWP_SHOWWINDOW;
  // WM_WINDOWPOSCHANGED is skipped only when every no-change bit is set and no frame, show or hide
  // bit is.
  if ((pos.flags & kStatus) != kNoChange && FindWindowPtr(pos.hwnd))
    SendMessageA(pos.hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}

HWND DeepestWindowAt(std::shared_ptr<Window> parent, size_t first, POINT point) {
  HWND found = nullptr;
  while (parent) {
    std::shared_ptr<Window> hit;
    // Children are scanned from index first, with the front of the list on top. The first visible
    // child containing the point is the hit.
    for (size_t i = first; i < parent->children.size(); ++i) {
      auto window = FindWindowPtr(parent->children[i]);
      if (!window || !(window->style & WS_VISIBLE)) continue;
      RECT r = ScreenRect(*window);
      if (!PtInRect(&r, point)) continue;
      // A disabled child under the point ends the scan at this level, so the parent found so far
      // is returned.
      if ((window->style & WS_CHILD) && (window->style & WS_DISABLED)) break;
      hit = window;
      break;
    }
    if (!hit) break;
    found = hit->handle;
    // The search stops at a minimised window, or when the point lies on the hit window's frame
    // instead of its client area.
    if (hit->style & WS_MINIMIZE) break;
    RECT client{0, 0, hit->client.right - hit->client.left, hit->client.bottom - hit->client.top};
    POINT origin = ClientOrigin(*hit);
    OffsetRect(&client, origin.x, origin.y);
    if (!PtInRect(&client, point)) break;
    parent = hit;
    first = 0;
  }
  return found;
}

HWND WindowBeneath(HWND transparent, POINT point) {
  Lock lock(UserLock());
  auto window = FindWindowPtr(transparent);
  if (!window || !(window->style & WS_CHILD)) return nullptr;
  auto parent = FindWindowPtr(window->parent);
  if (!parent) return nullptr;
  auto at = std::find(parent->children.begin(), parent->children.end(), transparent);
  if (at == parent->children.end()) return nullptr;
  // Only siblings after the window in z-order are searched. If none is hit, the parent is
  // returned.
  HWND below = DeepestWindowAt(parent, static_cast<size_t>(at - parent->children.begin()) + 1, point);
  return below ? below : parent->handle;
}

}  // namespace host::user

using namespace host::user;

extern "C" {

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
  Lock lock(UserLock());
  auto window = CheckWindow(hWnd);
  if (!window || !lpRect) return FALSE;
  *lpRect = ScreenRect(*window);
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
  Lock lock(UserLock());
  auto window = CheckWindow(hWnd);
  if (!window || !lpRect) return FALSE;
  *lpRect = {0, 0, window->client.right - window->client.left, window->client.bottom - window->client.top};
  return TRUE;
}

BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
  auto window = CheckWindow(hWnd);
  if (!window || IsDesktop(hWnd)) return FALSE;
  WINDOWPOS pos{hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags & 0x67FF};
  // Once the handle is valid and not the desktop, the result is TRUE whatever ApplyWindowPos does.
  ApplyWindowPos(pos);
  return TRUE;
}

BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
  return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

// Without SWP_SHOWWINDOW, ApplyWindowPos does not activate the window, so this only changes the
// z-order.
BOOL WINAPI BringWindowToTop(HWND hWnd) { return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// Returns whether the window was visible before.
BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
  auto window = CheckWindow(hWnd);
  if (!window || IsDesktop(hWnd)) return FALSE;
  bool wasVisible = window->style & WS_VISIBLE;
  bool child = window->style & WS_CHILD;
  UINT flags = 0;
  RECT rect = window->rect;
  bool show = true;
  switch (nCmdShow) {
    case SW_HIDE:
      // Hiding a hidden window sends nothing and returns FALSE.
      if (!wasVisible) return FALSE;
      show = false;
      flags = SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE;
      if (child) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
      break;
    case SW_SHOWMINNOACTIVE:
    case SW_MINIMIZE:
    case SW_FORCEMINIMIZE:
      // These minimise commands fall through with no activation and no z-order change.
      flags = SWP_NOACTIVATE | SWP_NOZORDER;
      [[fallthrough]];
    case SW_SHOWMINIMIZED:
      flags |= SWP_SHOWWINDOW;
      flags |= MinMaximize(window, nCmdShow, &rect);
      // With no state change, the window neither moves nor resizes.
      if (!(flags & kStateChanged)) flags |= SWP_NOSIZE | SWP_NOMOVE;
      break;
    case SW_SHOWMAXIMIZED:
      flags = SWP_SHOWWINDOW | MinMaximize(window, SW_MAXIMIZE, &rect);
      if (!(flags & kStateChanged)) flags |= SWP_NOSIZE | SWP_NOMOVE;
      break;
    case SW_SHOWNA:
      flags = SWP_NOACTIVATE | SWP_NOZORDER;
      [[fallthrough]];
    case SW_SHOW:
      // Showing a window that is already visible returns at once, without any message.
      if (wasVisible) return TRUE;
      flags |= SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE;
      break;
    case SW_SHOWNOACTIVATE:
      flags = SWP_NOACTIVATE | SWP_NOZORDER;
      [[fallthrough]];
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
    case SW_RESTORE:
      flags |= SWP_SHOWWINDOW;
      flags |= MinMaximize(window, SW_RESTORE, &rect);
      // Restoring a normal window that is already visible does nothing.
      if (!(flags & kStateChanged)) {
        if (wasVisible) return TRUE;
        flags |= SWP_NOSIZE | SWP_NOMOVE;
      }
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
  // Children never activate or change z-order through ShowWindow.
  if (child) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
  // WM_SHOWWINDOW is sent only when visibility flips without a minimise, maximise or restore.
  if (show != wasVisible && nCmdShow != SW_SHOWMAXIMIZED && !(flags & kStateChanged)) {
    SendMessageA(hWnd, WM_SHOWWINDOW, show, 0);
    if (!FindWindowPtr(hWnd)) return wasVisible;
  }
  auto parent = FindWindowPtr(window->parent);
  // A child of a hidden parent only has its visibility bit flipped, with no WINDOWPOS processing.
  if (child && parent && !IsWindowVisible(parent->handle) && !(flags & kStateChanged)) {
    Lock lock(UserLock());
    if (show)
      window->style |= WS_VISIBLE;
    else
      window->style &= ~WS_VISIBLE;
    NoteWindowAreasChanged();
    return wasVisible;
  }
  if (!show) {
    HWND focus = CurrentQueue()->focus;
    // Before hiding, focus held by the window or its descendants moves to the parent of a child,
    // or is cleared for a top-level window.
    if (focus && (focus == hWnd || IsDescendant(hWnd, focus))) SetFocus(child ? window->parent : nullptr);
  }
  WINDOWPOS pos{hWnd, HWND_TOP, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, flags};
  ApplyWindowPos(pos);
  // SW_MINIMIZE and SW_FORCEMINIMIZE pass activation on if the window is still active;
  // SW_SHOWMINIMIZED keeps it.
  if ((nCmdShow == SW_MINIMIZE || nCmdShow == SW_FORCEMINIMIZE) && CurrentQueue()->active == hWnd)
    ActivateOtherWindow(hWnd);
  return wasVisible;
}

BOOL WINAPI GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* lpwndpl) {
  Lock lock(UserLock());
  auto window = CheckWindow(hWnd);
  if (!window || !lpwndpl) return FALSE;
  lpwndpl->length = sizeof(WINDOWPLACEMENT);
  lpwndpl->flags = window->restoreToMaximized && (window->style & WS_MINIMIZE) ? WPF_RESTORETOMAXIMIZED : 0;
  lpwndpl->showCmd = (window->style & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                     : (window->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                                     : SW_SHOWNORMAL;
  // A minimised window reports its current icon position; otherwise the stored minPos is reported.
  lpwndpl->ptMinPosition = (window->style & WS_MINIMIZE) ? POINT{window->rect.left, window->rect.top} : window->minPos;
  lpwndpl->ptMaxPosition = window->maxPos;
  lpwndpl->rcNormalPosition = (window->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? window->normalRect : window->rect;
  return TRUE;
}

BOOL WINAPI SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* lpwndpl) {
  auto window = CheckWindow(hWnd);
  if (!window || !lpwndpl || lpwndpl->length != sizeof(WINDOWPLACEMENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  {
    Lock lock(UserLock());
    // The minimised position is taken only with WPF_SETMINPOSITION, while maxPos is always stored.
    if (lpwndpl->flags & WPF_SETMINPOSITION) window->minPos = lpwndpl->ptMinPosition;
    window->maxPos = lpwndpl->ptMaxPosition;
  }
  const RECT& r = lpwndpl->rcNormalPosition;
  bool normal = !(window->style & (WS_MINIMIZE | WS_MAXIMIZE));
  // A normal window moves at once. A minimised or maximised one only stores the rectangle for a
  // later restore.
  if (normal)
    SetWindowPos(hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  else
    window->normalRect = r;
  ShowWindow(hWnd, static_cast<int>(lpwndpl->showCmd));
  // This is set after ShowWindow because minimising overwrites restoreToMaximized; the caller's
  // flag wins.
  if (window->style & WS_MINIMIZE) window->restoreToMaximized = lpwndpl->flags & WPF_RESTORETOMAXIMIZED;
  return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
  Lock lock(UserLock());
  auto window = CheckWindow(hWnd);
  if (!window || !lpPoint) return FALSE;
  POINT origin = ClientOrigin(*window);
  lpPoint->x += origin.x;
  lpPoint->y += origin.y;
  return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
  Lock lock(UserLock());
  auto window = CheckWindow(hWnd);
  if (!window || !lpPoint) return FALSE;
  POINT origin = ClientOrigin(*window);
  lpPoint->x -= origin.x;
  lpPoint->y -= origin.y;
  return TRUE;
}

int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) {
  Lock lock(UserLock());
  POINT from{}, to{};
  // A null or desktop handle stands for screen coordinates, with origin (0,0).
  if (hWndFrom && !IsDesktop(hWndFrom)) {
    auto window = CheckWindow(hWndFrom);
    if (!window) return 0;
    from = ClientOrigin(*window);
  }
  if (hWndTo && !IsDesktop(hWndTo)) {
    auto window = CheckWindow(hWndTo);
    if (!window) return 0;
    to = ClientOrigin(*window);
  }
  LONG dx = from.x - to.x, dy = from.y - to.y;
  for (UINT i = 0; lpPoints && i < cPoints; ++i) lpPoints[i].x += dx, lpPoints[i].y += dy;
  SetLastError(0);
  // The offset is packed into the low and high words. Mapping from origin (10,20) to (4,5) gives
  // dx 6 and dy 15.
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

// The deepest visible, enabled-or-not window under the point; disabled
// children stop the search at their parent, as on Windows.
HWND WINAPI WindowFromPoint(POINT Point) {
  Lock lock(UserLock());
  HWND found = DeepestWindowAt(FindWindowPtr(WindowManager().desktop), 0, Point);
  // When no window is hit, the desktop is returned.
  return found ? found : WindowManager().desktop;
}

// Hidden and disabled children count here; the point is in the parent's client coordinates.
HWND WINAPI ChildWindowFromPoint(HWND hWndParent, POINT Point) {
  Lock lock(UserLock());
  auto parent = CheckWindow(hWndParent);
  if (!parent) return nullptr;
  RECT client{0, 0, parent->client.right - parent->client.left, parent->client.bottom - parent->client.top};
  // A point outside the client area gives null. A point inside that hits no child gives the
  // parent; children are checked in z-order.
  if (!PtInRect(&client, Point)) return nullptr;
  for (HWND hwnd : parent->children) {
    auto window = FindWindowPtr(hwnd);
    if (window && PtInRect(&window->rect, Point)) return hwnd;
  }
  return hWndParent;
}

BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle) {
  if (!lpRect) return FALSE;
  RECT insets;
  NonClientInsets(dwStyle & ~(WS_VSCROLL | WS_HSCROLL), dwExStyle, bMenu, &insets);  // scroll bars excluded
  // For example, an overlapped window with a thick frame and a caption grows by kFrame on each
  // side, plus kCaption at the top.
  lpRect->left -= insets.left;
  lpRect->top -= insets.top;
  lpRect->right += insets.right;
  lpRect->bottom += insets.bottom;
  return TRUE;
}

BOOL WINAPI AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu) {
  // Calls AdjustWindowRectEx with no extended styles.
  return AdjustWindowRectEx(lpRect, dwStyle, bMenu, 0);
}

}  // extern "C"
