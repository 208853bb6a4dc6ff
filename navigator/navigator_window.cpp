// The navigator's window procedure: creation and destruction, mouse panning,
// moving and sizing, the change and pan notifications.
#include <windows.h>

#include <commctrl.h>

#include "m_pvue_ids.h"
#include "navigator_display.h"
#include "navigator_program.h"

namespace {

NavigatorProgram& g = g_navigator;

// Frame metrics depend on which items are shown, so they are re-read on each use.
navgeom::NavFrame Frame() { return ReadNavFrame(g.settings.showItems); }

// lastLayout lets SameLayout skip repeated change notifications, and lastZoom lets Relayout detect
// a falling zoom.
void RememberLayout(const navgeom::NavDisplay& d) {
  g.lastLayout = d;
  g.state.lastZoom = d.z;
  g.state.visibleWidth = d.Vw();
  g.state.visibleHeight = d.Vh();
}

// ---- Creation and destruction ----

LRESULT OnCreate(HWND window) {
  // The handle is stored first because BuildToolbar and the placement calls read g.window.
  g.window = window;
  // A bind failure returns -1, which makes CreateWindowExA fail. `created` stays FALSE, so
  // OnDestroy neither unregisters nor saves.
  const features::BindResult bound = features::BindFeatureLibrary(features::Client::Navigator, g.library);
  if (bound.status != features::BindStatus::Bound) {
    ShowNavigatorError(
        NULL, bound.status == features::BindStatus::LibraryMissing ? IDS_PVUE_NO_LIBRARY : IDS_PVUE_NO_ENTRY_POINT);
    return -1;
  }
  const navgeom::NavDisplay d = ReadNavDisplay();
  // With an unusable display nothing is remembered, and lastLayout keeps its zeroed start.
  if (d.Usable()) RememberLayout(d);
  BuildToolbar();
  AppendSystemMenuItems(window);
  // A snapped window goes to its corner; otherwise the window is centred on the view.
  if (g.settings.snapTo)
    PlaceInCorner(window, g.settings, g.state, true);
  else
    MoveToViewCentre(window);
  // Change notifications are always registered. Pan notifications are registered only when
  // snapped, and ApplyOptionsResult switches them later.
  g.library.EnableNotifyChange(window, kChangeNotification);
  if (g.settings.snapTo) g.library.EnablePanNotify(window, kPanNotification);
  // Set last, so every early return above leaves OnDestroy skipping the unregister calls and the
  // save.
  g.created = TRUE;
  return 0;
}

// A window whose creation failed has nothing registered and no settings worth saving, and start-up still
// needs the resource module to report it.
void OnDestroy(HWND window) {
  if (g.created) {
    g.library.DisableNotifyChange(window, kChangeNotification);
    g.library.DisablePanNotify(window, kPanNotification);
    // The module is freed here only after a full creation, and WinMain's later call then does
    // nothing.
    FreeResourceModule();
  }
  KillTimer(window, kRefreshTimer);
  KillTimer(window, kTestPatternTimer);
  // The library is released whether or not creation completed.
  features::ReleaseFeatureLibrary(g.library);
  DropMiniature();
  FreeMiniatureDC();
  // Settings are saved only after a successful creation.
  if (g.created) SaveWindowState(g.settings);
  g.created = FALSE;
  g.toolbar = NULL;
  g.window = NULL;
  // Makes GetMessageA return 0 and ends RunMessageLoop.
  PostQuitMessage(0);
}

// ---- Mouse ----

POINT SignedPoint(LPARAM lParam) {
  // Coordinates are signed because a captured pointer can lie left of or above the client area.
  // For example, x = -1 arrives as 0xFFFF and becomes -1 here.
  return POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
}

void EraseDragOutline(HWND window) {
  HDC dc = GetDC(window);
  if (!dc) return;
  // Drawing again at the stored point inverts the same pixels back.
  DrawDragOutline(dc, g.dragPoint);
  ReleaseDC(window, dc);
}

// Ends a drag without panning; the outline goes first.
void AbandonDrag(HWND window) {
  if (!g.state.dragging) return;
  EraseDragOutline(window);
  g.state.dragging = FALSE;
  if (GetCapture() == window) ReleaseCapture();
}

void OnButtonDown(HWND window, LPARAM lParam) {
  // A drag starts only while the miniature is shown and the display can pan.
  if (!ShowsMiniature() || !ReadNavDisplay().CanPan()) return;
  // Capture keeps mouse messages coming while the pointer is outside the client area.
  SetCapture(window);
  // `dragging` is set before PaintMiniature, so the repaint leaves out the view outline and the
  // drag outline replaces it.
  g.state.dragging = TRUE;
  g.dragPoint = lParam;
  HDC dc = GetDC(window);
  if (!dc) return;
  PaintMiniature(dc);
  DrawDragOutline(dc, g.dragPoint);
  ReleaseDC(window, dc);
}

void OnMouseMove(HWND window, LPARAM lParam) {
  if (!g.state.dragging) return;
  HDC dc = GetDC(window);
  if (!dc) return;
  // The outline at the old point is erased before the one at the new point is drawn.
  DrawDragOutline(dc, g.dragPoint);
  g.dragPoint = lParam;
  DrawDragOutline(dc, g.dragPoint);
  ReleaseDC(window, dc);
}

void OnButtonUp(HWND window, LPARAM lParam) {
  if (!g.state.dragging) return;
  const navgeom::NavDisplay d = ReadNavDisplay();
  const driver::VisibleOrigin originBefore = driver::ReadVisibleOrigin();
  // `dragging` is cleared before ReleaseCapture. The resulting WM_CAPTURECHANGED then reaches
  // AbandonDrag, which returns at once instead of erasing again.
  g.state.dragging = FALSE;
  if (GetCapture() == window) ReleaseCapture();
  RECT client;
  GetClientRect(window, &client);
  const POINT p = SignedPoint(lParam);
  // A release outside the client area, or on a display that cannot pan, does not pan.
  if (d.CanPan() && PtInRect(&client, p)) {
    // The toolbar height counts only when the toolbar is shown.
    if (std::optional<RECT> target = PanTarget(client, ShowsToolbar() ? ToolbarHeight() : 0, p))
      PanCommand(window, g.library, *target, p, originBefore, g.settings, g.state);
  }
  // The drag outline gives way to the view's.
  InvalidateRect(window, NULL, FALSE);
}

void OnCaptureChanged(HWND window, HWND newCapture) {
  // Capture moving to this window itself, as SetCapture in OnButtonDown does, is not a loss.
  if (newCapture == window) return;
  AbandonDrag(window);
  // Losing capture during a move or size posts the end message. The guard in OnExitSizeMove
  // ignores the duplicate that the loop may also send.
  if (g.state.inSizeMove) PostMessageA(window, WM_EXITSIZEMOVE, 0, 0);
}

// ---- Moving and sizing ----

void OnExitSizeMove(HWND window) {
  if (!g.state.inSizeMove) return;  // a posted end after the loop's own
  RECT rect;
  GetWindowRect(window, &rect);
  // The ratio is derived from the new window width and kept in the settings.
  if (ShowsMiniature())
    if (std::optional<float> ratio = navgeom::RatioFromWindow(rect.right - rect.left, Frame(), g.state))
      g.settings.windowRatio = *ratio;
  g.state.inSizeMove = FALSE;
  g.state.captionDrag = FALSE;
  // With flowSnap, the snap corner becomes the one nearest to where the window was dropped.
  if (g.settings.flowSnap)
    if (std::optional<int> corner = NearestCorner(window)) g.settings.snapCorner = *corner;
  // PlaceInCorner is called here whether or not snapTo is set.
  PlaceInCorner(window, g.settings, g.state, false);
  // The snapshot is dropped and taken again at the next paint.
  if (ShowsMiniature()) {
    DropMiniature();
    InvalidateRect(window, NULL, TRUE);
  }
}

void OnGetMinMaxInfo(MINMAXINFO* info) {
  // Without a miniature, or without limits, the system's default tracking sizes stay.
  if (!ShowsMiniature()) return;
  const std::optional<navgeom::NavTracking> limits = TrackingLimits(Frame(), g.settings, g.state, g.toolbar != NULL);
  if (!limits) return;
  info->ptMinTrackSize.x = limits->minWidth;
  info->ptMinTrackSize.y = limits->minHeight;
  info->ptMaxTrackSize.x = limits->maxWidth;
  info->ptMaxTrackSize.y = limits->maxHeight;
}

void OnSize(HWND window) {
  const driver::DisplayState state = driver::ReadDisplayState();
  // RDW_INTERNALPAINT queues a WM_PAINT even when nothing is invalid.
  RedrawWindow(window, NULL, NULL, RDW_INTERNALPAINT);
  g.state.visibleWidth = state.VisibleWidth();
  g.state.visibleHeight = state.VisibleHeight();
  // TB_AUTOSIZE makes the toolbar fit the new parent size.
  if (g.toolbar) SendMessageA(g.toolbar, TB_AUTOSIZE, 0, 0);
}

// ---- Notifications ----

// Tells the foreground program that Shift went down and up, so it looks at
// the display again. Posted: another program's window is never sent to.
void NudgeForegroundWindow() {
  HWND foreground = GetForegroundWindow();
  if (!foreground) return;
  const LPARAM scan = 0x2A;  // the left Shift key
  // The lParam holds repeat count 1 and the scan code in bits 16 to 23. The key-up adds the
  // previous-state and transition bits.
  PostMessageA(foreground, WM_KEYDOWN, VK_SHIFT, 1 | (scan << 16));
  PostMessageA(foreground, WM_KEYUP, VK_SHIFT, 1 | (scan << 16) | 0xC0000000);
}

bool SameLayout(const navgeom::NavDisplay& a, const navgeom::NavDisplay& b) {
  // Only display size, screen size and zoom are compared.
  return a.Dw == b.Dw && a.Dh == b.Dh && a.Sw == b.Sw && a.Sh == b.Sh && a.z == b.z;
}

void Relayout(HWND window, const navgeom::NavDisplay& d) {
  // Compared before RememberLayout overwrites lastZoom.
  const BOOL zoomFell = d.z < g.state.lastZoom;
  RememberLayout(d);
  // The toolbar's picture follows the new zoom before the size is computed.
  BuildToolbar();
  // The size uses the bitmap metrics that BuildToolbar has just stored.
  const std::optional<navgeom::NavRelayout> size = RelayoutSize(Frame(), g.settings, g.state, g.toolbar != NULL);
  if (size) {
    g.state.ownResize = TRUE;
    SetWindowPos(window, NULL, 0, 0, size->W, size->H, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    g.state.ownResize = FALSE;
  }
  if (ShowsMiniature()) DropMiniature();
  InvalidateRect(window, NULL, TRUE);
  RedrawWindow(window, NULL, NULL, RDW_INTERNALPAINT);
  // A snapped window returns to its corner. An unsnapped window is moved onto the desktop only
  // when zoom fell, then moved into view below.
  if (g.settings.snapTo)
    PlaceInCorner(window, g.settings, g.state, false);
  else if (zoomFell)
    MoveOntoDesktop(window);
  // The one-shot timer takes a fresh snapshot kRefreshDelay milliseconds later.
  StartRefreshTimer();
  if (!g.settings.snapTo) MoveIntoView(window);
}

void OnDisplayChange(HWND window, BOOL changeNotification) {
  // While a test pattern is shown the change is deferred, and the timer polls again every
  // kRefreshDelay milliseconds.
  if (g.library.QueryTestPattern && g.library.QueryTestPattern()) {
    // Handled once the pattern is gone.
    g.changePending = TRUE;
    SetTimer(window, kTestPatternTimer, kRefreshDelay, NULL);
    return;
  }
  const driver::DisplayState state = driver::ReadDisplayState();
  NudgeForegroundWindow();
  // Same rule as in BuildToolbar: the feature state is re-read only when the entry point exists.
  if (g.library.GetFeatureStatus) g.state.feature103 = g.library.GetFeatureStatus(features::kFeature103) != 0;
  if (g.toolbar) SendMessageA(g.toolbar, TB_CHECKBUTTON, ID_PVUE_FEATURE, MAKELONG(g.state.feature103 ? 1 : 0, 0));
  SetZoomButtons(state);
  const navgeom::NavDisplay d = NavDisplayFrom(state);
  if (!d.Usable()) return;
  // Notifications with an unchanged layout stop here, but WM_DISPLAYCHANGE always relays out.
  if (changeNotification && SameLayout(d, g.lastLayout)) return;
  Relayout(window, d);
}

void OnTestPatternTimer(HWND window) {
  // The timer keeps polling while the pattern is still shown.
  if (g.library.QueryTestPattern && g.library.QueryTestPattern()) return;
  KillTimer(window, kTestPatternTimer);
  if (!g.changePending) return;
  g.changePending = FALSE;
  // The deferred change is replayed as a notification, so an unchanged layout is skipped.
  OnDisplayChange(window, TRUE);
}

void OnPanNotification(HWND window) {
  // A pan made elsewhere cancels any drag in progress.
  AbandonDrag(window);
  if (g.settings.snapTo) PlaceInCorner(window, g.settings, g.state, false);
}

// ---- Commands ----

void ZoomIn() {
  const driver::DisplayState state = driver::ReadDisplayState();
  int zoom = state.zoom;
  // Follows CanZoomIn. For example, zoom 2 on an 800-pixel-wide display stays at 2 and returns
  // without calling the library.
  if (state.zoom == 1)
    zoom = 2;
  else if (state.zoom == 2 && state.displayWidth >= 1024)
    zoom = 4;
  if (zoom == state.zoom) return;
  driver::DisplayState next = state;
  next.zoom = zoom;
  // The buttons are set from the expected state before the library is asked to zoom.
  SetZoomButtons(next);
  g.library.SetZoomFactor(zoom);
}

void ZoomOut() {
  const driver::DisplayState state = driver::ReadDisplayState();
  driver::DisplayState next = state;
  // Zoom 4 goes to 2, and 2 or 1 goes to 1. The library is called only when the zoom actually
  // changes.
  next.zoom = state.zoom == 4 ? 2 : 1;
  SetZoomButtons(next);
  if (state.zoom == 4 || state.zoom == 2) g.library.SetZoomFactor(next.zoom);
}

void OnCommand(HWND window, WORD command) {
  switch (command) {
    case ID_PVUE_ZOOM_IN:
      ZoomIn();
      break;
    case ID_PVUE_ZOOM_OUT:
      ZoomOut();
      break;
    case ID_PVUE_FEATURE:
      // The local state is toggled first and then passed to the library as 1 or 0.
      g.state.feature103 = !g.state.feature103;
      g.library.SetFeatureStatus(features::kFeature103, g.state.feature103 ? 1 : 0);
      break;
    case ID_PVUE_WINDOW_LIST:
      ShowWindowList(window);
      break;
    case ID_PVUE_REFRESH:
      if (ShowsMiniature()) RefreshMiniature();
      break;
  }
}

LRESULT OnNotify(const NMHDR* header) {
  // Only tooltip text requests are answered.
  if (header->code != TTN_NEEDTEXTA) return 0;
  const UINT_PTR command = header->idFrom;
  if (command < ID_PVUE_ZOOM_IN || command > ID_PVUE_WINDOW_LIST) return 0;
  auto* tip = reinterpret_cast<TOOLTIPTEXTA*>(const_cast<NMHDR*>(header));
  // The pointer refers to g.tips, which lives for the whole program.
  tip->lpszText = g.tips[command - ID_PVUE_ZOOM_IN];
  return 0;
}

void OnPaint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  // Child windows such as the toolbar are repainted now, before the miniature is drawn.
  RedrawWindow(window, NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN);
  if (dc && ShowsMiniature()) PaintMiniature(dc);
  EndPaint(window, &ps);
}

}  // namespace

LRESULT CALLBACK NavigatorWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate(window);
    case WM_DESTROY:
      OnDestroy(window);
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_PAINT:
      OnPaint(window);
      return 0;
    case WM_COMMAND:
      OnCommand(window, LOWORD(wParam));
      return 0;
    case WM_SYSCOMMAND:
      if (OnSystemCommand(window, wParam)) return 0;
      break;
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<const NMHDR*>(lParam));
    case WM_LBUTTONDOWN:
      OnButtonDown(window, lParam);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(window, lParam);
      return 0;
    case WM_LBUTTONUP:
      OnButtonUp(window, lParam);
      return 0;
    case WM_CAPTURECHANGED:
      OnCaptureChanged(window, reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_NCLBUTTONDOWN:
      // Execution breaks to DefWindowProcA, so the default caption drag still starts.
      if (wParam == HTCAPTION) g.state.captionDrag = TRUE;
      break;
    case WM_NCLBUTTONUP:
      g.state.captionDrag = FALSE;
      break;
    case WM_ENTERSIZEMOVE:
      g.state.inSizeMove = TRUE;
      return 0;
    case WM_EXITSIZEMOVE:
      OnExitSizeMove(window);
      return 0;
    case WM_GETMINMAXINFO:
      OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
      return 0;
    case WM_WINDOWPOSCHANGING:
      // AspectLock may adjust the WINDOWPOS in place, and DefWindowProcA is not called for this
      // message.
      AspectLock(Frame(), g.settings, g.state, *reinterpret_cast<WINDOWPOS*>(lParam));
      return 0;
    case WM_SIZE:
      OnSize(window);
      return 0;
    case WM_MOVE:
    case WM_SETFOCUS:
      // Moving or focusing the window drops the snapshot and repaints.
      if (ShowsMiniature()) RefreshMiniature();
      return 0;
    case WM_DISPLAYCHANGE:
      OnDisplayChange(window, FALSE);
      return 0;
    case WM_PALETTECHANGED:
      // Palette changes made by other windows start the refresh timer unless one is already
      // pending.
      if (reinterpret_cast<HWND>(wParam) != window && !g.state.refreshTimerPending) StartRefreshTimer();
      return 0;
    case WM_TIMER:
      if (wParam == kTestPatternTimer) {
        OnTestPatternTimer(window);
        return 0;
      }
      // Other timers, including the refresh timer with its own procedure, go to DefWindowProcA.
      break;
    default:
      // The library's change and pan messages are compared here, after the fixed message cases.
      if (message == kChangeNotification) {
        OnDisplayChange(window, TRUE);
        return 0;
      }
      if (message == kPanNotification) {
        OnPanNotification(window);
        return 0;
      }
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
