// The display lists' sink over the acceleration path, and the one-viewport table.
#include <windows.h>

#include <stdlib.h>

#include "list_sink.h"

namespace {

// No colour posted on a surface yet (hardware_path.h).
const SHORT kNoColour = 0x7FFF;
// The polygons the lists build have at most 12 points; larger ones are copied into a heap block.
const DWORD kStackPolygonPoints = 64;

// The sink handed to the display lists; its context points at itself, and every callback ignores
// it and works through the hardware path's current surface and context.
DISPLAY_LIST_SINK g_sink = {};
// The viewport layer's table as copied in by SetCadViewportTable; it starts all-null, so only
// viewport 0 is known until one is set.
CAD_VIEWPORT_TABLE g_viewports = {};

// Puts the no-colour marker back on the current surface; without a current surface nothing
// changes.
void ForgetSurfaceColour() {
  CadSurface* surface = CadCurrentSurface();
  if (surface) surface->lastColour = kNoColour;
}

// A builder that returns 0 words appends nothing.
void AppendToBatch(const WORD* words, UINT count) {
  if (count) CadBatchAppend(words, count);
}

// Posts made at once must not overtake the drawing still in the batch.
void FlushBeforeImmediatePost() {
  if (CadBatchLength()) CadBatchFlush();
}

DWORD SurfaceContext(void*) { return CadCurrentContext(); }

DWORD ColourValue(void*, SHORT code) { return CadColourValue(code); }

// Nothing is posted without a current surface and context. Without `always` the builder decides
// and may give 0 words; with it, the resolved code is stored as the surface's last colour first
// and a packet is always built.
void PostColour(void*, SHORT code, BOOL always) {
  WORD packet[CAD_COLOUR_PACKET_WORDS];
  CadSurface* surface = CadCurrentSurface();
  const DWORD context = CadCurrentContext();
  if (!surface || !context) return;
  if (!always) {
    AppendToBatch(packet, CadBuildColourPacketIfChanged(packet, code));
    return;
  }
  surface->lastColour = static_cast<SHORT>(CadResolveColourCode(code));
  AppendToBatch(packet, CadBuildColourPacket(packet, context, code));
}

// A packet longer than CAD_BATCH_WORDS is dropped, not split.
void PostBatch(void*, const WORD* words, DWORD count) {
  if (count <= CAD_BATCH_WORDS) AppendToBatch(words, count);
}

void PostLeaf(void*, const WORD* words, DWORD units) {
  FlushBeforeImmediatePost();
  CadPostLeafBuffer(words, units);
  ForgetSurfaceColour();  // the leaf's colour packets set the surface's colour
}

// Without a current context nothing is posted, and a packet kind not listed is ignored.
void PostState(void*, DL_STATE_PACKET packet, WORD value) {
  const DWORD context = CadCurrentContext();
  if (!context) return;
  WORD words[16];
  switch (packet) {
    case DL_LINE_PATTERN:
      AppendToBatch(words, CadBuildLinePattern(words, context, value));
      break;
    case DL_FILL_PATTERN:
      AppendToBatch(words, CadBuildFillPattern(words, context, value != 0, CadCurrentSurface()->lastColour));
      break;
    case DL_HIGHLIGHT_BRACKET:
      AppendToBatch(words, CadBuildHighlightBracket(words, context, value != 0));
      break;
    case DL_SURFACE_MODE:
      FlushBeforeImmediatePost();
      CadPostSurfaceMode(value);
      break;
    case DL_BUFFER_SELECT:
      FlushBeforeImmediatePost();
      // The value carries two bytes: 0x0102 is posted as 1 for the first argument and 2 for the
      // second.
      CadPostBufferSelect(HIBYTE(value), LOBYTE(value));
      break;
    case DL_CLEAR:
      FlushBeforeImmediatePost();
      CadPostClear(value);
      break;
  }
}

// Fewer than 3 points, or a null array or output, gives 0 words. The points are laid out as
// interleaved x, y LONGs: up to 64 on the stack, more in a heap block freed after the build; a
// failed allocation also gives 0.
DWORD BuildPolygon(void*, const PACKET_POINT* points, DWORD count, BOOL wide, WORD* out, DWORD capacity) {
  if (count < 3 || !points || !out) return 0;
  LONG local[2 * kStackPolygonPoints];
  LONG* xy = count <= kStackPolygonPoints ? local : static_cast<LONG*>(malloc(2 * count * sizeof(LONG)));
  if (!xy) return 0;
  for (DWORD i = 0; i < count; ++i) {
    xy[2 * i] = points[i].x;
    xy[2 * i + 1] = points[i].y;
  }
  const DWORD words = CadBuildPolygonPackets(out, capacity, xy, count, wide);
  if (xy != local) free(xy);
  return words;
}

DISPLAY_LIST* SelectViewport(void*, WORD viewport) {
  // Viewport 0 makes the full-screen surface current (NULL) and has no list, so the table is never
  // asked for it.
  if (viewport == 0) {
    CadMakeSurfaceCurrent(NULL);
    return NULL;
  }
  // With no table installed, every non-zero viewport answers null.
  return g_viewports.SelectViewport ? g_viewports.SelectViewport(g_viewports.context, viewport) : NULL;
}

DISPLAY_LIST* ViewportList(void*, WORD viewport) {
  if (viewport == 0 || !g_viewports.ViewportList) return NULL;
  return g_viewports.ViewportList(g_viewports.context, viewport);
}

WORD ViewportCount(void*) { return g_viewports.ViewportCount ? g_viewports.ViewportCount(g_viewports.context) : 0; }

// A missing NextViewport answers 0, as NextScreenViewport does once it has nothing further.
WORD NextViewport(void*, WORD previous) {
  return g_viewports.NextViewport ? g_viewports.NextViewport(g_viewports.context, previous) : 0;
}

BOOL ViewportWindow(void*, WORD viewport, DL_BOX* window) {
  if (!window || !g_viewports.ViewportWindow) return FALSE;
  return g_viewports.ViewportWindow(g_viewports.context, viewport, window);
}

void RedrawSpyGlassFrame(void*, WORD viewport) {
  if (g_viewports.RedrawSpyGlassFrame) g_viewports.RedrawSpyGlassFrame(g_viewports.context, viewport);
}

// ---- one viewport over a screen rectangle

CAD_SCREEN_VIEWPORT* ScreenViewportOf(void* context, WORD viewport) {
  // Answers only for the viewport's own number; any other number, or a null context, gives null.
  CAD_SCREEN_VIEWPORT* screen = static_cast<CAD_SCREEN_VIEWPORT*>(context);
  return screen && viewport == screen->number ? screen : NULL;
}

// Its clip and window are posted when it becomes current; no one else posts them on its surface.
DISPLAY_LIST* SelectScreenViewport(void* context, WORD viewport) {
  CAD_SCREEN_VIEWPORT* screen = ScreenViewportOf(context, viewport);
  if (!screen) return NULL;
  // Clip and window are posted only on a surface switch, so selecting the viewport that is already
  // current posts nothing.
  if (CadCurrentSurface() != &screen->surface) {
    CadMakeSurfaceCurrent(&screen->surface);
    CadPostClipRect(screen->screen.left, screen->screen.top, screen->screen.right, screen->screen.bottom);
    CadPostWindow(screen->window.minX, screen->window.minY, screen->window.maxX, screen->window.maxY);
  }
  return &screen->list;
}

DISPLAY_LIST* ScreenViewportList(void* context, WORD viewport) {
  CAD_SCREEN_VIEWPORT* screen = ScreenViewportOf(context, viewport);
  return screen ? &screen->list : NULL;
}

WORD ScreenViewportCount(void*) { return 1; }

WORD NextScreenViewport(void* context, WORD previous) {
  // One-step enumeration: for number 5, 0 gives 5 and 5 (or any other value) gives 0.
  return previous == 0 ? static_cast<CAD_SCREEN_VIEWPORT*>(context)->number : 0;
}

BOOL ScreenViewportWindow(void* context, WORD viewport, DL_BOX* window) {
  CAD_SCREEN_VIEWPORT* screen = ScreenViewportOf(context, viewport);
  if (!screen) return FALSE;
  *window = screen->window;
  return TRUE;
}

}  // namespace

void InstallCadListSink(void) {
  // The sink is cleared first so nothing of an earlier install survives, and it is handed to the
  // lists only after every callback, the hardware flag and the width are set; the width is set
  // only when the hardware path is ready.
  g_sink = DISPLAY_LIST_SINK{};
  g_sink.context = &g_sink;
  g_sink.paletteMode = CadHwGetDescription()->paletteMode;
  g_sink.SurfaceContext = SurfaceContext;
  g_sink.ColourValue = ColourValue;
  g_sink.PostColour = PostColour;
  g_sink.PostBatch = PostBatch;
  g_sink.PostLeaf = PostLeaf;
  g_sink.PostState = PostState;
  g_sink.BuildPolygon = BuildPolygon;
  g_sink.SelectViewport = SelectViewport;
  g_sink.ViewportList = ViewportList;
  g_sink.ViewportCount = ViewportCount;
  g_sink.NextViewport = NextViewport;
  g_sink.ViewportWindow = ViewportWindow;
  g_sink.RedrawSpyGlassFrame = RedrawSpyGlassFrame;
  SetDisplayListHardware(CadHwReady());
  if (CadHwReady()) SetDisplayListWidth(CadHwWideCoordinates());
  SetDisplayListSink(&g_sink);
}

void RemoveCadListSink(void) {
  // Another installed sink is left in place; the viewport table is forgotten either way.
  if (DisplayListSink() == &g_sink) SetDisplayListSink(NULL);
  g_viewports = CAD_VIEWPORT_TABLE{};
}

const DISPLAY_LIST_SINK* CadListSink(void) { return &g_sink; }

// The table itself is copied, but its context stays a pointer, so what it points at must outlive
// the installation.
void SetCadViewportTable(const CAD_VIEWPORT_TABLE* table) { g_viewports = table ? *table : CAD_VIEWPORT_TABLE{}; }

BOOL OpenScreenViewport(CAD_SCREEN_VIEWPORT* viewport, WORD number, const RECT* screen, const DL_BOX* window) {
  // Number 0 is refused because it names the full-screen surface.
  if (!viewport || !screen || !window || number == 0 || !CadHwReady()) return FALSE;
  *viewport = CAD_SCREEN_VIEWPORT{};
  viewport->number = number;
  viewport->screen = *screen;
  viewport->window = *window;
  if (!CadSurfaceCreate(&viewport->surface)) return FALSE;
  // The new surface is current only while it is initialised and its window posted; then the
  // previous surface, possibly null, becomes current again.
  CadSurface* previous = CadCurrentSurface();
  CadMakeSurfaceCurrent(&viewport->surface);
  CadSurfaceInitialise(&viewport->surface, screen->left, screen->top, screen->right, screen->bottom);
  CadPostWindow(window->minX, window->minY, window->maxX, window->maxY);
  CadMakeSurfaceCurrent(previous);
  // A list that fails to initialise is still released, together with the surface.
  if (!InitialiseDisplayList(&viewport->list)) {
    ReleaseDisplayList(&viewport->list);
    CadSurfaceRelease(&viewport->surface);
    return FALSE;
  }
  // The table is filled but not installed; its context is this struct, so the struct must not move
  // while an installed table refers to it.
  CAD_VIEWPORT_TABLE& table = viewport->table;
  table.context = viewport;
  table.SelectViewport = SelectScreenViewport;
  table.ViewportList = ScreenViewportList;
  table.ViewportCount = ScreenViewportCount;
  table.NextViewport = NextScreenViewport;
  table.ViewportWindow = ScreenViewportWindow;
  return TRUE;
}

void CloseScreenViewport(CAD_SCREEN_VIEWPORT* viewport) {
  if (!viewport) return;
  ReleaseDisplayList(&viewport->list);
  CadSurfaceRelease(&viewport->surface);
}
