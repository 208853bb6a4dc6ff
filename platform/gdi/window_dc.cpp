// Window DCs: the screen seen through a window, for the window manager.
#include "gdi/window_dc.h"

#include <host/station.h>

#include <atomic>
#include <map>

#include "gdi/objects.h"

namespace host::gdi {
namespace {

// State shared by every window DC: the window manager's area resolver and one brush handle per
// system colour index.
struct WindowDcs {
  WindowAreaResolver resolver;
  std::map<int, HGDIOBJ> sysBrushes;
};

// WindowAreasChanged bumps this counter. A DC whose stored generation differs asks the resolver
// again. It starts at 1, so a DC marked 0 is stale until the counter wraps back to 0.
std::atomic<unsigned> areaGeneration{1};

WindowDcs& W() {
  static WindowDcs state;
  return state;
}

void Reset() {
  GdiGuard guard(GdiLock());
  W().sysBrushes.clear();  // the handle table is emptied at boot and shutdown
}

// Registers Reset with both hooks of the graphics stage during static initialisation.
const bool kRegistered = [] {
  RegisterStationHook(StationStage::Graphics, Reset, Reset);
  return true;
}();

// The union of the rectangles; an empty list gives an empty region.
Region RegionOf(const std::vector<RECT>& rects) {
  Region region;
  for (const RECT& r : rects) region = Region::Combine(region, Region::FromRect(r), RGN_OR);
  return region;
}

// The paint rectangle is in window coordinates. Shifted by the origin, it narrows the visible
// region to the part being painted.
void ApplyArea(DeviceContext& dc, POINT origin, const std::vector<RECT>& visible) {
  dc.state->origin = origin;
  Region region = RegionOf(visible);
  if (dc.hasPaintRect) {
    RECT paint = dc.paintRect;
    OffsetRect(&paint, origin.x, origin.y);
    region = Region::Combine(region, Region::FromRect(paint), RGN_AND);
  }
  dc.state->visible = region;
}

}  // namespace

HDC CreateWindowDC(HWND hwnd, POINT origin, const std::vector<RECT>& visible, bool wholeWindow) {
  GdiGuard guard(GdiLock());
  auto context = std::make_shared<DeviceContext>();
  context->kind = DcKind::Window;
  context->window = hwnd;
  context->wholeWindow = wholeWindow;
  InitState(*context, false);
  ApplyArea(*context, origin, visible);
  return static_cast<HDC>(AddObject(context));
}

// Applies the given area and stamps it with the current generation, so ResolveWindowArea keeps it
// until the next WindowAreasChanged.
bool UpdateWindowDC(HDC dc, POINT origin, const std::vector<RECT>& visible) {
  GdiGuard guard(GdiLock());
  DcRef ref = LookupDcState(dc);
  if (!ref || ref.dc->kind != DcKind::Window) return false;
  ApplyArea(*ref.dc, origin, visible);
  ref.dc->areaGeneration = areaGeneration.load();
  return true;
}

bool SetWindowDCPaintRect(HDC dc, const RECT* paint) {
  GdiGuard guard(GdiLock());
  DcRef ref = LookupDcState(dc);
  if (!ref || ref.dc->kind != DcKind::Window) return false;
  ref.dc->hasPaintRect = paint != nullptr;
  if (paint) ref.dc->paintRect = *paint;
  ref.dc->areaGeneration = 0;  // the clip is taken again at the next drawing call
  return true;
}

// Screen DCs and window DCs can be removed here; memory DCs are refused.
bool DeleteWindowDC(HDC dc) {
  auto context = LookupDC(dc);
  if (!context || context->kind == DcKind::Memory) return false;
  return RemoveObject(dc);
}

HDC CreateScreenDC() {
  auto context = std::make_shared<DeviceContext>();
  context->kind = DcKind::Screen;
  context->window = GetDesktopWindow();
  return static_cast<HDC>(AddObject(context));
}

bool DescribeDisplayDC(HDC dc, bool* screen, HWND* window) {
  auto context = LookupDC(dc);
  if (!context || context->kind == DcKind::Memory) return false;
  if (screen) *screen = context->kind == DcKind::Screen;
  if (window) *window = context->window;
  return true;
}

void WindowAreasChanged() { ++areaGeneration; }

void SetWindowAreaResolver(WindowAreaResolver resolver) {
  GdiGuard guard(GdiLock());
  W().resolver = std::move(resolver);
}

// Called under the GDI lock whenever a window DC is about to be used.
void ResolveWindowArea(DeviceContext& dc) {
  // Nothing happens for other DC kinds, when no resolver is set, or for a DC without state.
  if (dc.kind != DcKind::Window || !W().resolver || !dc.state) return;
  unsigned generation = areaGeneration.load();
  if (dc.areaGeneration == generation) return;
  POINT origin{};
  std::vector<RECT> visible;
  // When the resolver fails, the old area and the stale generation are kept, so the next use asks
  // again.
  if (!W().resolver(dc.window, dc.wholeWindow, &origin, &visible)) return;
  dc.areaGeneration = generation;
  ApplyArea(dc, origin, visible);
}

// Returns a brush for a system colour index from 0 to COLOR_INFOBK, or null outside that range.
// Each index keeps one handle, and its colour is refreshed from GetSysColor on every call.
HBRUSH SysColorBrush(int index) {
  GdiGuard guard(GdiLock());
  if (index < 0 || index > COLOR_INFOBK) return nullptr;
  COLORREF colour = GetSysColor(index);
  // A cached handle that no longer resolves to a brush is replaced with a new one.
  auto found = W().sysBrushes.find(index);
  if (found != W().sysBrushes.end()) {
    if (auto brush = LookupAs<BrushObject>(found->second)) {
      brush->brush.lbColor = colour;
      return static_cast<HBRUSH>(found->second);
    }
  }
  // The brush is marked stock and kept in sysBrushes by index.
  auto brush = std::make_shared<BrushObject>();
  brush->brush = {BS_SOLID, colour, 0};
  brush->stock = true;
  HGDIOBJ handle = AddObject(brush);
  W().sysBrushes[index] = handle;
  return static_cast<HBRUSH>(handle);
}

}  // namespace host::gdi
