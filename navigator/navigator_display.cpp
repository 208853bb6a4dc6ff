/*
 * Gives the navigator window its sizes, rectangles and positions on the driver's current state.
 * Each function reads the display state record, plus the visible origin for anything placed
 * relative to the view, right before handing it to the navgeom function of the same name, so a
 * zoom or pan since the last message is seen. The size functions may store a new window ratio or
 * fixed size through the settings and state they are passed. The movers take the window's current
 * rectangle, keep its size and move it. PanCommand pans the view indirectly, by moving the cursor
 * where the driver follows it.
 */
#include "navigator_display.h"

namespace {

// Position only: the zero size is ignored under SWP_NOSIZE, and the z-order and activation stay as
// they are.
constexpr UINT kMoveOnly = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;

bool MoveWindowTo(HWND window, POINT at) { return SetWindowPos(window, nullptr, at.x, at.y, 0, 0, kMoveOnly) != 0; }

}  // namespace

navgeom::NavDisplay NavDisplayFrom(const driver::DisplayState& state, const driver::VisibleOrigin& origin) {
  return navgeom::NavDisplay{
      state.displayWidth, state.displayHeight, state.desktopWidth, state.desktopHeight, state.zoom, origin.x, origin.y};
}

// The origin stays 0, 0; used where only sizes or desktop coordinates matter.
navgeom::NavDisplay ReadNavDisplay() { return NavDisplayFrom(driver::ReadDisplayState()); }

navgeom::NavDisplay ReadNavDisplayAndOrigin() {
  const driver::DisplayState state = driver::ReadDisplayState();
  return NavDisplayFrom(state, driver::ReadVisibleOrigin());
}

// FrameFor chooses the doubled sizing-frame metrics when the desktop miniature is shown and the
// doubled border metrics otherwise.
navgeom::NavFrame ReadNavFrame(int showItems) {
  return navgeom::FrameFor(showItems, GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME),
                           GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER),
                           GetSystemMetrics(SM_CYSMCAPTION));
}

std::optional<SIZE> InitialSize(const navgeom::NavFrame& f, NavigatorSettings& settings, NavigatorState& state) {
  return navgeom::InitialSize(ReadNavDisplay(), f, settings, state);
}

std::optional<SIZE> OptionsSize(const navgeom::NavFrame& f, NavigatorSettings& settings, NavigatorState& state) {
  return navgeom::OptionsSize(ReadNavDisplay(), f, settings, state);
}

std::optional<navgeom::NavRelayout> RelayoutSize(const navgeom::NavFrame& f, NavigatorSettings& settings,
                                                 NavigatorState& state, bool toolbarExists) {
  return navgeom::RelayoutSize(ReadNavDisplay(), f, settings, state, toolbarExists);
}

std::optional<navgeom::NavTracking> TrackingLimits(const navgeom::NavFrame& f, const NavigatorSettings& settings,
                                                   const NavigatorState& state, bool toolbarExists) {
  return navgeom::TrackingLimits(ReadNavDisplay(), f, settings, state, toolbarExists);
}

void AspectLock(const navgeom::NavFrame& f, const NavigatorSettings& settings, const NavigatorState& state,
                WINDOWPOS& pos) {
  // A move that keeps the size needs no state at all.
  if (pos.flags & SWP_NOSIZE) return;
  // navgeom::AspectLock tests SWP_NOSIZE again; the early return spares the driver query.
  navgeom::AspectLock(ReadNavDisplay(), f, settings, state, pos);
}

std::optional<RECT> ViewRectangle(const RECT& area) { return navgeom::ViewRectangle(ReadNavDisplayAndOrigin(), area); }

std::optional<RECT> DragRectangle(const RECT& area, LPARAM pointer) {
  // No origin: the outline follows the pointer inside the miniature, not the view.
  return navgeom::DragRectangle(ReadNavDisplay(), area, pointer);
}

std::optional<RECT> PanTarget(const RECT& client, int toolbarHeight, POINT p) {
  return navgeom::PanTarget(ReadNavDisplay(), client, toolbarHeight, p);
}

void PanCommand(HWND window, const features::FeatureLibrary& library, const RECT& target, POINT p,
                const driver::VisibleOrigin& originBefore, const NavigatorSettings& settings,
                const NavigatorState& state) {
  if (library.SetFeatureStatus) library.SetFeatureStatus(features::kFeature103, 0);
  // The driver pans to keep the cursor visible: both corners come into view.
  SetCursorPos(target.left, target.top);
  SetCursorPos(target.right, target.bottom);
  if (settings.centerCursor) {
    const POINT centre = navgeom::PanCentre(target);
    SetCursorPos(centre.x, centre.y);
  } else {
    // Back over the same point of the navigator, which moved with the view.
    ClientToScreen(window, &p);
    // Read after the cursor moves, so the difference is how far the driver panned: with the origin
    // going from 0, 0 to 320, 240, a screen point of 10, 20 becomes 330, 260.
    const driver::VisibleOrigin now = driver::ReadVisibleOrigin();
    SetCursorPos(p.x + now.x - originBefore.x, p.y + now.y - originBefore.y);
  }
  PlaceInCorner(window, settings, state, false);
}

BOOL PlaceInCorner(HWND window, const NavigatorSettings& settings, const NavigatorState& state, bool forced) {
  // The forced form ignores both the snap setting and a running size/move loop.
  if (!forced && (!settings.snapTo || state.inSizeMove)) return FALSE;
  RECT rect;
  if (!GetWindowRect(window, &rect)) return FALSE;
  const navgeom::NavDisplay d = ReadNavDisplayAndOrigin();
  if (!d.Usable()) return FALSE;
  // Width and height come from the current rectangle, so the window keeps its size.
  return MoveWindowTo(window,
                      navgeom::CornerPosition(d, settings.snapCorner, rect.right - rect.left, rect.bottom - rect.top));
}

std::optional<int> NearestCorner(HWND window) {
  RECT rect;
  if (!GetWindowRect(window, &rect)) return std::nullopt;
  return navgeom::NearestCorner(ReadNavDisplayAndOrigin(), rect);
}

BOOL MoveIntoView(HWND window) {
  RECT rect;
  if (!GetWindowRect(window, &rect)) return FALSE;
  const std::optional<POINT> at = navgeom::KeepInView(ReadNavDisplayAndOrigin(), rect);
  // KeepInView gives none for a window already inside the visible part, which then stays put and
  // gives FALSE.
  return at && MoveWindowTo(window, *at);
}

BOOL MoveToViewCentre(HWND window) {
  RECT rect;
  if (!GetWindowRect(window, &rect)) return FALSE;
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  const navgeom::NavDisplay d = ReadNavDisplayAndOrigin();
  if (!d.Usable()) return FALSE;
  const POINT at = navgeom::CentreInView(d, w, h);
  return MoveWindow(window, at.x, at.y, w, h, TRUE);
}

BOOL MoveOntoDesktop(HWND window) {
  RECT rect;
  if (!GetWindowRect(window, &rect)) return FALSE;
  // No origin: the desktop bounds do not depend on where the view is.
  const navgeom::NavDisplay d = ReadNavDisplay();
  if (!d.Usable()) return FALSE;
  return MoveWindowTo(window, navgeom::KeepInDesktop(d, rect));
}
