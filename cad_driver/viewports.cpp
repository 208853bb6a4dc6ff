// Viewport records, their windows and seen ranges, the capture of the drawing window's visible pieces, and
// the viewport entries of the display-list sink.
#include "viewports.h"

#include <windows.h>

#include <hwpl32.h>

#include <cstdlib>
#include <cstring>

#include "gdi_drawing.h"
#include "request_record.h"

namespace {

// Shared by every viewport request: a singly linked list through next in creation order, its
// length, the viewport whose surface is current (null for the full screen) and the context and
// callbacks set by CadBindViewports.
struct ViewportState {
  CadDriverContext* context = nullptr;
  CadViewportLinks links = {};
  CadViewport* first = nullptr;
  CadViewport* current = nullptr;
  WORD count = 0;
};

ViewportState g_viewports;

// Null until a context is bound; every helper built on it then falls back to null or 0.
BYTE* Device() { return g_viewports.context ? g_viewports.context->device : nullptr; }

HWND DrawingWindow() { return Device() ? CadDeviceWindow(Device(), CAD_DEV_DRAW_WINDOW) : nullptr; }

// The height word is read as signed; with no device it is 0.
LONG DrawingHeight() { return Device() ? static_cast<SHORT>(CadDeviceWord(Device(), CAD_DEV_HEIGHT)) : 0; }

// A quotient that never divides by zero: a degenerate denominator counts as 1.
DWORD UnsignedRatio(DWORD numerator, DWORD denominator) { return numerator / (denominator ? denominator : 1); }

// Replaces the viewport's clip list with `count` rectangles (16-bit left, top, right, bottom).
BOOL SetViewportClipList(CadViewport* viewport, const SHORT* rects, UINT count) {
  // The array grows only when needed and never shrinks; capacity counts rectangles of four SHORTs.
  // If allocation fails the old list stays and FALSE is returned.
  if (count > viewport->clipCapacity) {
    auto* grown = static_cast<SHORT*>(std::malloc(count * 4 * sizeof(SHORT)));
    if (!grown) return FALSE;
    std::free(viewport->clipRects);
    viewport->clipRects = grown;
    viewport->clipCapacity = count;
  }
  // A zero count skips the copy, so an array that was never allocated is not touched.
  if (count) std::memcpy(viewport->clipRects, rects, count * 4 * sizeof(SHORT));
  viewport->clipCount = count;
  return TRUE;
}

// One rectangle: the drawing window's client area on the screen, inclusive.
void ClipToClientArea(CadViewport* viewport) {
  RECT client = {0, 0, 0, 0};
  HWND window = DrawingWindow();
  if (window) GetClientRect(window, &client);
  // Client right and bottom are exclusive, hence the -1: a 400 x 300 client area at (100, 50)
  // becomes (100, 50) to (499, 349). Without a window the rectangle is (0, 0) to (-1, -1).
  POINT corners[2] = {{client.left, client.top}, {client.right - 1, client.bottom - 1}};
  if (window) MapWindowPoints(window, nullptr, corners, 2);
  SHORT rect[4] = {static_cast<SHORT>(corners[0].x), static_cast<SHORT>(corners[0].y), static_cast<SHORT>(corners[1].x),
                   static_cast<SHORT>(corners[1].y)};
  SetViewportClipList(viewport, rect, 1);
}

// The device rectangle counts y up from the bottom and the region down from the top: top = height
// - y1, bottom = height - y0 + 1, exclusive. With height 300, y0 20 and y1 169 the box spans 131
// to 281. The old region goes first, so any failure leaves the viewport with none, and a viewport
// capture is then refused.
void BuildClipRegion(CadViewport* viewport) {
  if (viewport->clipRegion) DeleteObject(viewport->clipRegion);
  viewport->clipRegion = nullptr;
  LONG height = DrawingHeight();
  // A top edge beyond the window is pulled to 16 pixels below its top: y1 500 with height 300
  // becomes 284, giving top 16.
  LONG y1 = viewport->y1 > height ? height - 16 : viewport->y1;
  HRGN region = CreateRectRgn(viewport->x0, height - y1, viewport->x1 + 1, height - viewport->y0 + 1);
  if (!region) return;
  RECT box;
  // A region starting above the window gives the viewport no region.
  if (GetRgnBox(region, &box) == ERROR || box.top < 0) {
    DeleteObject(region);
    return;
  }
  viewport->clipRegion = region;
}

void StoreDeviceRectangle(CadViewport* viewport, LONG x0, LONG y0, LONG x1, LONG y1) {
  viewport->x0 = x0;
  viewport->y0 = y0;
  viewport->x1 = x1;
  viewport->y1 = y1;
  // The corners are inclusive, so width and height add one; the aspect uses the bare spans and is
  // 0 for a one-row rectangle.
  viewport->width = x1 - x0 + 1;
  viewport->height = y1 - y0 + 1;
  viewport->aspect = y1 != y0 ? static_cast<double>(x1 - x0) / static_cast<double>(y1 - y0) : 0.0;
}

// Scales are 16.16 fixed-point pixels per window unit. The span is taken unsigned, so negative
// coordinates work, and a reversed window such as 5..4 yields span 0, which the ratio counts as 1.
// Width 200 over window 0..399 gives (200 << 16) / 400 = 32768.
void ComputeScale(CadViewport* viewport) {
  viewport->scaleX = UnsignedRatio(static_cast<DWORD>(viewport->width) << 16,
                                   static_cast<DWORD>(viewport->windowX1) - static_cast<DWORD>(viewport->windowX0) + 1);
  viewport->scaleY = UnsignedRatio(static_cast<DWORD>(viewport->height) << 16,
                                   static_cast<DWORD>(viewport->windowY1) - static_cast<DWORD>(viewport->windowY0) + 1);
}

void Unlink(CadViewport* viewport) {
  // Walking the link pointers removes the head like any other node; a viewport not in the list
  // leaves it unchanged. Count and current are left for the caller.
  for (CadViewport** link = &g_viewports.first; *link; link = &(*link)->next) {
    if (*link == viewport) {
      *link = viewport->next;
      return;
    }
  }
}

// The caller unlinks the viewport first; the record is gone afterwards.
void FreeViewport(CadViewport* viewport) {
  ReleaseDisplayList(&viewport->list);
  CadSurfaceRelease(&viewport->surface);
  if (viewport->clipRegion) DeleteObject(viewport->clipRegion);
  std::free(viewport->clipRects);
  std::free(viewport);
}

CadViewport* NewViewport(WORD number) {
  // calloc leaves every field zero or null, including the clip array, its capacity and the
  // surface. Appending at the tail keeps creation order for CadSinkNextViewport.
  if (g_viewports.count >= CAD_MAX_VIEWPORTS) return nullptr;
  auto* viewport = static_cast<CadViewport*>(std::calloc(1, sizeof(CadViewport)));
  if (!viewport) return nullptr;
  viewport->number = number;
  CadViewport** link = &g_viewports.first;
  while (*link) link = &(*link)->next;
  *link = viewport;
  ++g_viewports.count;
  return viewport;
}

// The MM_TEXT mapping with zero origins, the DC's own restored afterwards.
class TextMapping {
 public:
  // Switches the DC to MM_TEXT with both origins at zero so the capture works in device pixels.
  // The destructor restores the mode first, the extents only for isotropic and anisotropic modes,
  // where GDI uses them, then the origins.
  explicit TextMapping(HDC dc) : dc_(dc) {
    mode_ = SetMapMode(dc_, MM_TEXT);
    GetWindowExtEx(dc_, &windowExtent_);
    GetViewportExtEx(dc_, &viewportExtent_);
    SetWindowOrgEx(dc_, 0, 0, &windowOrigin_);
    SetViewportOrgEx(dc_, 0, 0, &viewportOrigin_);
  }
  ~TextMapping() {
    SetMapMode(dc_, mode_);
    if (mode_ == MM_ISOTROPIC || mode_ == MM_ANISOTROPIC) {
      SetWindowExtEx(dc_, windowExtent_.cx, windowExtent_.cy, nullptr);
      SetViewportExtEx(dc_, viewportExtent_.cx, viewportExtent_.cy, nullptr);
    }
    SetWindowOrgEx(dc_, windowOrigin_.x, windowOrigin_.y, nullptr);
    SetViewportOrgEx(dc_, viewportOrigin_.x, viewportOrigin_.y, nullptr);
  }
  TextMapping(const TextMapping&) = delete;
  TextMapping& operator=(const TextMapping&) = delete;

 private:
  HDC dc_;
  int mode_ = MM_TEXT;
  SIZE windowExtent_ = {}, viewportExtent_ = {};
  POINT windowOrigin_ = {}, viewportOrigin_ = {};
};

// orvGetClipRect into the store, growing its array while the capture fills it to its last slot (up to the
// most a surface takes).
void CaptureInto(CadClipStore* store, HWND window, HDC dc) {
  // Each pass captures afresh from count 0. A capture that leaves fewer than two free slots may
  // have been cut short, so the array grows by CAD_CLIP_STORE_GROWTH and the capture repeats until
  // it fits or the next growth would pass CAD_MAX_CLIP_RECTS; with capacity 8, a count of 6 is
  // kept and 7 grows the array.
  for (;;) {
    store->count = 0;
    orvGetClipRect(window, dc, &store->capture, &store->count, store->rects, store->capacity);
    if (store->count > store->capacity) store->count = store->capacity;
    if (store->count + 1 < store->capacity || store->capacity + CAD_CLIP_STORE_GROWTH > CAD_MAX_CLIP_RECTS) return;
    auto* grown = static_cast<RECT*>(std::calloc(store->capacity + CAD_CLIP_STORE_GROWTH, sizeof(RECT)));
    if (!grown) return;  // the capture in hand stands
    std::free(store->rects);
    store->rects = grown;
    store->capacity += CAD_CLIP_STORE_GROWTH;
  }
}

// The captured rectangles as 16-bit values (left, top, right, bottom); the count.
UINT NarrowCapture(const CadClipStore* store, SHORT** rects) {
  *rects = static_cast<SHORT*>(std::malloc((store->count ? store->count : 1) * 4 * sizeof(SHORT)));
  if (!*rects) return 0;
  for (DWORD i = 0; i < store->count; ++i) {
    (*rects)[4 * i] = static_cast<SHORT>(store->rects[i].left);
    (*rects)[4 * i + 1] = static_cast<SHORT>(store->rects[i].top);
    (*rects)[4 * i + 2] = static_cast<SHORT>(store->rects[i].right);
    (*rects)[4 * i + 3] = static_cast<SHORT>(store->rects[i].bottom);
  }
  return store->count;
}

void CaptureCornersOnScreen(CadClipStore* store, HWND window) {
  // The capture rectangle is in the window's client coordinates; the posted clip rectangle takes
  // screen coordinates.
  POINT corners[2] = {{store->capture.left, store->capture.top}, {store->capture.right, store->capture.bottom}};
  MapWindowPoints(window, nullptr, corners, 2);
  store->screenTopLeft = corners[0];
  store->screenBottomRight = corners[1];
}

// Before a batch goes out: the full-screen surface and every viewport surface get their visible pieces,
// clip rectangle and window afresh.
void PrepareSurfaces() {
  // CadCaptureClipRects and CadPostCapturedClip read the current viewport, so it is set to each
  // viewport in turn and put back afterwards, while the current surface stays on the last one
  // prepared until RestoreCurrent selects it again. The full screen goes first, with no surface
  // current.
  CadViewport* remembered = g_viewports.current;
  if (CadCaptureClipRects(CAD_CAPTURE_FULL_SCREEN) >= 0) {
    CadMakeSurfaceCurrent(nullptr);
    CadPostCapturedClip(CAD_CAPTURE_FULL_SCREEN);
  }
  for (CadViewport* viewport = g_viewports.first; viewport; viewport = viewport->next) {
    // Viewports whose surface could not be created are skipped.
    if (!viewport->surface.ready) continue;
    g_viewports.current = viewport;
    CadMakeSurfaceCurrent(&viewport->surface);
    if (CadCaptureClipRects(CAD_CAPTURE_VIEWPORT) >= 0) CadPostCapturedClip(CAD_CAPTURE_VIEWPORT);
  }
  g_viewports.current = remembered;
}

void RestoreCurrent() { CadMakeSurfaceCurrent(g_viewports.current ? &g_viewports.current->surface : nullptr); }

BOOL HostMinimised() { return CadState()->hostMinimised; }

}  // namespace

void CadBindViewports(CadDriverContext* context, const CadViewportLinks* links) {
  g_viewports.context = context;
  // The links are copied; null installs empty links, and the delete and window callbacks are then
  // skipped.
  g_viewports.links = links ? *links : CadViewportLinks{};
}

CadViewport* CadFindViewport(WORD number) {
  // A define of an existing number reuses its record, so numbers are unique and the first match is
  // the only one.
  for (CadViewport* viewport = g_viewports.first; viewport; viewport = viewport->next)
    if (viewport->number == number) return viewport;
  return nullptr;
}

CadViewport* CadFirstViewport(void) { return g_viewports.first; }
WORD CadViewportCount(void) { return g_viewports.count; }
CadViewport* CadCurrentViewport(void) { return g_viewports.current; }

// The current viewport changes even when its surface is not ready, but packets go out only for a
// ready one: the device rectangle as clip rectangle, the stored clip list, then the window.
void CadMakeViewportCurrent(CadViewport* viewport) {
  g_viewports.current = viewport;
  if (!viewport) {
    CadMakeSurfaceCurrent(nullptr);
    return;
  }
  CadMakeSurfaceCurrent(&viewport->surface);
  if (!viewport->surface.ready) return;
  CadPostClipRect(viewport->x0, viewport->y0, viewport->x1, viewport->y1);
  CadSurfaceInstallClip(&viewport->surface, viewport->clipRects, viewport->clipCount);
  CadPostWindow(viewport->windowX0, viewport->windowY0, viewport->windowX1, viewport->windowY1);
}

BOOL CadDefineViewportRequest(BYTE* request, UINT bytes, BOOL wide) {
  CadRequestRecord record(request, bytes);
  WORD number = record.Word(2);
  // Viewport 0 names the full screen.
  if (!record.Has(wide ? 20 : 16) || number == 0) return record.Refuse();
  CadViewport* viewport = CadFindViewport(number);
  if (viewport) {
    // A redefinition empties the old list and clears the old surface while it is still current,
    // before that surface is released below.
    InitialiseDisplayList(&viewport->list);
    CadMakeSurfaceCurrent(&viewport->surface);
    if (viewport->surface.ready) CadPostClear(0);
  } else {
    viewport = NewViewport(number);
    // Refused at CAD_MAX_VIEWPORTS viewports or when allocation fails, with nothing changed.
    if (!viewport) return record.Refuse();
  }
  StoreDeviceRectangle(viewport, record.Short(4), record.Short(6), record.Short(8), record.Short(10));
  // 16-bit extents are read as signed words.
  viewport->extentX = wide ? record.Long(12) : record.Short(12);
  viewport->extentY = wide ? record.Long(16) : record.Short(14);
  // Until a window is set, the viewport shows its own device rectangle.
  viewport->windowX0 = viewport->x0;
  viewport->windowY0 = viewport->y0;
  viewport->windowX1 = viewport->x1;
  viewport->windowY1 = viewport->y1;
  // With the window equal to the device rectangle, both scales come out as 1 << 16.
  ComputeScale(viewport);
  viewport->repaint = 0;
  // The previous surface's handles are given back before a new surface is set up.
  CadSurfaceRelease(&viewport->surface);
  // A surface that cannot be created leaves ready unset; the viewport is still stored and TRUE
  // returned, and the posts for it are then skipped.
  if (CadSurfaceCreate(&viewport->surface))
    CadSurfaceInitialise(&viewport->surface, viewport->x0, viewport->y0, viewport->x1, viewport->y1);
  CadMakeSurfaceCurrent(&viewport->surface);
  if (viewport->surface.ready) CadPostBufferSelect(0, 0);
  InitialiseDisplayList(&viewport->list);
  BuildClipRegion(viewport);
  // The clip list starts as the whole client area until a capture replaces it.
  ClipToClientArea(viewport);
  // Made current without posting clip or window, unlike CadMakeViewportCurrent.
  g_viewports.current = viewport;
  return TRUE;
}

BOOL CadDeleteViewportRequest(BYTE* request, UINT bytes) {
  CadRequestRecord record(request, bytes);
  // Four bytes reach the number; a short record or an unknown number is refused.
  CadViewport* viewport = record.Has(4) ? CadFindViewport(record.Word(2)) : nullptr;
  if (!viewport) return record.Refuse();
  ReleaseDisplayList(&viewport->list);
  BOOL wasCurrent = g_viewports.current == viewport;
  Unlink(viewport);
  // The doomed surface is made current so its buffer select goes to it before its handles are
  // given back.
  CadMakeSurfaceCurrent(&viewport->surface);
  if (viewport->surface.ready) CadPostBufferSelect(0, 0);
  CadSurfaceRelease(&viewport->surface);
  --g_viewports.count;
  if (wasCurrent) {
    // With more than one viewport left, the first takes over; the current one is never a freed record.
    g_viewports.current = g_viewports.count >= 2 ? g_viewports.first : nullptr;
    CadMakeSurfaceCurrent(g_viewports.current ? &g_viewports.current->surface : nullptr);
  } else {
    CadMakeSurfaceCurrent(g_viewports.current ? &g_viewports.current->surface : nullptr);
  }
  // Saved before the record is freed, for the line lists and the deletion callback.
  WORD number = viewport->number;
  CadDropViewportLines(number);
  FreeViewport(viewport);
  if (g_viewports.links.viewportDeleted) g_viewports.links.viewportDeleted(number);
  return TRUE;
}

// A strictly wider window becomes the seen range outright. Otherwise the range keeps its width and
// height and slides just far enough to reach a window edge beyond it, the low edge winning when a
// taller window passes both: seen x 0..100 with window x 80..130 moves to 30..130, and window x
// -30..20 puts it at -30..70.
void CadUpdateSeenRange(CadViewport* viewport, LONG x0, LONG y0, LONG x1, LONG y1) {
  if (x1 - x0 > viewport->seenX1 - viewport->seenX0) {
    viewport->seenX0 = x0;
    viewport->seenX1 = x1;
    viewport->seenY0 = y0;
    viewport->seenY1 = y1;
    return;
  }
  LONG width = viewport->seenX1 - viewport->seenX0;
  LONG height = viewport->seenY1 - viewport->seenY0;
  if (x0 < viewport->seenX0)
    viewport->seenX0 = x0;
  else if (x1 > viewport->seenX1)
    viewport->seenX0 += x1 - viewport->seenX1;
  if (y0 < viewport->seenY0)
    viewport->seenY0 = y0;
  else if (y1 > viewport->seenY1)
    viewport->seenY0 += y1 - viewport->seenY1;
  viewport->seenX1 = viewport->seenX0 + width;
  viewport->seenY1 = viewport->seenY0 + height;
}

BOOL CadSetWindowRequest(BYTE* request, UINT bytes, BOOL wide) {
  CadRequestRecord record(request, bytes);
  const UINT reply = wide ? 20 : 12;
  // The record must reach past the two reply words at 12 or 20.
  CadViewport* viewport = record.Has(reply + 4) ? CadFindViewport(record.Word(2)) : nullptr;
  if (!viewport) return record.Refuse();
  LONG window[4];
  // 16-bit coordinates are read as signed.
  for (int i = 0; i < 4; ++i) window[i] = wide ? record.Long(4 + 4 * i) : record.Short(4 + 2 * i);
  CadUpdateSeenRange(viewport, window[0], window[1], window[2], window[3]);
  viewport->windowX0 = window[0];
  viewport->windowY0 = window[1];
  viewport->windowX1 = window[2];
  viewport->windowY1 = window[3];
  ComputeScale(viewport);
  record.PutWord(reply, viewport->number);
  record.PutWord(reply + 2, 0);
  // The callback runs before the viewport is made current and its window posted.
  if (g_viewports.links.windowChanged) g_viewports.links.windowChanged(viewport->number);
  CadMakeViewportCurrent(viewport);
  return TRUE;
}

BOOL CadViewParametersRequest(BYTE* request, UINT bytes) {
  CadRequestRecord record(request, bytes);
  // 40 bytes cover the eight 32-bit values at 8..39.
  CadViewport* viewport = record.Has(40) ? CadFindViewport(record.Word(2)) : nullptr;
  if (!viewport) return record.Refuse();
  viewport->viewFlag = record.Word(6);
  for (int i = 0; i < 8; ++i) viewport->view[i] = record.Long(8 + 4 * i);
  return TRUE;
}

BOOL CadMoveViewportRequest(BYTE* request, UINT bytes) {
  CadRequestRecord record(request, bytes);
  CadViewport* viewport = record.Has(12) ? CadFindViewport(record.Word(2)) : nullptr;
  if (!viewport) return record.Refuse();
  // Only the rectangle, scales and clip region change; the window, clip list and surface stay as
  // they were, and nothing is posted.
  StoreDeviceRectangle(viewport, record.Short(4), record.Short(6), record.Short(8), record.Short(10));
  ComputeScale(viewport);
  BuildClipRegion(viewport);
  return TRUE;
}

// Returns the mode after a capture and -1 otherwise: for the spyglass, which has its own entry,
// while the host is minimised, without a device window, DC or store array, or in viewport mode
// without a current viewport holding a clip region. The DC is restored before returning.
int CadCaptureClipRects(CadCaptureMode mode) {
  CadDriverState* state = CadState();
  if (mode == CAD_CAPTURE_SPYGLASS || state->hostMinimised) return -1;
  CadViewport* viewport = g_viewports.current;
  if (mode == CAD_CAPTURE_VIEWPORT && (!viewport || !viewport->clipRegion)) return -1;
  CadClipStore* store = &state->stores[mode];
  HWND window = DrawingWindow();
  HDC dc = Device() ? CadDeviceDC(Device(), CAD_DEV_DRAW_DC) : nullptr;
  if (!window || !dc || !store->rects) return -1;
  store->window = window;
  store->dc = dc;
  int saved = SaveDC(dc);
  // The clip region is removed so the capture sees the whole window; on the first capture it is
  // limited to the client area instead.
  SelectClipRgn(dc, nullptr);
  RECT client;
  GetClientRect(window, &client);
  if (store->clipToClient) IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
  if (mode == CAD_CAPTURE_VIEWPORT) {
    store->region = viewport->clipRegion;
    GetRgnBox(viewport->clipRegion, &store->capture);
  } else {
    store->region = nullptr;
    store->capture = client;
    // post holds 0, client height, client width, 0, later posted as the window (0, 0, width,
    // height).
    store->post[0] = 0;
    store->post[1] = client.bottom;
    store->post[2] = client.right;
    store->post[3] = 0;
  }
  // Region and client boxes are exclusive on the right and bottom while the capture takes them
  // inclusive: (10, 131, 210, 281) becomes (10, 131, 209, 280).
  store->capture.right -= 1;
  store->capture.bottom -= 1;
  {
    TextMapping mapping(dc);
    CaptureInto(store, window, dc);
  }
  SHORT* rects = nullptr;
  UINT count = NarrowCapture(store, &rects);
  CaptureCornersOnScreen(store, window);
  // Only a capture with rectangles clears a flag: the client-area limit on the first one, the
  // stale mark after that.
  if (count) {
    if (store->clipToClient)
      store->clipToClient = FALSE;
    else
      store->stale = FALSE;
  }
  if (mode == CAD_CAPTURE_VIEWPORT) {
    // The viewport keeps its own copy of the list, installed into its surface only when the copy
    // succeeds.
    if (rects && SetViewportClipList(viewport, rects, count)) CadSurfaceInstallClip(&viewport->surface, rects, count);
  } else if (CadSurface* fullScreen = CadFullScreenSurface()) {
    if (rects) CadSurfaceInstallClip(fullScreen, rects, count);
  }
  std::free(rects);
  RestoreDC(dc, saved);
  return mode;
}

BOOL CadPostCapturedClip(CadCaptureMode mode) {
  const CadClipStore* store = &CadState()->stores[mode];
  // Both posts go out even if the first fails; TRUE only when both succeed. The window is the
  // current viewport's in viewport mode, otherwise the full-screen one from post.
  BOOL posted = CadPostClipRect(store->screenTopLeft.x, store->screenTopLeft.y, store->screenBottomRight.x,
                                store->screenBottomRight.y);
  CadViewport* viewport = g_viewports.current;
  if (mode == CAD_CAPTURE_VIEWPORT && viewport)
    return CadPostWindow(viewport->windowX0, viewport->windowY0, viewport->windowX1, viewport->windowY1) && posted;
  return CadPostWindow(store->post[0], store->post[3], store->post[2], store->post[1]) && posted;
}

int CadCaptureSpyGlass(HWND window, const RECT* area, CadSurface* surface) {
  CadClipStore* store = &CadState()->stores[CAD_CAPTURE_SPYGLASS];
  if (!window || !area || !store->rects) return -1;
  store->window = window;
  // A store that is not stale keeps its last capture; only the window is recorded.
  if (!store->stale) return CAD_CAPTURE_SPYGLASS;
  // A DC of its own, released straight after the capture, so the stored DC is cleared again.
  HDC dc = GetDC(window);
  if (!dc) return -1;
  store->dc = dc;
  // The area is taken as given, without the inclusive adjustment the other captures make.
  store->capture = *area;
  {
    TextMapping mapping(dc);
    CaptureInto(store, window, dc);
  }
  ReleaseDC(window, dc);
  store->dc = nullptr;
  SHORT* rects = nullptr;
  UINT count = NarrowCapture(store, &rects);
  CaptureCornersOnScreen(store, window);
  store->stale = FALSE;
  // The surface becomes current even when no clip list could be built.
  CadMakeSurfaceCurrent(surface);
  if (rects && surface && surface->ready) CadSurfaceInstallClip(surface, rects, count);
  std::free(rects);
  return CAD_CAPTURE_SPYGLASS;
}

// Maps a window coordinate linearly onto the inclusive target, a zero span counting as 1: window
// 0..999 onto x 10..109 sends 500 to 10 + 500 / 1000 * 100 = 60. A result outside the target snaps
// to its left or top edge, not the nearest one.
POINT CadMapVirtualPoint(const CadViewport* viewport, LONG x, LONG y, const RECT* target) {
  LONG spanX = viewport->windowX1 - viewport->windowX0 + 1;
  LONG spanY = viewport->windowY1 - viewport->windowY0 + 1;
  LONG width = target->right - target->left + 1;
  LONG height = target->bottom - target->top + 1;
  POINT point;
  point.x = target->left + static_cast<LONG>(static_cast<double>(x - viewport->windowX0) / (spanX ? spanX : 1) * width);
  point.y = target->top + static_cast<LONG>(static_cast<double>(y - viewport->windowY0) / (spanY ? spanY : 1) * height);
  if (point.x < target->left || point.x > target->right) point.x = target->left;
  if (point.y < target->top || point.y > target->bottom) point.y = target->top;
  return point;
}

void CadInstallViewportFlushHooks(void) {
  // Hooks for the flush code: the minimised test, the surface preparation and the reselection of
  // the current surface.
  CadFlushHooks hooks = {HostMinimised, PrepareSurfaces, RestoreCurrent};
  CadSetFlushHooks(&hooks);
}

// Frees every viewport without calling the deletion callback, then resets list, count and current
// viewport, makes the full-screen surface current and clears the line lists; with no viewports
// only the resets happen.
void CadReleaseViewports(void) {
  CadViewport* viewport = g_viewports.first;
  while (viewport) {
    CadViewport* next = viewport->next;
    FreeViewport(viewport);
    viewport = next;
  }
  g_viewports.first = nullptr;
  g_viewports.current = nullptr;
  g_viewports.count = 0;
  CadMakeSurfaceCurrent(nullptr);
  CadClearLineLists();
}

DISPLAY_LIST* CadSinkSelectViewport(void*, WORD number) {
  // Viewport 0 makes the full-screen surface current and returns no list, leaving the current
  // viewport unchanged; an unknown number changes and posts nothing.
  if (number == 0) {
    CadMakeSurfaceCurrent(nullptr);
    return nullptr;
  }
  CadViewport* viewport = CadFindViewport(number);
  if (!viewport) return nullptr;
  CadMakeViewportCurrent(viewport);
  return &viewport->list;
}

// Only looks the list up; nothing becomes current.
DISPLAY_LIST* CadSinkViewportList(void*, WORD number) {
  CadViewport* viewport = CadFindViewport(number);
  return viewport ? &viewport->list : nullptr;
}

WORD CadSinkViewportCount(void*) { return g_viewports.count; }

// 0 starts at the first viewport; the walk ends with 0 after the last or when the previous number
// is unknown, which works because no viewport is numbered 0.
WORD CadSinkNextViewport(void*, WORD previous) {
  CadViewport* viewport = previous ? CadFindViewport(previous) : nullptr;
  if (previous && !viewport) return 0;
  CadViewport* next = viewport ? viewport->next : g_viewports.first;
  return next ? next->number : 0;
}

// The corners are copied as stored, not sorted, so a reversed window gives minX above maxX.
BOOL CadSinkViewportWindow(void*, WORD number, DL_BOX* window) {
  CadViewport* viewport = CadFindViewport(number);
  if (!viewport || !window) return FALSE;
  window->minX = viewport->windowX0;
  window->maxX = viewport->windowX1;
  window->minY = viewport->windowY0;
  window->maxY = viewport->windowY1;
  return TRUE;
}
