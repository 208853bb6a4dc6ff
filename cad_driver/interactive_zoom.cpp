// The interactive zoom in the host's drawing window: a box the user places with the mouse and sizes, drawn in
// XOR on the viewport's surface, with the area inside it animated in the SpyGlass; accepting raises a window
// event the host zooms to.
#include <windows.h>

#include <hwpl32.h>

#include "display_list.h"
#include "hardware_path.h"
#include "host_window.h"
#include "host_window_internal.h"
#include "list_packets.h"
#include "list_requests.h"
#include "message_text.h"
#include "settings.h"

namespace {

// Menu command id that GreyMenus greys by command and RestoreMenus returns to its saved state.
#define SPY_GLASS_ITEM_ZOOM_DYNAMIC 102
// Timer id that OwnAcadWndProc handles while firstClick is still set. In window-zoom mode it
// prepares the viewport before the user clicks.
#define FIRST_CLICK_TIMER 4
// Upper bound on the step loop in RedrawViewport, so a status word that stays zero cannot hang the
// window procedure.
#define MAX_REDRAW_STEPS 100000

// The one zoom session. running and window decide whether OwnAcadWndProc handles a message.
// previous holds the procedure that StartZoom replaces and that CadEndInteractiveZoom puts back.
struct ZoomState {
  BOOL running;
  HWND window;
  WNDPROC previous;
  CadZoomBox box;
  // Set once in StartZoom. SizeBox scales the height by startHalfHeight / startHalfWidth.
  LONG startHalfWidth, startHalfHeight;  // the box's shape
  HMENU spyGlassMenu;
  // Values returned by EnableMenuItem when greying: the earlier state, or -1 when the item was not
  // found. RestoreMenus reapplies them.
  UINT spyGlassItemState, spyGlassPopupState;
};

ZoomState g_zoom;

// Looks the viewport up by number on each call. Callers return or skip their viewport work when it
// is null.
CadViewport* ZoomViewport() { return CadFindViewport(g_zoom.box.viewport); }

BOOL WindowZoom() { return g_cadSettings.spyGlassZoom == CAD_ZOOM_WINDOW; }
BOOL Smooth() { return g_cadSettings.animation == CAD_ANIMATION_SMOOTH && g_cadSmoothPossible; }

LONG Clamp(LONG value, LONG low, LONG high) { return value < low ? low : value > high ? high : value; }

LONG EvenUp(LONG value) { return value + (value & 1); }

// ---- Drawing the box

void AppendPolyline(const PACKET_POINT* points, DWORD count, DWORD mask) {
  // Callers here pass at most 5 points. A wide packet of 5 points takes 6 + 4*5 = 26 words.
  WORD words[64];
  // n is the number of words written. Zero words appends nothing.
  const DWORD n = BuildPolylinePacket(words, CadCurrentContext(), points, count, mask, CadHwWideCoordinates());
  if (n) CadBatchAppend(words, n);
}

LONG NotNegative(LONG value) { return value < 0 ? 0 : value; }

// The box, and while sizing the arrow at the middle of its right edge, in the XOR colour: drawing it again
// erases it.
void PostBox(const LONG box[4], BOOL sizing) {
  CadViewport* viewport = ZoomViewport();
  if (!viewport) return;
  CadMakeViewportCurrent(viewport);
  WORD colour[CAD_COLOUR_PACKET_WORDS];
  // The colour packet goes first so the polylines after it draw in that colour.
  const UINT n = CadBuildColourPacket(colour, CadCurrentContext(), -1);
  if (n) CadBatchAppend(colour, n);
  const PACKET_POINT frame[5] = {{box[0], box[1]}, {box[2], box[1]}, {box[2], box[3]}, {box[0], box[3]}, {box[0], box[1]}};
  // Bits 1 to 4 draw the four segments 0→1 … 3→4 and close the rectangle.
  AppendPolyline(frame, 5, 0x1E);
  if (sizing) {
    // factor is window units per device pixel, so 15*f keeps the arrow about 15 pixels on screen
    // at any zoom. For example, f = 4 puts the head's arms 60 units back from the tip. NotNegative
    // clamps coordinates below zero to zero.
    const LONG f = g_zoom.box.factor;
    const LONG cy = (box[1] + box[3]) / 2;
    const PACKET_POINT head[3] = {{NotNegative(box[2] - 15 * f), NotNegative(cy + 15 * f)},
                                  {NotNegative(box[2]), NotNegative(cy)},
                                  {NotNegative(box[2] - 15 * f), NotNegative(cy - 15 * f)}};
    // Mask 0x6 draws both arms, meeting at the tip on the middle of the right edge.
    AppendPolyline(head, 3, 0x6);
    const PACKET_POINT shaft[2] = {{NotNegative(box[2] - 30 * f), NotNegative(cy)}, {NotNegative(box[2]), NotNegative(cy)}};
    // Mask 0x2 draws the single shaft segment, 30*f units long.
    AppendPolyline(shaft, 2, 0x2);
  }
  CadBatchFlush();
}

// Redraws the rectangle recorded in drawn, with the sizing flag it had, because the centre may
// have moved since. The shown flag stops a second call from drawing the box again instead of
// erasing it.
void EraseBox() {
  if (!g_zoom.box.shown) return;
  PostBox(g_zoom.box.drawn, g_zoom.box.drawnSizing);
  g_zoom.box.shown = FALSE;
}

// Keeps the box inside the viewport's current window.
void KeepBoxInside(const CadViewport* viewport) {
  // Moves only the centre, never the size. If the box is wider than the window, the second test
  // wins and the box lines up with the right or top edge. For example, with window 0..100,
  // halfWidth 20 and centreX 10, centreX becomes 20.
  CadZoomBox& b = g_zoom.box;
  if (b.centreX - b.halfWidth < viewport->windowX0) b.centreX = viewport->windowX0 + b.halfWidth;
  if (b.centreX + b.halfWidth > viewport->windowX1) b.centreX = viewport->windowX1 - b.halfWidth;
  if (b.centreY - b.halfHeight < viewport->windowY0) b.centreY = viewport->windowY0 + b.halfHeight;
  if (b.centreY + b.halfHeight > viewport->windowY1) b.centreY = viewport->windowY1 - b.halfHeight;
}

// The order is erase, clamp, record, draw. Recording drawn and drawnSizing lets EraseBox XOR
// exactly the same pixels away. Phase 2 (sizing) adds the arrow.
void DrawBox() {
  CadViewport* viewport = ZoomViewport();
  if (!viewport) return;
  EraseBox();
  KeepBoxInside(viewport);
  CadZoomBox& b = g_zoom.box;
  b.drawn[0] = b.centreX - b.halfWidth;
  b.drawn[1] = b.centreY - b.halfHeight;
  b.drawn[2] = b.centreX + b.halfWidth;
  b.drawn[3] = b.centreY + b.halfHeight;
  b.drawnSizing = b.phase == 2;
  PostBox(b.drawn, b.drawnSizing);
  b.shown = TRUE;
}

// Two small squares near the mouse area's top-left corner, inverted: shown while the box is narrower than
// the viewport's device width.
void ToggleMarker() {
  // The outer square is inverted, then an inner square inset by 2 pixels is inverted back. What
  // remains is a hollow frame, one tenth of the area's size, one tenth in from its top-left
  // corner. A second call restores the pixels, and markerShown tracks which state is on screen.
  const RECT& a = g_zoom.box.area;
  const LONG w = a.right - a.left, h = a.bottom - a.top;
  HDC dc = GetDC(g_zoom.window);
  if (!dc) return;
  PatBlt(dc, a.left + w / 10, a.top + h / 10, w / 10, h / 10, DSTINVERT);
  PatBlt(dc, a.left + w / 10 + 2, a.top + h / 10 + 2, w / 10 - 4, h / 10 - 4, DSTINVERT);
  ReleaseDC(g_zoom.window, dc);
  g_zoom.box.markerShown = !g_zoom.box.markerShown;
}

// ---- Mouse

POINT VirtualPoint(LPARAM lParam, const CadViewport* viewport) {
  // Converts client mouse coordinates to viewport window units. Coordinates are read as signed
  // 16-bit so a point left of or above the window stays negative before clamping. The point is
  // clamped one pixel inside the area, and y is flipped because device y grows downward. The
  // product is widened to 64 bits. Example: area 0..200, window 0..1000, px 50 gives x = 250.
  const RECT& a = g_zoom.box.area;
  LONG px = static_cast<SHORT>(LOWORD(lParam)), py = static_cast<SHORT>(HIWORD(lParam));
  px = a.right - a.left >= 2 ? Clamp(px, a.left + 1, a.right - 1) : a.left;
  py = a.bottom - a.top >= 2 ? Clamp(py, a.top + 1, a.bottom - 1) : a.top;
  const LONGLONG width = a.right - a.left, height = a.bottom - a.top;
  POINT p;
  p.x = viewport->windowX0 + (width ? static_cast<LONG>((LONGLONG)(viewport->windowX1 - viewport->windowX0) * (px - a.left) / width) : 0);
  p.y = viewport->windowY0 + (height ? static_cast<LONG>((LONGLONG)(viewport->windowY1 - viewport->windowY0) * (a.bottom - py) / height) : 0);
  return p;
}

// The viewport redrawn from its display list with its current window, as request 24 does.
void RedrawViewport(WORD number) {
  // Request layout as RedrawControl reads it: status at bytes 2–3, flags at 4, viewport at 6. The
  // first call uses flags 2. That empties invalid lists with status 0, or traverses them with
  // status 1.
  BYTE record[8] = {24, 0, 0, 0, 2, 0, static_cast<BYTE>(number), static_cast<BYTE>(number >> 8)};
  DL_REQUEST request = {record, sizeof record};
  RedrawControl(&request);
  for (int step = 0; step < MAX_REDRAW_STEPS; ++step) {
    // Each pass sends flags 4 with the status cleared, so a nonzero status read back comes from
    // this call. The flags-4 branch shown sets status 1, so the loop ends after one pass.
    record[4] = 4;
    record[2] = record[3] = 0;
    RedrawControl(&request);
    if (RequestWord(&request, 2) != 0) break;
  }
}

// Clears firstClick before anything else, so the preparation runs at most once even when it
// returns early.
void PrepareViewport() {
  CadViewport* viewport = ZoomViewport();
  BYTE* device = CadHostDevice();
  g_zoom.box.firstClick = FALSE;
  if (!viewport || !device) return;
  // Replays in the SpyGlass now cover the viewport's whole extent instead of the seen window.
  g_zoom.box.replayWindow[0] = 0;
  g_zoom.box.replayWindow[1] = 0;
  g_zoom.box.replayWindow[2] = viewport->extentX;
  g_zoom.box.replayWindow[3] = viewport->extentY;
  HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  const LONG maxY = static_cast<SHORT>(CadDeviceWord(device, CAD_DEV_HEIGHT)) - 1;
  // Device y grows downward, so the viewport's y range is flipped with maxY. Example: height 480,
  // y0 = 0, y1 = 99 gives top 380 and bottom 480.
  const RECT fill = {viewport->x0, maxY - viewport->y1, viewport->x1 + 1, maxY - viewport->y0 + 1};
  HDC dc = CadDeviceDC(device, CAD_DEV_DRAW_DC);
  HBRUSH brush = static_cast<HBRUSH>(CadDeviceObject(device, CAD_DEV_BACKGROUND_BRUSH));
  if (dc && brush) FillRect(dc, &fill, brush);
  RedrawViewport(viewport->number);
  SetCursor(previous);
}

// One frame of the SpyGlass animation: the viewport's list replayed into the SpyGlass surface.
void AnimatedFrame() {
  // Draws into the SpyGlass surface, then makes the viewport current again so later box posts go
  // to the viewport.
  const CadHostLinks* links = CadHostLinksInUse();
  CadViewport* viewport = ZoomViewport();
  CadSurface* surface = links->spyGlassSurface ? links->spyGlassSurface() : nullptr;
  if (!viewport || !surface || !surface->ready) return;
  const LONG* w = g_zoom.box.replayWindow;
  CadMakeSurfaceCurrent(surface);
  CadPostWindow(w[0], w[1], w[2], w[3]);
  CadPostClear(0);
  // DL_BOX holds the x range and then the y range, while replayWindow holds x0, y0, x1, y1, so the
  // values are reordered.
  const DL_BOX window = {w[0], w[2], w[1], w[3]};
  DrawDisplayList(&viewport->list, &window);
  CadBatchFlush();
  if (Smooth()) {
    // Smooth mode alternates between buffers 1 and 2. The buffer just drawn is the one shown, and
    // the other is selected for the next frame.
    const BYTE shown = g_zoom.box.buffer == 1 ? 2 : 1;
    CadPostBufferSelect(shown, shown == 1 ? 2 : 1);
    g_zoom.box.buffer = shown;
  }
  CadMakeViewportCurrent(viewport);
}

// Clicks step a phase machine. Phase 0 has no box: the first click centres one on the mouse and
// starts moving it (phase 1). A click in phase 1 starts sizing (phase 2), and a click in phase 2
// returns to moving.
void LeftButtonDown(LPARAM lParam) {
  CadViewport* viewport = ZoomViewport();
  if (!viewport) return;
  if (g_zoom.box.firstClick) PrepareViewport();
  CadZoomBox& b = g_zoom.box;
  switch (b.phase) {
    case 0: {
      const POINT p = VirtualPoint(lParam, viewport);
      b.centreX = p.x;
      b.centreY = p.y;
      if (Smooth()) {
        b.buffer = 1;
        // Starts the double-buffer cycle on buffer 1, which AnimatedFrame flips from then on.
        CadPostBufferSelect(1, 2);
      }
      b.phase = 1;
      DrawBox();
      return;
    }
    case 1:
      // Keeps the raw device x, because SizeBox scales mouse movement in pixels by factor.
      b.sizingStartX = static_cast<SHORT>(LOWORD(lParam));
      b.sizingStartHalfWidth = b.halfWidth;
      b.phase = 2;
      DrawBox();
      break;
    default:
      b.phase = 1;
      DrawBox();
      break;
  }
}

// Each pixel of horizontal movement changes the half width by 2*factor. Example: factor 4, start
// 400, mouse 10 pixels right gives 480. The half width is at least factor+1 and is capped at half
// the window width.
void SizeBox(LPARAM lParam, const CadViewport* viewport) {
  CadZoomBox& b = g_zoom.box;
  const LONG mouseX = static_cast<SHORT>(LOWORD(lParam));
  LONG half = (mouseX - b.sizingStartX) * b.factor * 2 + b.sizingStartHalfWidth;
  if (half < b.factor + 1) half = b.factor + 1;
  const LONG widest = (viewport->windowX1 - viewport->windowX0) / 2;
  if (widest > 0 && half > widest) half = widest;
  b.halfWidth = half;
  // The box keeps the shape it started with.
  b.halfHeight = g_zoom.startHalfWidth ? static_cast<LONG>((LONGLONG)half * g_zoom.startHalfHeight / g_zoom.startHalfWidth) : half;
  // Capping the height can change the box's shape when the window is flatter than the box.
  const LONG highest = (viewport->windowY1 - viewport->windowY0) / 2;
  if (highest > 0 && b.halfHeight > highest) b.halfHeight = highest;
  // The box's device width is 2*halfWidth/factor. Example: 2*480/4 = 240, which is below a
  // viewport width of 300, so the marker is shown.
  const BOOL narrower = b.factor > 0 && 2 * b.halfWidth / b.factor < viewport->width;
  if (narrower != b.markerShown) ToggleMarker();
}

// Phase 0 ignores movement. Phase 1 moves the centre to the mouse, and phase 2 resizes.
void MouseMove(LPARAM lParam) {
  CadViewport* viewport = ZoomViewport();
  if (!viewport) return;
  CadZoomBox& b = g_zoom.box;
  if (b.phase == 1) {
    const POINT p = VirtualPoint(lParam, viewport);
    b.centreX = p.x;
    b.centreY = p.y;
  } else if (b.phase == 2) {
    SizeBox(lParam, viewport);
  } else {
    return;
  }
  DrawBox();
}

void Accept() {
  CadViewport* viewport = ZoomViewport();
  // Read before anything else, because the phase is reset below.
  const BOOL hadBox = g_zoom.box.phase != 0;
  EraseBox();
  if (viewport) {
    // The viewport's window goes back to the seen window. The new view comes only through the
    // pending window event.
    viewport->windowX0 = viewport->seenX0;
    viewport->windowY0 = viewport->seenY0;
    viewport->windowX1 = viewport->seenX1;
    viewport->windowY1 = viewport->seenY1;
  }
  // Accepting before a box was placed zooms nowhere.
  if (hadBox) {
    const CadZoomBox& b = g_zoom.box;
    CadSetPendingWindowEvent(b.centreX - b.halfWidth, b.centreY - b.halfHeight, b.centreX + b.halfWidth,
                             b.centreY + b.halfHeight);
  }
  g_zoom.box.phase = 0;
  // Ends the whole session: the window procedure is unhooked and the menus restored.
  CadEndInteractiveZoom();
}

// Removes the box and marker but leaves the session running. Callers that want to finish call
// CadEndInteractiveZoom afterwards. In window-zoom mode the window saved by StartZoom is restored
// and posted as the pending event.
void DropBox() {
  EraseBox();
  if (g_zoom.box.markerShown) ToggleMarker();
  CadViewport* viewport = ZoomViewport();
  if (WindowZoom() && viewport) {
    const LONG* s = g_zoom.box.savedWindow;
    viewport->windowX0 = s[0];
    viewport->windowY0 = s[1];
    viewport->windowX1 = s[2];
    viewport->windowY1 = s[3];
    CadSetPendingWindowEvent(s[0], s[1], s[2], s[3]);
  }
  g_zoom.box.phase = 0;
}

// The keys are sent as mouse messages back through OwnAcadWndProc while running is still TRUE.
// That is why each SendMessageA comes before CadEndInteractiveZoom, which unhooks the procedure.
LRESULT Character(HWND window, WPARAM key) {
  switch (key) {
    case VK_ESCAPE:
    case 3:  // Ctrl+C
      SendMessageA(window, WM_RBUTTONDBLCLK, 0, 0);
      CadEndInteractiveZoom();
      break;
    case VK_RETURN:
      // While a box is shown, Enter sends the drop message. Otherwise it sends the accept message,
      // and with no box placed Accept posts no event.
      SendMessageA(window, g_zoom.box.shown ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN, 0, 0);
      CadEndInteractiveZoom();
      break;
    default:
      break;
  }
  return 0;
}

LRESULT SetCursorMessage(HWND window, WPARAM wParam, LPARAM lParam) {
  // Only the client area gets the cross. The frame and borders keep their default cursors.
  if (LOWORD(lParam) != HTCLIENT) return DefWindowProcA(window, WM_SETCURSOR, wParam, lParam);
  // Uses the module's CROSS cursor when the resources and that cursor load, and the system cross
  // otherwise.
  HCURSOR cross = g_cadResources ? LoadCursorA(g_cadResources, "CROSS") : nullptr;
  SetCursor(cross ? cross : LoadCursorA(nullptr, IDC_CROSS));
  return 0;
}

void GreyMenus() {
  CadGreyHostMenuBar();
  const CadHostLinks* links = CadHostLinksInUse();
  g_zoom.spyGlassMenu = links->spyGlassMenu ? links->spyGlassMenu() : nullptr;
  if (g_zoom.spyGlassMenu) {
    g_zoom.spyGlassItemState = EnableMenuItem(g_zoom.spyGlassMenu, SPY_GLASS_ITEM_ZOOM_DYNAMIC, MF_BYCOMMAND | MF_GRAYED);
    g_zoom.spyGlassPopupState = EnableMenuItem(g_zoom.spyGlassMenu, 0, MF_BYPOSITION | MF_GRAYED);
  }
}

void RestoreMenus() {
  CadRestoreHostMenuBar();
  HMENU menu = g_zoom.spyGlassMenu;
  // IsMenu skips a menu destroyed during the session. A saved -1 means the item was missing, so
  // nothing is restored. Only the grey and disabled bits are reapplied.
  if (menu && IsMenu(menu)) {
    if (g_zoom.spyGlassItemState != static_cast<UINT>(-1))
      EnableMenuItem(menu, SPY_GLASS_ITEM_ZOOM_DYNAMIC, MF_BYCOMMAND | (g_zoom.spyGlassItemState & (MF_GRAYED | MF_DISABLED)));
    if (g_zoom.spyGlassPopupState != static_cast<UINT>(-1))
      EnableMenuItem(menu, 0, MF_BYPOSITION | (g_zoom.spyGlassPopupState & (MF_GRAYED | MF_DISABLED)));
  }
  g_zoom.spyGlassMenu = nullptr;
}

void StartZoom(CadViewport* viewport) {
  const CadHostLinks* links = CadHostLinksInUse();
  HWND drawWindow = CadHostDrawWindow();
  if (!drawWindow || !IsWindow(drawWindow)) return;
  // busy makes OwnAcadWndProc swallow WM_SYSCOMMAND until CadEndInteractiveZoom clears it.
  CadHostWindowFlags()->busy = TRUE;
  g_zoom.box = CadZoomBox{};
  CadZoomBox& b = g_zoom.box;
  b.viewport = viewport->number;
  b.savedWindow[0] = viewport->windowX0;
  b.savedWindow[1] = viewport->windowY0;
  b.savedWindow[2] = viewport->windowX1;
  b.savedWindow[3] = viewport->windowY1;
  if (WindowZoom()) {
    viewport->windowX0 = viewport->seenX0;
    viewport->windowY0 = viewport->seenY0;
    viewport->windowX1 = viewport->seenX1;
    viewport->windowY1 = viewport->seenY1;
  }
  HWND spyGlass = links->spyGlassWindow ? links->spyGlassWindow() : nullptr;
  if (spyGlass) SetWindowPos(spyGlass, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED);

  // The mouse area is the clip region's box. When there is no region, or GetRgnBox returns 0, it
  // is the viewport's device rectangle flipped with the device height.
  if (!viewport->clipRegion || GetRgnBox(viewport->clipRegion, &b.area) == 0) {
    BYTE* device = CadHostDevice();
    const LONG maxY = device ? static_cast<SHORT>(CadDeviceWord(device, CAD_DEV_HEIGHT)) - 1 : viewport->y1;
    b.area = {viewport->x0, maxY - viewport->y1, viewport->x1 + 1, maxY - viewport->y0 + 1};
  }
  // Right and bottom become inclusive, the last pixel inside the area.
  b.area.right -= 1;
  b.area.bottom -= 1;

  const LONG windowWidth = viewport->windowX1 - viewport->windowX0;
  const LONG windowHeight = viewport->windowY1 - viewport->windowY0;
  // The first box is half the window in each direction, rounded up to even. Example: width 1001
  // gives 500 and stays 500, and width 1003 gives 501 and becomes 502.
  b.halfWidth = EvenUp(windowWidth / 2);
  b.halfHeight = EvenUp(windowHeight / 2);
  g_zoom.startHalfWidth = b.halfWidth;
  g_zoom.startHalfHeight = b.halfHeight;
  const LONG areaWidth = b.area.right - b.area.left, areaHeight = b.area.bottom - b.area.top;
  // factor is taken along the area's shorter side. Example: window height 3000 over an area 150
  // pixels high gives 20 units per pixel. Integer division can give 0, so the result is raised to
  // at least 1.
  if (areaWidth < areaHeight)
    b.factor = areaWidth > 0 ? windowWidth / areaWidth : 1;
  else
    b.factor = areaHeight > 0 ? windowHeight / areaHeight : 1;
  if (b.factor < 1) b.factor = 1;
  b.replayWindow[0] = viewport->seenX0;
  b.replayWindow[1] = viewport->seenY0;
  b.replayWindow[2] = viewport->seenX1;
  b.replayWindow[3] = viewport->seenY1;
  b.firstClick = TRUE;

  GreyMenus();
  SetFocus(drawWindow);
  // All state is set before the procedure is swapped, so the first hooked message finds a complete
  // session.
  g_zoom.window = drawWindow;
  g_zoom.running = TRUE;
  g_zoom.previous = reinterpret_cast<WNDPROC>(
      SetWindowLongA(drawWindow, GWL_WNDPROC, static_cast<LONG>(reinterpret_cast<LONG_PTR>(OwnAcadWndProc))));
}

}  // namespace

extern "C" LRESULT CALLBACK OwnAcadWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A local copy, because handlers reached below can end the session and clear g_zoom.previous.
  // Messages that break out after that still reach the old procedure.
  WNDPROC previous = g_zoom.previous;
  if (!g_zoom.running || window != g_zoom.window) {
    return previous ? CallWindowProcA(previous, window, message, wParam, lParam)
                    : DefWindowProcA(window, message, wParam, lParam);
  }
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
      if (message == WM_LBUTTONDOWN)
        LeftButtonDown(lParam);
      else
        MouseMove(lParam);
      // The SpyGlass frame is replayed only once a box exists, and not while the host is
      // minimised.
      if (g_zoom.box.phase != 0 && !CadHostMinimised()) AnimatedFrame();
      return 0;
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      Accept();
      return 0;
    case WM_RBUTTONDBLCLK:
      DropBox();
      return 0;
    case WM_CHAR:
      return Character(window, wParam);
    case WM_KILLFOCUS: {
      const CadHostLinks* links = CadHostLinksInUse();
      HWND spyGlass = links->spyGlassWindow ? links->spyGlassWindow() : nullptr;
      // Focus moving to the SpyGlass keeps the session. Any other loss stops traversal and sends
      // Escape, which drops the box and ends the zoom.
      if (spyGlass && reinterpret_cast<HWND>(wParam) == spyGlass) break;
      if (links->stopTraversal) links->stopTraversal();
      SendMessageA(window, WM_CHAR, VK_ESCAPE, 0);
      break;
    }
    case WM_SIZE:
      // A new size leaves the mouse area behind: the box is dropped and the zoom ends.
      SendMessageA(window, WM_RBUTTONDBLCLK, 0, 0);
      CadEndInteractiveZoom();
      break;
    case WM_SETCURSOR:
      return SetCursorMessage(window, wParam, lParam);
    case WM_SYSCOMMAND:
      // Swallowed while busy, so system commands do not run during the session.
      if (CadHostWindowFlags()->busy) return 0;
      break;
    case WM_TIMER:
      // Other timers, and this one after the first click, go to the previous procedure.
      if (wParam == FIRST_CLICK_TIMER && g_zoom.box.firstClick) {
        if (WindowZoom()) PrepareViewport();
        g_zoom.box.firstClick = FALSE;
        return 0;
      }
      break;
    default:
      break;
  }
  return previous ? CallWindowProcA(previous, window, message, wParam, lParam)
                  : DefWindowProcA(window, message, wParam, lParam);
}

// A second call while running ends the session. It does not start when the host is minimised, or
// while the host link reports interactive. The viewport is the SpyGlass one, then the current one,
// then the first.
void CadToggleInteractiveZoom(void) {
  if (g_zoom.running) {
    CadEndInteractiveZoom();
    return;
  }
  if (CadRefuseWhileMinimised(CAD_MSG_MINIMISED_SPY_GLASS)) return;
  const CadHostLinks* links = CadHostLinksInUse();
  if (links->interactive && links->interactive()) return;
  CadViewport* viewport = links->spyGlassViewport ? links->spyGlassViewport() : nullptr;
  if (!viewport) viewport = CadCurrentViewport();
  if (!viewport) viewport = CadFirstViewport();
  if (!viewport) return;
  StartZoom(viewport);
}

BOOL CadInteractiveZoomRunning(void) { return g_zoom.running; }

// Points at the live state, so the caller sees every later change.
const CadZoomBox* CadInteractiveZoomBox(void) { return &g_zoom.box; }

void CadHideInteractiveZoomBox(void) { EraseBox(); }

// running is cleared first, so reentrant calls made from the cleanup, or from Character and Accept
// after their messages, return at once.
void CadEndInteractiveZoom(void) {
  if (!g_zoom.running) return;
  g_zoom.running = FALSE;
  EraseBox();
  if (g_zoom.box.markerShown) ToggleMarker();
  CadHostWindowFlags()->busy = FALSE;
  CadPostBufferSelect(0, 0);
  orvResetAll();
  RestoreMenus();
  const CadHostLinks* links = CadHostLinksInUse();
  HWND spyGlass = links->spyGlassWindow ? links->spyGlassWindow() : nullptr;
  if (spyGlass) {
    const RECT* kept = links->spyGlassRect ? links->spyGlassRect() : nullptr;
    // The SpyGlass gets the rectangle from the host link, or its current rectangle when there is
    // none. Topmost is then set from the onTop setting.
    RECT r = kept ? *kept : RECT{};
    if (!kept) GetWindowRect(spyGlass, &r);
    const BOOL onTop = g_cadSettings.onTop;
    SetWindowPos(spyGlass, onTop ? HWND_TOPMOST : HWND_NOTOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_FRAMECHANGED | (onTop ? 0 : SWP_SHOWWINDOW));
  }
  // The procedure is restored only if the window still exists and one was saved.
  if (g_zoom.window && g_zoom.previous && IsWindow(g_zoom.window))
    SetWindowLongA(g_zoom.window, GWL_WNDPROC, static_cast<LONG>(reinterpret_cast<LONG_PTR>(g_zoom.previous)));
  g_zoom.window = nullptr;
  g_zoom.previous = nullptr;
  g_zoom.box.phase = 0;
  if (links->repaintSpyGlass) links->repaintSpyGlass();
}
