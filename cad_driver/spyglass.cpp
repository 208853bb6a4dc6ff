// The SpyGlass window: class, window procedure, mapping, painting from the viewport's display list, the
// frame, the menu commands and the zoom-dynamic mode.
#include "spyglass.h"

#include <windows.h>

#include <hwpl32.h>

#include <cstring>

#include "cad_resource_ids.h"
#include "dialogs.h"
#include "display_list.h"
#include "hardware_path.h"
#include "list_packets.h"
#include "message_text.h"
#include "settings.h"

namespace {

// The name a host request must carry for CadSpyGlassNamedCommand to open the window; it is
// compared byte for byte, without a terminating NUL.
const char kNamedCommand[] = "SWIFTVUE";
// Opened with WinHelp from the Help menu item.
const char kHelpFile[] = "DSORVANE.HLP";
// A window of exactly this size is minimised.
const LONG kIconicSize = 36;
// Set before the XOR lines and reset to 0 after them.
const UINT kFrameLinePattern = 1;

// The single g_spy instance holds all window state. Range is the virtual-coordinate window the
// SpyGlass shows, frame is the host's window drawn over it, and area is the client-pixel rectangle
// the drawing fills.
struct SpyGlass {
  CadDriverContext* context = nullptr;
  CadSpyGlassHost host = {};
  HWND window = nullptr;
  HMENU menu = nullptr;
  CadSurface surface = {};
  // 0 means no viewport is shown.
  WORD viewport = 0;
  WORD viewFlag = 0;  // the shown viewport's flag when last followed
  // Ordered x0, y0, x1, y1, like every four-value range here.
  LONG range[4] = {};
  LONG saved[4] = {};
  LONG frame[4] = {};
  // The zoom box's starting half-width and half-height. ComputeFrame and SetWindowToRange set
  // them, and both keep them at least 1.
  LONG frameHalf[2] = {};
  BOOL frameShown = FALSE;
  RECT area = {};
  // 1 while PaintDrawing runs, so CadSpyGlassRedrawFrame skips then; 3 after the shown viewport
  // was deleted, so WM_SETFOCUS repaints; 0 otherwise.
  int paintState = 0;
  // Cleared by every completed paint; WM_SETFOCUS repaints while it is set.
  BOOL listsChanged = FALSE;
  // Zoom dynamic.
  BOOL zoomActive = FALSE;
  // 0: no box placed; 1: the box follows the mouse; 2: the box is sized by the mouse's horizontal
  // movement.
  int phase = 0;
  LONG centre[2] = {};
  LONG half[2] = {};
  // Virtual units per SpyGlass pixel, from ComputeMapping; it turns pixel movement into box size.
  LONG zoomFactor = 1;
  // The pixel x and half-width at the moment sizing began, so size changes are measured from that
  // click.
  LONG rememberedX = 0, rememberedHalf = 0;
  // Whether the XOR box is now drawn; drawing it a second time removes it, so this must match the
  // screen.
  BOOL boxShown = FALSE;
};

SpyGlass g_spy;

// Null until CadBindSpyGlass supplies a context, so every helper below then returns null or a
// default.
BYTE* Device() { return g_spy.context ? g_spy.context->device : nullptr; }
HWND DrawingWindow() { return Device() ? CadDeviceWindow(Device(), CAD_DEV_DRAW_WINDOW) : nullptr; }
HWND MainWindow() { return Device() ? CadDeviceWindow(Device(), CAD_DEV_MAIN_WINDOW) : nullptr; }
HBRUSH BackgroundBrush() {
  HGDIOBJ brush = Device() ? CadDeviceObject(Device(), CAD_DEV_BACKGROUND_BRUSH) : nullptr;
  // The black stock brush stands in when the device gives none.
  return brush ? static_cast<HBRUSH>(brush) : static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
}
HPALETTE DevicePalette() {
  return Device() ? static_cast<HPALETTE>(CadDeviceObject(Device(), CAD_DEV_PALETTE)) : nullptr;
}
BOOL HostMinimised() { return CadState()->hostMinimised; }
BOOL InteractiveZoomRunning() {
  return g_spy.host.interactiveZoomRunning ? g_spy.host.interactiveZoomRunning() : FALSE;
}
BOOL InteractiveFlag() { return g_spy.host.interactiveFlag ? g_spy.host.interactiveFlag() : FALSE; }
// The viewport is looked up by number each time, so a deleted viewport yields null.
CadViewport* ShownViewport() { return g_spy.viewport ? CadFindViewport(g_spy.viewport) : nullptr; }

// A span that is never 0: a degenerate range or area counts as one unit wide.
LONG Span(LONG from, LONG to) {
  // Example: Span(10, 10) and Span(5, 2) are both 1, so divisions by a span never divide by 0.
  LONG span = to - from;
  return span > 0 ? span : 1;
}

void CopyRect4(LONG* to, const LONG* from) { std::memcpy(to, from, 4 * sizeof(LONG)); }

void SetRange(LONG* to, LONG x0, LONG y0, LONG x1, LONG y1) {
  to[0] = x0;
  to[1] = y0;
  to[2] = x1;
  to[3] = y1;
}

void SeenRangeOf(const CadViewport* viewport, LONG* out) {
  SetRange(out, viewport->seenX0, viewport->seenY0, viewport->seenX1, viewport->seenY1);
}

void RealisePalette(HDC dc) {
  HPALETTE palette = DevicePalette();
  if (!palette) return;
  SelectPalette(dc, palette, FALSE);
  RealizePalette(dc);
}

// Focus to the host's drawing window and back, so the host notices its window changed.
void BounceFocus() {
  if (HWND drawing = DrawingWindow()) SetFocus(drawing);
  if (g_spy.window) SetFocus(g_spy.window);
}

void Warn(UINT text) {
  MessageBoxA(DrawingWindow(), LoadCadText(text).text, LoadCadText(IDS_CAD_DRIVER_CAPTION).text,
              MB_OK | MB_ICONEXCLAMATION);
}

void EnableHostMenuBar(BOOL enable) {
  HMENU bar = MainWindow() ? GetMenu(MainWindow()) : nullptr;
  if (!bar) return;
  // By position until there is no item left (-1).
  const UINT how = MF_BYPOSITION | (enable ? MF_ENABLED : MF_GRAYED);
  // Each top-level item is changed by position until EnableMenuItem returns -1 for a position past
  // the last.
  for (UINT i = 0; static_cast<int>(EnableMenuItem(bar, i, how)) != -1; ++i) {
  }
  DrawMenuBar(MainWindow());
}

void EnableSpyItems(UINT item, BOOL enable) {
  if (!g_spy.menu) return;
  const UINT how = enable ? MF_ENABLED : MF_GRAYED;
  EnableMenuItem(g_spy.menu, item, MF_BYCOMMAND | how);
  EnableMenuItem(g_spy.menu, 0, MF_BYPOSITION | how);  // the first popup
  if (g_spy.window) DrawMenuBar(g_spy.window);
}

// ---- Mapping and frame

void ComputeMapping() {
  RECT client = {0, 0, 0, 0};
  if (g_spy.window) GetClientRect(g_spy.window, &client);
  CadViewport* viewport = ShownViewport();
  // Without a viewport the aspect is 0, and CadSpyGlassDrawingArea then fills the whole client
  // area.
  g_spy.area = CadSpyGlassDrawingArea(client.right, client.bottom, viewport ? viewport->aspect : 0.0);
  // Virtual units per SpyGlass pixel; never 0, so the zoom box always has a size.
  LONG factor = Span(g_spy.range[0], g_spy.range[2]) / Span(g_spy.area.left, g_spy.area.right);
  g_spy.zoomFactor = factor > 0 ? factor : 1;
  // Marks the SpyGlass clip store stale, since the area may have moved.
  CadState()->stores[CAD_CAPTURE_SPYGLASS].stale = TRUE;
}

void ApplyMapping(HDC dc) {
  SetMapMode(dc, MM_ANISOTROPIC);
  // A square logical window starting at -1, mapped onto the area with its origin at the area's
  // bottom-left and a negative y extent, so y grows upward.
  SetWindowOrgEx(dc, -1, -1, nullptr);
  SetWindowExtEx(dc, CAD_SPYGLASS_LOGICAL_EXTENT, CAD_SPYGLASS_LOGICAL_EXTENT, nullptr);
  SetViewportOrgEx(dc, g_spy.area.left, g_spy.area.bottom, nullptr);
  SetViewportExtEx(dc, g_spy.area.right - g_spy.area.left + 1, -(g_spy.area.bottom - g_spy.area.top + 1), nullptr);
}

void RestoreTextMapping(HDC dc) {
  SetMapMode(dc, MM_TEXT);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetViewportOrgEx(dc, 0, 0, nullptr);
}

// The host zoomed in: its window is narrower and lower than the viewport's whole extents.
BOOL FrameFits(const CadViewport* viewport) {
  return viewport->windowX1 - viewport->windowX0 < viewport->extentX &&
         viewport->windowY1 - viewport->windowY0 < viewport->extentY;
}

void ComputeFrame() {
  CadViewport* viewport = ShownViewport();
  if (!viewport) return;
  SetRange(g_spy.frame, viewport->windowX0, viewport->windowY0, viewport->windowX1, viewport->windowY1);
  const LONG width = viewport->windowX1 - viewport->windowX0;
  const LONG height = viewport->windowY1 - viewport->windowY0;
  // Example: a host window 1200 units wide gives a half-width of 600 when zoomed in, and 200
  // otherwise.
  const LONG divisor = FrameFits(viewport) ? 2 : 6;
  g_spy.frameHalf[0] = width / divisor > 0 ? width / divisor : 1;
  g_spy.frameHalf[1] = height / divisor > 0 ? height / divisor : 1;
}

// Lines on the SpyGlass surface in the XOR colour with line pattern 1 (so drawing them again erases them).
void PostXorLines(const PACKET_POINT* points, DWORD count, DWORD mask) {
  WORD words[PACKET_MAX_WORDS + COLOUR_PACKET_WORDS];
  // Without a current context nothing is drawn and the line pattern is left as it was.
  const DWORD context = CadCurrentContext();
  if (!context) return;
  CadPostLinePattern(kFrameLinePattern);
  UINT n = CadBuildColourPacket(words, context, -1);
  CadPostImmediate(words, n);
  n = BuildPolylinePacket(words, context, points, count, mask, CadHwWideCoordinates());
  CadPostImmediate(words, n);
  // Back to pattern 0, so later drawing is not patterned.
  CadPostLinePattern(0);
}

// The SpyGlass surface made current with its clip and the range as its window.
BOOL SelectSpyGlassSurface() {
  if (!g_spy.surface.ready || !g_spy.window) return FALSE;
  CadBatchFlush();  // what is batched for the viewports goes out first, while their surfaces are current
  CadCaptureSpyGlass(g_spy.window, &g_spy.area, &g_spy.surface);
  CadMakeSurfaceCurrent(&g_spy.surface);
  const CadClipStore* store = &CadState()->stores[CAD_CAPTURE_SPYGLASS];
  CadPostBufferSelect(0, 0);
  CadPostClipRect(store->screenTopLeft.x, store->screenTopLeft.y, store->screenBottomRight.x,
                  store->screenBottomRight.y);
  // The range becomes the surface's window, so virtual coordinates land inside the area.
  CadPostWindow(g_spy.range[0], g_spy.range[1], g_spy.range[2], g_spy.range[3]);
  return TRUE;
}

// Every drawing on the SpyGlass surface ends here, handing the hardware back to the host's current
// viewport, or to no surface when there is none.
void RestoreViewportSurface() {
  CadViewport* current = CadCurrentViewport();
  CadMakeSurfaceCurrent(current ? &current->surface : nullptr);
}

// The frame rectangle and four lines from the range's edges to the middles of its edges.
void XorFrame() {
  const LONG* f = g_spy.frame;
  const LONG* r = g_spy.range;
  // Example: a frame from x 100 to x 300 gives midX 200.
  const LONG midX = f[0] + (f[2] - f[0]) / 2;
  const LONG midY = f[1] + (f[3] - f[1]) / 2;
  const PACKET_POINT box[5] = {{f[0], f[1]}, {f[2], f[1]}, {f[2], f[3]}, {f[0], f[3]}, {f[0], f[1]}};
  PostXorLines(box, 5, 0x1E);
  // Each pair of points is one spoke from the range's edge to the middle of the matching frame
  // edge: left, top, right, bottom. The mask skips the segments that join one spoke to the next.
  const PACKET_POINT spokes[8] = {{r[0], midY}, {f[0], midY}, {midX, r[3]}, {midX, f[3]},
                                  {r[2], midY}, {f[2], midY}, {midX, r[1]}, {midX, f[1]}};
  PostXorLines(spokes, 8, 0xAA);  // segments 1, 3, 5 and 7
}

void ToggleFrame() {
  if (!SelectSpyGlassSurface()) return;
  XorFrame();
  // Flipped only when the surface could be selected, so the flag follows what is actually on
  // screen.
  g_spy.frameShown = !g_spy.frameShown;
  RestoreViewportSurface();
}

// ---- Zoom box (zoom dynamic)

void BoxOf(LONG* box) {
  SetRange(box, g_spy.centre[0] - g_spy.half[0], g_spy.centre[1] - g_spy.half[1], g_spy.centre[0] + g_spy.half[0],
           g_spy.centre[1] + g_spy.half[1]);
}

void ToggleBox() {
  if (!SelectSpyGlassSurface()) return;
  LONG b[4];
  BoxOf(b);
  const PACKET_POINT box[5] = {{b[0], b[1]}, {b[2], b[1]}, {b[2], b[3]}, {b[0], b[3]}, {b[0], b[1]}};
  PostXorLines(box, 5, 0x1E);
  g_spy.boxShown = !g_spy.boxShown;
  RestoreViewportSurface();
}

void EraseBox() {
  // Only when shown: drawing a hidden box would make it appear.
  if (g_spy.boxShown) ToggleBox();
}

// A SpyGlass client point in virtual coordinates through the mapping.
POINT MouseToVirtual(LONG px, LONG py) {
  const RECT& a = g_spy.area;
  const LONG* r = g_spy.range;
  POINT p;
  // MulDiv rounds. Example: area 0..499, range 0..10000 and px 250 give x 5010.
  p.x = r[0] + MulDiv(px - a.left, r[2] - r[0], Span(a.left, a.right));
  // Measured from the area's bottom, because client y grows downward while virtual y grows upward.
  p.y = r[1] + MulDiv(a.bottom - py, r[3] - r[1], Span(a.top, a.bottom));
  return p;
}

void EndZoomDynamic() {
  // When no zoom is active this returns at once, so callers may call it unconditionally.
  if (!g_spy.zoomActive) return;
  EraseBox();
  g_spy.phase = 0;
  orvResetAll();
  EnableHostMenuBar(TRUE);
  EnableSpyItems(IDM_SPY_SPY_GLASS, TRUE);
  g_spy.zoomActive = FALSE;
  BounceFocus();
}

// Accept: the box clipped to 0 and to the viewport's extents becomes the host's zoom window.
void AcceptZoomBox() {
  // With no box placed yet, accepting just ends the mode and sends no window to the host.
  if (!g_spy.boxShown && g_spy.phase == 0) {
    EndZoomDynamic();
    return;
  }
  EraseBox();
  LONG b[4];
  BoxOf(b);
  CadViewport* viewport = ShownViewport();
  // Without a viewport the limits are the box's own far corners, so only negative values get
  // clipped.
  const LONG limitX = viewport ? viewport->extentX : b[2];
  const LONG limitY = viewport ? viewport->extentY : b[3];
  for (int i = 0; i < 4; ++i) {
    if (b[i] < 0) b[i] = 0;
    // Even indices are x and odd ones y. Example: extentX 1000 turns a box from x -50 to x 1200
    // into 0 to 1000.
    const LONG limit = i % 2 == 0 ? limitX : limitY;
    if (b[i] > limit) b[i] = limit;
  }
  if (g_spy.host.setPendingWindowEvent) g_spy.host.setPendingWindowEvent(b[0], b[1], b[2], b[3]);
  EndZoomDynamic();
}

void ZoomLeftClick(LONG px, LONG py) {
  // The first click centres a box with the frame's proportions on the click. The second starts
  // sizing from that point, and a third returns to moving.
  if (g_spy.phase == 0) {
    const POINT p = MouseToVirtual(px, py);
    g_spy.centre[0] = p.x;
    g_spy.centre[1] = p.y;
    g_spy.half[0] = g_spy.frameHalf[0];
    g_spy.half[1] = g_spy.frameHalf[1];
    ToggleBox();
    g_spy.phase = 1;
  } else if (g_spy.phase == 1) {
    g_spy.rememberedX = px;  // sizing follows the mouse in pixels: the factor turns them into virtual units
    g_spy.rememberedHalf = g_spy.half[0];
    g_spy.phase = 2;
  } else {
    g_spy.phase = 1;
  }
}

void ZoomMouseMove(LONG px, LONG py) {
  if (g_spy.phase == 0) return;
  EraseBox();
  const POINT p = MouseToVirtual(px, py);
  if (g_spy.phase == 1) {
    g_spy.centre[0] = p.x;
    g_spy.centre[1] = p.y;
  } else {
    const LONG width = Span(g_spy.range[0], g_spy.range[2]);
    // Example: zoomFactor 20, mouse 10 pixels right of the sizing click and rememberedHalf 600
    // give 600 + 10 × 20 × 2 = 1000. Moving left shrinks the box.
    LONG half = (px - g_spy.rememberedX) * g_spy.zoomFactor * 2 + g_spy.rememberedHalf;
    // The half-width is kept between zoomFactor + 1 and the range's width.
    if (half < g_spy.zoomFactor + 1) half = g_spy.zoomFactor + 1;
    if (half > width) half = width;
    // The box keeps the frame's proportions.
    const LONG frameWidth = g_spy.frameHalf[0] > 0 ? g_spy.frameHalf[0] : 1;
    // Example: frameHalf 600 by 400 and half 1000 give 667 after MulDiv rounds.
    g_spy.half[1] = MulDiv(half, g_spy.frameHalf[1], frameWidth);
    if (g_spy.half[1] < 1) g_spy.half[1] = 1;
    g_spy.half[0] = half;
  }
  ToggleBox();
}

void StartZoomDynamic() {
  CadViewport* viewport = ShownViewport();
  if (!viewport) return;
  // Repaints first when the shown viewport is not the host's current one.
  if (viewport->number != CadCurrentViewport()->number) CadRepaintSpyGlass();
  // While zooming, the host's menu bar and the SpyGlass's own zoom item are greyed, so no other
  // command can start.
  EnableHostMenuBar(FALSE);
  EnableSpyItems(IDM_SPY_SPY_GLASS, FALSE);
  g_spy.zoomActive = TRUE;
  g_spy.phase = 0;
  g_spy.boxShown = FALSE;
}

BOOL ZoomKey(WPARAM key) {
  if (!g_spy.zoomActive) return FALSE;
  if (key == VK_ESCAPE || key == 3) {  // Esc, Ctrl+C
    if (g_spy.boxShown) EraseBox();
    EndZoomDynamic();
    return TRUE;
  }
  if (key == VK_RETURN) {
    // With a box on screen Enter accepts it. Otherwise Enter acts as a left click at the cursor,
    // so the keyboard can step through the phases.
    if (g_spy.boxShown) {
      AcceptZoomBox();
    } else {
      POINT cursor;
      GetCursorPos(&cursor);
      ScreenToClient(g_spy.window, &cursor);
      ZoomLeftClick(cursor.x, cursor.y);
    }
    return TRUE;
  }
  return FALSE;
}

// ---- Painting

void DrawGreenBorder(HDC dc) {
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  // One pixel outside the area on every side; Rectangle leaves out its right and bottom edges,
  // hence +2.
  Rectangle(dc, g_spy.area.left - 1, g_spy.area.top - 1, g_spy.area.right + 2, g_spy.area.bottom + 2);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

void DrawRedCross(HDC dc) {
  RECT client;
  GetClientRect(g_spy.window, &client);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(dc, pen);
  // Corner-to-corner lines over the whole client area mark a viewport that has nothing to show.
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, client.right, client.bottom);
  MoveToEx(dc, client.right - 1, 0, nullptr);
  LineTo(dc, -1, client.bottom);
  SelectObject(dc, old);
  DeleteObject(pen);
}

void GreyItemsByViewFlag(const CadViewport* viewport) {
  if (!g_spy.menu) return;
  // The items are greyed when there is no viewport or its view flag is 0.
  const UINT how = MF_BYCOMMAND | (viewport && viewport->viewFlag ? MF_ENABLED : MF_GRAYED);
  const UINT items[] = {IDM_SPY_SET_WINDOW, IDM_SPY_ZOOM_DOWN, IDM_SPY_ZOOM_ALL, IDM_SPY_SPY_GLASS, IDM_SPY_ZOOM_DYN};
  for (UINT item : items) EnableMenuItem(g_spy.menu, item, how);
  DrawMenuBar(g_spy.window);
}

void PaintDrawing(CadViewport* viewport) {
  // Marks a paint in progress, so a frame redraw cannot XOR over a half-drawn picture.
  g_spy.paintState = 1;
  HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  if (SelectSpyGlassSurface()) {
    CadPostClear(0);
    // DL_BOX takes x0, x1, y0, y1, so the range's values are reordered here.
    DL_BOX window = {g_spy.range[0], g_spy.range[2], g_spy.range[1], g_spy.range[3]};
    if (StartTraversal(&viewport->list, &window)) {
      // Steps until StepTraversal returns nonzero.
      while (!StepTraversal(&viewport->list)) {
      }
      EndTraversal(&viewport->list);
    }
    // The traversal's batched output goes out before the XOR frame, so the frame is drawn on top
    // of the drawing.
    CadBatchFlush();
    // Reset before the optional frame, so the flag matches whether it was drawn.
    g_spy.frameShown = FALSE;
    if (FrameFits(viewport)) {
      CadMakeSurfaceCurrent(&g_spy.surface);
      XorFrame();
      g_spy.frameShown = TRUE;
    }
    RestoreViewportSurface();
  }
  g_spy.paintState = 0;
  g_spy.listsChanged = FALSE;
  // Falls back to the arrow when there was no previous cursor.
  SetCursor(previous ? previous : LoadCursorA(nullptr, IDC_ARROW));
}

void Paint(HWND window) {
  RECT frame;
  GetWindowRect(window, &frame);
  // A minimised window is validated and left unpainted.
  if (frame.right - frame.left == kIconicSize && frame.bottom - frame.top == kIconicSize) {
    ValidateRect(window, nullptr);
    return;
  }
  CadViewport* viewport = ShownViewport();
  // The menu state, the mapping and the frame are brought up to date with the current client size
  // and viewport before drawing.
  GreyItemsByViewFlag(viewport);
  ComputeMapping();
  ComputeFrame();
  CadPostLinePattern(0);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  ApplyMapping(dc);
  RestoreTextMapping(dc);
  DrawGreenBorder(dc);
  if (viewport && viewport->viewFlag)
    PaintDrawing(viewport);
  else
    DrawRedCross(dc);
  RestoreTextMapping(dc);
  orvResetAll();
  EndPaint(window, &ps);
}

// ---- Menu

BOOL RefuseWhileMinimised(UINT text) {
  if (!HostMinimised()) return FALSE;
  Warn(text);
  return TRUE;
}

void SetWindowToRange() {
  CadViewport* viewport = ShownViewport();
  if (!viewport) return;
  // The viewport's window and its seen range both become the SpyGlass range, so the host is shown
  // what the SpyGlass shows.
  viewport->windowX0 = viewport->seenX0 = g_spy.range[0];
  viewport->windowY0 = viewport->seenY0 = g_spy.range[1];
  viewport->windowX1 = viewport->seenX1 = g_spy.range[2];
  viewport->windowY1 = viewport->seenY1 = g_spy.range[3];
  // The frame and the zoom box: the range inset by a tenth of its size on each side.
  const LONG insetX = (g_spy.range[2] - g_spy.range[0]) / 10;
  const LONG insetY = (g_spy.range[3] - g_spy.range[1]) / 10;
  SetRange(g_spy.frame, g_spy.range[0] + insetX, g_spy.range[1] + insetY, g_spy.range[2] - insetX,
           g_spy.range[3] - insetY);
  g_spy.frameHalf[0] = (g_spy.frame[2] - g_spy.frame[0]) / 2 > 0 ? (g_spy.frame[2] - g_spy.frame[0]) / 2 : 1;
  g_spy.frameHalf[1] = (g_spy.frame[3] - g_spy.frame[1]) / 2 > 0 ? (g_spy.frame[3] - g_spy.frame[1]) / 2 : 1;
  CadRepaintSpyGlass();
  BounceFocus();
}

void ToggleZoom(BOOL interactive) {
  // Nothing happens while the host's interactive flag is set or no viewport exists.
  if (InteractiveFlag() || CadViewportCount() == 0) return;
  // Interactive mode toggles the host's own zoom through its callbacks; the other mode toggles
  // zoom dynamic in this window.
  if (interactive) {
    if (InteractiveZoomRunning()) {
      if (g_spy.host.endInteractiveZoom) g_spy.host.endInteractiveZoom();
    } else if (g_spy.host.startInteractiveZoom) {
      g_spy.host.startInteractiveZoom();
    }
    return;
  }
  if (g_spy.zoomActive)
    EndZoomDynamic();
  else
    StartZoomDynamic();
}

void Command(UINT id) {
  switch (id) {
    case IDM_SPY_SET_WINDOW:
      // Unlike the other host commands, Set Window is ignored without a warning while the host is
      // minimised.
      if (!HostMinimised()) SetWindowToRange();
      break;
    case IDM_SPY_ZOOM_DOWN:
      // The SpyGlass range is sent as the host's next zoom window.
      if (!RefuseWhileMinimised(IDS_CAD_MINIMIZED_ZOOM_DOWN) && g_spy.host.setPendingWindowEvent)
        g_spy.host.setPendingWindowEvent(g_spy.range[0], g_spy.range[1], g_spy.range[2], g_spy.range[3]);
      break;
    case IDM_SPY_ZOOM_ALL:
      if (!RefuseWhileMinimised(IDS_CAD_MINIMIZED_ZOOM_ALL) && g_spy.host.setPendingCommand)
        g_spy.host.setPendingCommand(CAD_COMMAND_ZOOM_ALL);
      break;
    case IDM_SPY_FLUSH:
      if (RefuseWhileMinimised(IDS_CAD_MINIMIZED_FLUSH)) break;
      // Display lists are invalidated before the host is asked to flush.
      if (g_spy.host.invalidateDisplayLists) g_spy.host.invalidateDisplayLists();
      if (g_spy.host.setPendingCommand) g_spy.host.setPendingCommand(CAD_COMMAND_FLUSH);
      break;
    case IDM_SPY_OPTIONS:
      ShowOptionsDialog(g_spy.window);
      break;
    case IDM_SPY_ABOUT:
      ShowAboutDialog(g_spy.window);
      break;
    case IDM_SPY_HELP:
      WinHelpA(DrawingWindow(), kHelpFile, HELP_CONTENTS, 0);
      break;
    case IDM_SPY_SPY_GLASS:
      if (!RefuseWhileMinimised(IDS_CAD_MINIMIZED_SPY_GLASS)) ToggleZoom(TRUE);
      break;
    case IDM_SPY_ZOOM_DYN:
      if (!RefuseWhileMinimised(IDS_CAD_MINIMIZED_ZOOM_DYN)) ToggleZoom(FALSE);
      break;
    default:
      break;
  }
}

// ---- Window lifecycle

void EndAnyZoom() {
  EndZoomDynamic();
  if (InteractiveZoomRunning() && g_spy.host.endInteractiveZoom) g_spy.host.endInteractiveZoom();
}

void OnCreate(HWND window) {
  g_spy.window = window;
  HDC dc = GetDC(window);
  // The palette is realised once at creation, and CS_OWNDC keeps this DC for the window.
  RealisePalette(dc);
  ReleaseDC(window, dc);
  CadViewport* viewport = CadCurrentViewport();
  // Shows the host's current viewport, or else the first one; with neither, the viewport stays 0
  // and the range unset.
  if (!viewport) viewport = CadFirstViewport();
  g_spy.viewport = viewport ? viewport->number : 0;
  g_spy.viewFlag = viewport ? viewport->viewFlag : 0;
  if (viewport) {
    SeenRangeOf(viewport, g_spy.range);
    CopyRect4(g_spy.saved, g_spy.range);
  }
  ComputeMapping();
  ComputeFrame();
}

void OnDestroy(HWND window) {
  EndAnyZoom();
  RECT rect;
  // The final rectangle is stored in the settings, so the next open and the next save use it.
  if (GetWindowRect(window, &rect)) g_cadSettings.spyGlass = rect;
  // Ends any display-list traversal still open on the shown viewport.
  if (CadViewport* viewport = ShownViewport()) EndTraversal(&viewport->list);
  // Buffer 0 is selected on the SpyGlass surface before the host's surface is made current again.
  if (g_spy.surface.ready) {
    CadMakeSurfaceCurrent(&g_spy.surface);
    CadPostBufferSelect(0, 0);
    RestoreViewportSurface();
  }
  g_spy.window = nullptr;
  g_spy.menu = nullptr;
  g_spy.frameShown = FALSE;
  g_spy.boxShown = FALSE;
}

void EraseBackground(HWND window, HDC dc) {
  orvResetAll();
  RealisePalette(dc);
  RECT client;
  GetClientRect(window, &client);
  HGDIOBJ oldBrush = SelectObject(dc, BackgroundBrush());
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  // The polygon reaches one pixel past the client on each side, and the null pen leaves no
  // outline, so the brush covers the whole client area.
  const POINT corners[4] = {
      {-1, -1}, {client.right + 1, -1}, {client.right + 1, client.bottom + 1}, {-1, client.bottom + 1}};
  Polygon(dc, corners, 4);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

BOOL RegisterSpyGlassClass(HINSTANCE instance) {
  WNDCLASSA wc = {};
  if (GetClassInfoA(instance, CAD_SPYGLASS_CLASS, &wc)) return TRUE;  // once per load
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
  wc.lpfnWndProc = SpyGlassWndProc;
  wc.hInstance = instance;
  // The resource cursor is used when there is one, else the system cross; the icon may stay null.
  wc.hCursor = g_cadResources ? LoadCursorA(g_cadResources, "CROSS") : nullptr;
  if (!wc.hCursor) wc.hCursor = LoadCursorA(nullptr, IDC_CROSS);
  wc.hIcon = g_cadResources ? LoadIconA(g_cadResources, "SPY3D") : nullptr;
  // The brush is fixed when the class is registered; without a device it is the black stock brush.
  wc.hbrBackground = BackgroundBrush();
  wc.lpszClassName = CAD_SPYGLASS_CLASS;
  return RegisterClassA(&wc) != 0;
}

BOOL SyscommandPasses(WPARAM command) {
  // The low four bits of a system command are masked off before comparing.
  const UINT code = static_cast<UINT>(command & 0xFFF0);
  // While the host's interactive zoom runs, only menu and hotkey commands pass; the rest are
  // swallowed.
  if (InteractiveZoomRunning() && code != SC_MOUSEMENU && code != SC_KEYMENU && code != SC_HOTKEY) return FALSE;
  if (code == SC_MINIMIZE || code == SC_MAXIMIZE) EndAnyZoom();
  // Closing clears enabled, so the saved settings do not open the SpyGlass at the next start.
  if (code == SC_CLOSE) g_cadSettings.enabled = FALSE;
  return TRUE;
}

}  // namespace

// ---- Procedures offered to the rest of the driver

void CadSetSpyGlassHost(const CadSpyGlassHost* host) { g_spy.host = host ? *host : CadSpyGlassHost{}; }

void CadBindSpyGlass(CadDriverContext* context) { g_spy.context = context; }

HWND CadSpyGlassWindow(void) { return g_spy.window; }
WORD CadSpyGlassViewport(void) { return g_spy.viewport; }
const CadSurface* CadSpyGlassSurface(void) { return &g_spy.surface; }

// The largest rectangle of the given aspect, centred in the client, with inclusive right and
// bottom. Example: a 400 by 300 client with aspect 2 gives 0, 50, 399, 249; with aspect 1 it gives
// 50, 0, 349, 299.
RECT CadSpyGlassDrawingArea(LONG clientWidth, LONG clientHeight, double aspect) {
  const LONG cw = clientWidth > 1 ? clientWidth : 1;
  const LONG ch = clientHeight > 1 ? clientHeight : 1;
  // The test also catches NaN, so any aspect that is not positive falls back to the client's own.
  if (!(aspect > 0.0)) aspect = static_cast<double>(cw) / ch;
  LONG width = cw;
  LONG height = static_cast<LONG>(width / aspect);
  if (height > ch || height < 1) {
    height = ch;
    width = static_cast<LONG>(height * aspect);
    if (width > cw) width = cw;
    if (width < 1) width = 1;
  }
  if (height < 1) height = 1;
  RECT area;
  area.left = (cw - width) / 2;
  area.top = (ch - height) / 2;
  area.right = area.left + width - 1;
  area.bottom = area.top + height - 1;
  return area;
}

void CadRepaintSpyGlass(void) {
  if (!g_spy.window) return;
  // The erase and the paint happen now, not at the next message loop.
  InvalidateRect(g_spy.window, nullptr, TRUE);
  UpdateWindow(g_spy.window);
}

BOOL CadOpenSpyGlass(void) {
  const CadHwDescription* hw = CadHwGetDescription();
  if (hw && hw->smoothWarning) {
    // The flag is cleared before the box appears, so the warning is shown only once.
    const_cast<CadHwDescription*>(hw)->smoothWarning = FALSE;
    MessageBoxA(DrawingWindow(), LoadCadText(IDS_CAD_NO_SMOOTH).text, LoadCadText(IDS_CAD_WARNING_CAPTION).text, MB_OK);
  }
  g_cadSettings.enabled = TRUE;
  const RECT& r = g_cadSettings.spyGlass;
  // An open window is only moved and shown again, and only when it is not topmost. With no window,
  // an interactive zoom in progress makes the open fail.
  if (g_spy.window || InteractiveZoomRunning()) {
    if (g_spy.window && !g_cadSettings.onTop)
      SetWindowPos(g_spy.window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
    return g_spy.window != nullptr;
  }
  // No window is made until CadBindSpyGlass has supplied a context.
  if (!g_spy.context) return FALSE;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  if (!RegisterSpyGlassClass(instance)) return FALSE;
  HMENU menu = g_cadResources ? LoadMenuA(g_cadResources, CAD_SPYGLASS_MENU) : nullptr;
  g_spy.menu = menu;
  HWND window = CreateWindowExA(g_cadSettings.onTop ? WS_EX_TOPMOST : 0, CAD_SPYGLASS_CLASS,
                                LoadCadText(IDS_CAD_PRODUCT).text, WS_OVERLAPPEDWINDOW, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, nullptr, menu, instance, nullptr);
  if (!window) {
    // The menu is not attached to any window if creation fails, so it is destroyed here.
    if (menu) DestroyMenu(menu);
    g_spy.menu = nullptr;
    return FALSE;
  }
  CadSurfaceRelease(&g_spy.surface);  // closed by its close box, it kept the surface: make it anew
  g_spy.surface = CadSurface{};
  // Only ready hardware gives a surface. Without one, surface.ready stays false and
  // SelectSpyGlassSurface refuses every draw. The area comes from the ComputeMapping run during
  // WM_CREATE.
  if (CadHwReady() && CadSurfaceCreate(&g_spy.surface)) {
    CadSurfaceInitialise(&g_spy.surface, g_spy.area.left, g_spy.area.top, g_spy.area.right, g_spy.area.bottom);
    CadMakeSurfaceCurrent(&g_spy.surface);
    CadPostBufferSelect(0, 0);
    RestoreViewportSurface();
  }
  CadState()->stores[CAD_CAPTURE_SPYGLASS].stale = TRUE;
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  return TRUE;
}

void CadCloseSpyGlass(void) {
  // The host's interactive zoom ends before the window goes.
  if (InteractiveZoomRunning() && g_spy.host.endInteractiveZoom) g_spy.host.endInteractiveZoom();
  if (g_spy.window) DestroyWindow(g_spy.window);
  g_spy.window = nullptr;
  if (g_spy.surface.ready) {
    CadMakeSurfaceCurrent(&g_spy.surface);
    CadPostBufferSelect(0, 0);
  }
  CadSurfaceRelease(&g_spy.surface);
  g_spy.surface = CadSurface{};
  RestoreViewportSurface();
  // The host's menu bar is re-enabled in case a zoom had greyed it.
  EnableHostMenuBar(TRUE);
}

BOOL CadSpyGlassNamedCommand(BYTE* request, UINT bytes) {
  const UINT length = sizeof(kNamedCommand) - 1;
  // The name's length is a little-endian word at offset 4 and its bytes start at offset 6. For
  // "SWIFTVUE" this means 14 bytes or more with a length word of 8.
  BOOL named = request && bytes >= 6 + length && (request[4] | request[5] << 8) == length &&
               std::memcmp(request + 6, kNamedCommand, length) == 0;
  if (named) named = CadOpenSpyGlass();
  // Any request of 4 bytes or more gets a status word at offset 2: 1 when the window opened, 0
  // otherwise, including requests for other names.
  if (request && bytes >= 4) {
    request[2] = named ? 1 : 0;
    request[3] = 0;
  }
  return named;
}

void CadSpyGlassFollowViewport(WORD number, BOOL viewportDeleted) {
  // Viewport number 0 and a closed window are ignored.
  if (!g_spy.window || number == 0) return;
  if (viewportDeleted) CadRepaintSpyGlass();
  CadViewport* viewport = CadFindViewport(number);
  if (!viewport) return;
  const BOOL flagChanged = viewport->viewFlag != g_spy.viewFlag;
  // The same viewport with an unchanged flag needs nothing.
  if (number == g_spy.viewport && !flagChanged) return;
  const WORD old = g_spy.viewport;
  g_spy.viewport = number;
  g_spy.viewFlag = viewport->viewFlag;
  SeenRangeOf(viewport, g_spy.range);
  CopyRect4(g_spy.saved, g_spy.range);
  ComputeMapping();
  ComputeFrame();
  // Without a repaint the new range is stored, and the next paint shows it.
  if (g_cadSettings.autoUpdate || old == 1 || number == 1 || flagChanged) CadRepaintSpyGlass();
}

void CadSpyGlassRedrawFrame(WORD number) {
  // Frame redraws are skipped during a paint, during either zoom, and for viewports other than the
  // shown one.
  if (!g_spy.window || number != g_spy.viewport || g_spy.paintState == 1) return;
  if (g_spy.zoomActive || InteractiveZoomRunning()) return;
  CadViewport* viewport = ShownViewport();
  if (!viewport || !viewport->viewFlag) return;
  // The old frame is removed by drawing it again, then the new one is drawn only if the host is
  // zoomed in.
  if (g_spy.frameShown) ToggleFrame();
  ComputeFrame();
  if (FrameFits(viewport)) ToggleFrame();
}

void CadSpyGlassViewportDeleted(WORD number) {
  if (number == g_spy.viewport) g_spy.viewport = 0;
  // State 3 makes the next WM_SETFOCUS repaint the window.
  g_spy.paintState = 3;
  g_spy.frameShown = FALSE;
}

const CadViewportLinks* CadSpyGlassViewportLinks(void) {
  // One static table, so the same pointer is returned on every call.
  static const CadViewportLinks links = {CadSpyGlassRedrawFrame, CadSpyGlassViewportDeleted};
  return &links;
}

CadSpyGlassView CadGetSpyGlassView(void) {
  CadSpyGlassView view = {};
  CopyRect4(view.range, g_spy.range);
  CopyRect4(view.frame, g_spy.frame);
  view.frameHalf[0] = g_spy.frameHalf[0];
  view.frameHalf[1] = g_spy.frameHalf[1];
  view.frameShown = g_spy.frameShown;
  view.area = g_spy.area;
  view.paintState = g_spy.paintState;
  view.zoomActive = g_spy.zoomActive;
  view.zoomPhase = g_spy.phase;
  // The box is computed from centre and half even when no zoom is active.
  BoxOf(view.box);
  view.zoomFactor = g_spy.zoomFactor;
  return view;
}

extern "C" LRESULT CALLBACK SpyGlassWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      OnCreate(window);
      return 0;
    case WM_PAINT:
      // A WM_PAINT sent to force a repaint finds nothing invalid: make it a real repaint.
      if (!GetUpdateRect(window, nullptr, FALSE)) {
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
        return 0;
      }
      Paint(window);
      return 0;
    case WM_ERASEBKGND:
      EraseBackground(window, reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_MOVE:
      ComputeMapping();
      // Sending Esc cancels the zoom through the same path as the key.
      if (g_spy.zoomActive) SendMessageA(window, WM_CHAR, VK_ESCAPE, 0);
      if (InteractiveZoomRunning() && g_spy.host.endInteractiveZoom) g_spy.host.endInteractiveZoom();
      // Smooth animation repaints after every move.
      if (g_cadSettings.animation == CAD_ANIMATION_SMOOTH) CadRepaintSpyGlass();
      return 0;
    case WM_SIZE:
      // A minimised window keeps its last mapping.
      if (wParam != SIZE_MINIMIZED) {
        ComputeMapping();
        ComputeFrame();
      }
      return 0;
    case WM_SETFOCUS:
      // Repaints when the viewport was deleted, the lists changed, or, with autoUpdate on, the
      // host's current viewport differs from the shown one.
      if (g_spy.paintState == 3 || g_spy.listsChanged ||
          (CadCurrentViewport() && CadCurrentViewport()->number != g_spy.viewport && g_cadSettings.autoUpdate))
        CadRepaintSpyGlass();
      return 0;
    case WM_KILLFOCUS:
      // The box is dropped and the phase reset, but zoom stays active, so the next click places a
      // fresh box.
      EraseBox();
      g_spy.phase = 0;
      orvResetAll();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize.x = CAD_SPYGLASS_MIN_TRACK;
      info->ptMinTrackSize.y = CAD_SPYGLASS_MIN_TRACK;
      return 0;
    }
    case WM_COMMAND:
      Command(LOWORD(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      // The SHORT casts keep negative coordinates for points left of or above the client area.
      if (g_spy.zoomActive) ZoomLeftClick(static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
      return 0;
    case WM_MOUSEMOVE:
      if (g_spy.zoomActive) ZoomMouseMove(static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
      return 0;
    case WM_RBUTTONDOWN:
    // A right click or a left double-click accepts the box.
    case WM_LBUTTONDBLCLK:
      if (g_spy.zoomActive) AcceptZoomBox();
      return 0;
    case WM_RBUTTONDBLCLK:
      if (g_spy.zoomActive) EndZoomDynamic();  // drops the box
      return 0;
    case WM_CHAR:
      // Characters ZoomKey does not use fall through to DefWindowProc.
      if (ZoomKey(wParam)) return 0;
      break;
    case WM_SYSCOMMAND:
      // A swallowed system command returns 0 and never reaches DefWindowProc.
      if (!SyscommandPasses(wParam)) return 0;
      break;
    case WM_DESTROY:
      OnDestroy(window);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
