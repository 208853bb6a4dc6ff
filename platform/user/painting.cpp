// Painting bookkeeping: update areas per window, erase and frame flags,
// BeginPaint/EndPaint, UpdateWindow and RedrawWindow. An update area is kept
// as its bounding rectangle, which is what GetUpdateRect and PAINTSTRUCT give.
#include "gdi/dc.h"
#include "user/paint_hooks.h"
#include "user/user_internal.h"

#include <algorithm>

namespace host::user {
namespace {

PaintDevice& Device() {
  static PaintDevice device;
  return device;
}

RECT ClientArea(const Window& window) {
  return {0, 0, window.client.right - window.client.left, window.client.bottom - window.client.top};
}

HDC PaintDC(HWND hwnd, const RECT& paint) {
  if (Device().beginPaint) return Device().beginPaint(hwnd, paint);
  auto context = std::make_shared<gdi::DeviceContext>();
  context->kind = gdi::DcKind::Window;
  context->window = hwnd;
  return reinterpret_cast<HDC>(gdi::AddObject(context));
}

void ReleasePaintDC(HWND hwnd, HDC dc) {
  if (Device().endPaint)
    Device().endPaint(hwnd, dc);
  else
    gdi::RemoveObject(reinterpret_cast<HGDIOBJ>(dc));
}

bool HasNonClientArea(const Window& window) {
  return window.rect.left != window.client.left || window.rect.top != window.client.top ||
         window.rect.right != window.client.right || window.rect.bottom != window.client.bottom;
}

// A null rectangle validates everything and drops the pending erase. Otherwise the bounding
// rectangle shrinks only when the cut spans its full width or full height. For example, update
// {0,0,100,100} validated by {0,0,100,40} keeps {0,40,100,100}. A cut inside it, such as
// {20,20,50,50}, leaves the update unchanged, because a hole cannot be kept in a single rectangle.
void Validate(Window& window, const RECT* rect) {
  if (!rect) {
    SetRectEmpty(&window.update);
    window.updateErase = false;
    return;
  }
  RECT& u = window.update;
  // Only a cut that takes a whole side off the bounding rectangle can be kept exactly.
  if (rect->left <= u.left && rect->right >= u.right) {
    if (rect->top <= u.top && rect->bottom >= u.bottom)
      SetRectEmpty(&u);
    else if (rect->top <= u.top && rect->bottom > u.top)
      u.top = rect->bottom;
    else if (rect->bottom >= u.bottom && rect->top < u.bottom)
      u.bottom = rect->top;
  } else if (rect->top <= u.top && rect->bottom >= u.bottom) {
    if (rect->left <= u.left && rect->right > u.left)
      u.left = rect->right;
    else if (rect->right >= u.right && rect->left < u.right)
      u.right = rect->left;
  }
  // Once nothing is left to paint, the erase flag goes too, so a later BeginPaint sends no
  // WM_ERASEBKGND for an empty area.
  if (IsRectEmpty(&u)) {
    SetRectEmpty(&u);
    window.updateErase = false;
  }
}

// Copies the child list under the lock, so callers can walk it and send messages without holding
// UserLock.
std::vector<HWND> Children(HWND hwnd) {
  Lock lock(UserLock());
  auto window = FindWindowPtr(hwnd);
  return window ? window->children : std::vector<HWND>{};
}

// WM_PAINT goes out synchronously through SendMessageA, depth first. The child list is read after
// the parent has painted, so children created while it painted are visited as well.
void PaintNow(HWND hwnd, bool children) {
  auto window = FindWindowPtr(hwnd);
  if (!window) return;
  if (NeedsPaint(*window)) {
    SendMessageA(hwnd, WM_PAINT, 0, 0);
  }
  if (children)
    for (HWND child : Children(hwnd)) PaintNow(child, true);
}

// Invalidation runs before validation, and RDW_NOERASE is applied last. So RDW_NOERASE clears an
// erase that RDW_ERASE set in the same call.
void RedrawOne(Window& window, const RECT* rect, UINT flags) {
  if (flags & RDW_INVALIDATE) {
    InvalidateClient(window, rect, flags & RDW_ERASE);
    if (flags & RDW_FRAME) window.ncPaintPending = true;
  }
  if (flags & RDW_INTERNALPAINT) {  // on its own too: a WM_PAINT with nothing invalid
    window.internalPaint = true;
    WakeThreadOf(window.handle);
  }
  if (flags & RDW_VALIDATE) {
    Validate(window, rect);
    if (flags & RDW_NOFRAME) window.ncPaintPending = false;
    if (flags & RDW_NOINTERNALPAINT) window.internalPaint = false;
  }
  if (flags & RDW_NOERASE) window.updateErase = false;
}

// The rectangle is in this window's client coordinates. For each visible child it is cut to the
// child's rect and then moved by the child's client origin. Recursion stops at a WS_CLIPCHILDREN
// window unless RDW_ALLCHILDREN is given.
void RedrawTree(HWND hwnd, const RECT* rect, UINT flags, bool top) {
  auto window = FindWindowPtr(hwnd);
  if (!window) return;
  RedrawOne(*window, rect, flags);
  if (flags & RDW_NOCHILDREN) return;
  if (!(flags & RDW_ALLCHILDREN) && (window->style & WS_CLIPCHILDREN)) return;
  for (HWND child : Children(hwnd)) {
    auto c = FindWindowPtr(child);
    if (!c || !(c->style & WS_VISIBLE)) continue;
    RECT local, *part = nullptr;
    if (rect) {
      if (!IntersectRect(&local, rect, &c->rect)) continue;
      OffsetRect(&local, -c->client.left, -c->client.top);
      part = &local;
    }
    RedrawTree(child, part, flags, false);
  }
  (void)top;
}

}  // namespace

// Replaces every hook at once, under the lock that hook readers in this file do not take.
void SetPaintDevice(PaintDevice device) {
  Lock lock(UserLock());
  Device() = std::move(device);
}

// A null rectangle means the whole client area; any other is clipped to it first. Areas merge into
// one bounding rectangle, so {10,10,20,20} and then {50,50,60,60} give {10,10,60,60}. The owning
// thread is woken so that it notices the pending paint.
void InvalidateClient(Window& window, const RECT* rect, bool erase) {
  if (IsDesktop(window.handle)) return;  // the desktop belongs to no thread; nothing paints it here
  RECT area = ClientArea(window), part;
  if (rect && !IntersectRect(&part, rect, &area)) return;
  if (!rect) part = area;
  if (IsRectEmpty(&part)) return;
  Lock lock(UserLock());
  UnionRect(&window.update, &window.update, &part);
  if (erase) window.updateErase = true;
  WakeThreadOf(window.handle);
}

// An internal-paint request counts even with an empty update area; a hidden window never needs
// painting.
bool NeedsPaint(const Window& window) {
  return (!IsRectEmpty(&window.update) || window.internalPaint) && IsWindowVisible(window.handle);
}

// The area is in the parent's client coordinates. Every visible sibling it overlaps, except the
// one passed in, gets its frame marked and the overlapped part invalidated with erase.
void InvalidateUncovered(HWND parentHandle, RECT area, HWND except) {
  auto parent = FindWindowPtr(parentHandle);
  if (!parent) return;
  if (!IsDesktop(parentHandle)) InvalidateClient(*parent, &area, true);
  // Siblings below: a top-level area is in screen coordinates, a child's in its parent's client coordinates.
  for (HWND hwnd : Children(parentHandle)) {
    auto sibling = FindWindowPtr(hwnd);
    if (!sibling || hwnd == except || !(sibling->style & WS_VISIBLE)) continue;
    RECT inter;
    if (!IntersectRect(&inter, &area, &sibling->rect)) continue;
    sibling->ncPaintPending = true;
    RECT local = inter;
    OffsetRect(&local, -sibling->client.left, -sibling->client.top);
    // What lay under the uncovered area repaints, the sibling's children included.
    RedrawTree(hwnd, &local, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN, true);
  }
}

// The frame comes first, then the erase. The window is looked up again because a WM_NCPAINT
// handler may destroy it. The erase flag clears only when WM_ERASEBKGND returns nonzero, so a
// refused erase stays pending for BeginPaint. Children are always visited, whatever their
// WS_CLIPCHILDREN style.
void PaintFrameAndEraseNow(HWND hwnd) {
  auto window = FindWindowPtr(hwnd);
  if (!window || !IsWindowVisible(hwnd)) return;
  if (window->ncPaintPending) {
    window->ncPaintPending = false;
    if (HasNonClientArea(*window)) SendMessageA(hwnd, WM_NCPAINT, 1, 0);
  }
  if (FindWindowPtr(hwnd) && window->updateErase && !IsRectEmpty(&window->update)) {
    HDC dc = PaintDC(hwnd, window->update);
    if (SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0)) window->updateErase = false;
    ReleasePaintDC(hwnd, dc);
  }
  for (HWND child : Children(hwnd)) PaintFrameAndEraseNow(child);
}

// Returns 1 whenever the class has a brush, even with no fillRect hook, so the erase counts as
// done. It fills the update area, or the whole client area when that is empty.
LRESULT EraseBackground(Window& window, HDC dc) {
  HBRUSH brush = window.cls->background;
  if (!brush) return 0;
  if (Device().fillRect) {
    RECT paint = IsRectEmpty(&window.update) ? ClientArea(window) : window.update;
    Device().fillRect(dc, paint, brush);
  }
  return 1;
}

void DrawFrame(Window& window) {
  if (Device().drawFrame) Device().drawFrame(window.handle, GetActiveWindow() == window.handle);
}

HBRUSH SysColorBrush(int index) { return Device().sysColorBrush ? Device().sysColorBrush(index) : nullptr; }

}  // namespace host::user

using namespace host::user;

extern "C" {

// rcPaint and the DC are taken before the erase. updateErase is cleared before WM_ERASEBKGND is
// sent, so a nested call does not erase again. fErase is TRUE when the handler returned 0. The
// update area is emptied only after the erase, so anything invalidated during WM_ERASEBKGND is
// dropped as well.
HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
  auto window = CheckWindow(hWnd);
  if (!window || !lpPaint) return nullptr;
  if (window->ncPaintPending) {
    window->ncPaintPending = false;
    if (HasNonClientArea(*window)) SendMessageA(hWnd, WM_NCPAINT, 1, 0);
  }
  *lpPaint = PAINTSTRUCT{};
  lpPaint->rcPaint = window->update;
  HDC dc = PaintDC(hWnd, window->update);
  lpPaint->hdc = dc;
  bool erase = window->updateErase;
  {
    Lock lock(UserLock());
    window->updateErase = false;
  }
  lpPaint->fErase = erase ? !SendMessageA(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) : FALSE;
  Lock lock(UserLock());
  SetRectEmpty(&window->update);
  window->internalPaint = false;
  window->inPaint = true;
  return dc;
}

// Releases the DC only if the PAINTSTRUCT holds one; always reports success.
BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
  auto window = FindWindowPtr(hWnd);
  if (window) window->inPaint = false;
  if (lpPaint && lpPaint->hdc) ReleasePaintDC(hWnd, lpPaint->hdc);
  return TRUE;
}

// A null window invalidates every window, frames and children included, through RedrawWindow.
BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
  if (!hWnd) return RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  auto window = CheckWindow(hWnd);
  if (!window) return FALSE;
  InvalidateClient(*window, lpRect, bErase);
  return TRUE;
}

BOOL WINAPI ValidateRect(HWND hWnd, const RECT* lpRect) {
  auto window = CheckWindow(hWnd);
  if (!window) return FALSE;
  Lock lock(UserLock());
  Validate(*window, lpRect);
  return TRUE;
}

// With bErase, a pending frame and erase are handled first, so the rectangle returned is the one
// left afterwards.
BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase) {
  auto window = CheckWindow(hWnd);
  if (!window) return FALSE;
  if (bErase && window->updateErase) PaintFrameAndEraseNow(hWnd);
  if (lpRect) *lpRect = window->update;
  return !IsRectEmpty(&window->update);
}

BOOL WINAPI UpdateWindow(HWND hWnd) {
  if (!CheckWindow(hWnd)) return FALSE;
  PaintNow(hWnd, true);
  return TRUE;
}

// A region argument counts as the whole window: regions are the GDI's.
BOOL WINAPI RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN, UINT flags) {
  // A null window or the desktop itself fans out to each top-level window with RDW_ALLCHILDREN
  // added. The screen rectangle is cut to each window's rect and moved into that window's client
  // coordinates.
  HWND target = hWnd ? hWnd : WindowManager().desktop;
  if (!CheckWindow(target)) return FALSE;
  if (IsDesktop(target)) {
    for (HWND top : Children(target)) {
      auto window = FindWindowPtr(top);
      if (!window) continue;
      RECT local, *part = nullptr;
      if (lprcUpdate) {
        if (!IntersectRect(&local, lprcUpdate, &window->rect)) continue;
        OffsetRect(&local, -window->client.left, -window->client.top);
        part = &local;
      }
      RedrawTree(top, part, flags | RDW_ALLCHILDREN, true);
    }
  } else {
    RedrawTree(target, lprcUpdate, flags, true);
  }
  // A single erase pass runs over the roots, followed by painting when RDW_UPDATENOW is set.
  // RDW_NOCHILDREN keeps the painting to the roots alone.
  if (flags & (RDW_ERASENOW | RDW_UPDATENOW)) {
    std::vector<HWND> roots = IsDesktop(target) ? Children(target) : std::vector<HWND>{target};
    for (HWND root : roots) {
      PaintFrameAndEraseNow(root);
      if (flags & RDW_UPDATENOW) PaintNow(root, !(flags & RDW_NOCHILDREN));
    }
  }
  return TRUE;
}

}  // extern "C"
