// The navigator's client area: the toolbar and the cached miniature of the
// desktop with the visible part framed.
#include <windows.h>

#include <commctrl.h>

#include "m_pvue_ids.h"
#include "navigator_display.h"
#include "navigator_program.h"

namespace {

NavigatorProgram& g = g_navigator;

constexpr int kWideDisplay = 1024;  // zoom 4 needs a display at least this wide

BOOL CanZoomIn(const driver::DisplayState& state) {
  // Zoom steps go 1 to 2 to 4. For example, at zoom 2 on an 800-pixel-wide display, zoom in is
  // disabled.
  return state.zoom == 1 || (state.zoom == 2 && state.displayWidth >= kWideDisplay);
}
// Zoom out is possible only from 2 or 4.
BOOL CanZoomOut(const driver::DisplayState& state) { return state.zoom == 2 || state.zoom == 4; }

// A disabled button gets state 0.
BYTE ButtonState(BOOL enabled) { return enabled ? TBSTATE_ENABLED : 0; }

}  // namespace

BOOL ShowsMiniature() { return (g.settings.showItems & NAV_SHOW_DESKTOP) != 0; }
BOOL ShowsToolbar() { return (g.settings.showItems & NAV_SHOW_TOOLBAR) != 0; }

int ToolbarHeight() {
  RECT rect;
  // Height of the toolbar window in pixels. It is 0 also when GetWindowRect fails.
  if (!g.toolbar || !GetWindowRect(g.toolbar, &rect)) return 0;
  return rect.bottom - rect.top;
}

RECT MiniatureRect() {
  RECT client{};
  GetClientRect(g.window, &client);
  // navgeom::MiniatureArea places the miniature below the toolbar height according to the
  // showItems flags.
  return navgeom::MiniatureArea(client, ToolbarHeight(), g.settings.showItems);
}

// Outlines are drawn by inverting, so drawing one twice removes it.
void InvertOutline(HDC dc, const RECT& r) {
  // Each edge is a one-pixel DSTINVERT strip. Inversion undoes itself, so drawing the same
  // rectangle again erases it.
  BitBlt(dc, r.left, r.top, r.right - r.left, 1, NULL, 0, 0, DSTINVERT);
  BitBlt(dc, r.right, r.top, 1, r.bottom - r.top, NULL, 0, 0, DSTINVERT);
  BitBlt(dc, r.left, r.bottom, r.right - r.left, 1, NULL, 0, 0, DSTINVERT);
  BitBlt(dc, r.left, r.top, 1, r.bottom - r.top, NULL, 0, 0, DSTINVERT);
}

void DrawDragOutline(HDC dc, LPARAM pointer) {
  // Nothing is drawn when DragRectangle yields no rectangle for the pointer.
  if (std::optional<RECT> outline = DragRectangle(MiniatureRect(), pointer)) InvertOutline(dc, *outline);
}

// A snapshot of the whole desktop, taken once and kept until dropped.
static BOOL TakeMiniature(HDC dc, const RECT& area) {
  // Filling first leaves a plain button-face area if the screen cannot be captured.
  FillRect(dc, &area, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
  HDC screen = GetDC(NULL);
  if (!screen) return FALSE;
  // The memory DC is created once and kept across snapshots; only FreeMiniatureDC deletes it.
  if (!g.miniatureDC) g.miniatureDC = CreateCompatibleDC(screen);
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (g.miniatureDC) g.miniature = CreateCompatibleBitmap(screen, width + 1, height + 1);
  if (g.miniature) {
    // The DC's previous bitmap is kept so DropMiniature can select it back before deleting the
    // snapshot.
    g.previousBitmap = SelectObject(g.miniatureDC, g.miniature);
    SetStretchBltMode(g.miniatureDC, COLORONCOLOR);
    // The whole primary screen is scaled down into the area's size. COLORONCOLOR drops the
    // eliminated rows and columns instead of blending them.
    StretchBlt(g.miniatureDC, 0, 0, width, height, screen, 0, 0, GetSystemMetrics(SM_CXSCREEN),
               GetSystemMetrics(SM_CYSCREEN), SRCCOPY);
  }
  ReleaseDC(NULL, screen);
  // On failure nothing is blitted, and the next paint tries the capture again.
  return g.miniature != NULL;
}

void PaintMiniature(HDC dc) {
  const RECT area = MiniatureRect();
  // An empty area paints nothing and takes no snapshot.
  if (area.right <= area.left || area.bottom <= area.top) return;
  if (!g.miniature && !TakeMiniature(dc, area)) return;
  BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, g.miniatureDC, 0, 0, SRCCOPY);
  // During a drag the view outline is left out; the mouse handlers draw the drag outline in its
  // place.
  if (g.state.dragging) return;
  if (std::optional<RECT> view = ViewRectangle(area)) InvertOutline(dc, *view);
}

void DropMiniature() {
  if (!g.miniature) return;
  // The bitmap must be deselected before DeleteObject. The DC itself is kept for the next
  // snapshot.
  SelectObject(g.miniatureDC, g.previousBitmap);
  DeleteObject(g.miniature);
  g.miniature = NULL;
  g.previousBitmap = NULL;
}

void FreeMiniatureDC() {
  if (g.miniatureDC) DeleteDC(g.miniatureDC);
  g.miniatureDC = NULL;
}

void RefreshMiniature() {
  DropMiniature();
  InvalidateRect(g.window, NULL, TRUE);
  PostMessageA(g.window, WM_PAINT, 0, 0);
}

void SetZoomButtons(const driver::DisplayState& state) {
  if (!g.toolbar) return;
  // A nonzero low word of lParam enables the button; zero disables it.
  SendMessageA(g.toolbar, TB_ENABLEBUTTON, ID_PVUE_ZOOM_IN, MAKELONG(CanZoomIn(state) ? 1 : 0, 0));
  SendMessageA(g.toolbar, TB_ENABLEBUTTON, ID_PVUE_ZOOM_OUT, MAKELONG(CanZoomOut(state) ? 1 : 0, 0));
}

void BuildToolbar() {
  // The toolbar is rebuilt from scratch because its picture and button size depend on the current
  // zoom.
  if (g.toolbar) DestroyWindow(g.toolbar);
  g.toolbar = NULL;
  if (!ShowsToolbar()) return;
  const driver::DisplayState state = driver::ReadDisplayState();
  // The feature state is refreshed only when the library provides GetFeatureStatus; otherwise the
  // last known value is kept.
  if (g.library.GetFeatureStatus) g.state.feature103 = g.library.GetFeatureStatus(features::kFeature103) != 0;
  const navgeom::NavToolbarBitmap bitmap = navgeom::ToolbarBitmapForZoom(state.zoom);
  g.state.bitmapWidth = bitmap.width;
  g.state.bitmapHeight = bitmap.height;
  // Image index i belongs to button i. The feature button is a check button whose pressed state
  // mirrors feature103.
  const TBBUTTON buttons[4] = {
      {0, ID_PVUE_ZOOM_IN, ButtonState(CanZoomIn(state)), TBSTYLE_BUTTON, {0, 0}, 0, 0},
      {1, ID_PVUE_ZOOM_OUT, ButtonState(CanZoomOut(state)), TBSTYLE_BUTTON, {0, 0}, 0, 0},
      {2,
       ID_PVUE_FEATURE,
       static_cast<BYTE>(TBSTATE_ENABLED | (g.state.feature103 ? TBSTATE_CHECKED : 0)),
       TBSTYLE_CHECK,
       {0, 0},
       0,
       0},
      {3, ID_PVUE_WINDOW_LIST, TBSTATE_ENABLED, TBSTYLE_BUTTON, {0, 0}, 0, 0},
  };
  // Buttons and their images are both squares sized by the bitmap's height.
  const int side = bitmap.height;
  g.toolbar = CreateToolbarEx(g.window, WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS, kToolbarId, kToolbarImages,
                              g.instance, bitmap.resourceId, buttons, 4, side, side, side, side, sizeof(TBBUTTON));
  if (!g.toolbar) return;
  RECT rect;
  GetWindowRect(g.toolbar, &rect);
  // After creation the toolbar is widened and heightened by one pixel.
  SetWindowPos(g.toolbar, NULL, 0, 0, rect.right - rect.left + 1, rect.bottom - rect.top + 1,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CALLBACK RefreshTimerProc(HWND window, UINT, UINT_PTR, DWORD) {
  // Ticks for any other window are ignored.
  if (window != g.window) return;
  // The timer is one-shot: it is killed on its first tick, and clearing the pending flag lets
  // WM_PALETTECHANGED start another.
  KillTimer(window, kRefreshTimer);
  g.state.refreshTimerPending = FALSE;
  DropMiniature();
  InvalidateRect(window, NULL, TRUE);
}

void StartRefreshTimer() {
  // The pending flag is set only when SetTimer succeeds.
  if (SetTimer(g.window, kRefreshTimer, kRefreshDelay, RefreshTimerProc)) g.state.refreshTimerPending = TRUE;
}
