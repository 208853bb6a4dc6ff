// The display lists' sink over the acceleration path: what the lists post goes to the adapter through the
// hardware path (hardware_path.h) once it is set up.
//
//   - the packets' context is the current surface's; colour values come from the colour mapping table;
//   - drawing (vector chains, polylines, polygons) and the state packets that bracket it (colour, line and
//     fill pattern, highlight bracket) are appended to the batch, so they reach the adapter in order;
//   - leaf replay, the surface mode, buffer select and clear are posted at once, after the batch has been
//     flushed (what was drawn before them is drawn first). A replayed leaf changes the surface's colour, so
//     the next colour is always posted;
//   - polygons of more than 4 points are cut into triangles (CadBuildPolygonPackets).
//
// Viewports. Viewport 0 is the full-screen surface: selecting it makes that surface current and gives no list.
// Every other viewport is the business of the viewport layer, reached through a replaceable table,
// CAD_VIEWPORT_TABLE (SetCadViewportTable). Until one is installed the driver knows no viewport but 0: every
// list lookup answers null and there is nothing to enumerate. A table's functions follow the sink's contract
// of the same names (display_list.h); any of them may be null (no viewport, nothing to redraw).
//
// CAD_SCREEN_VIEWPORT is the smallest such table: one viewport on its own surface over a screen rectangle,
// with one list and a fixed window. Hosts without the viewport layer (tools, tests, benchmarks) plug it in.
#pragma once

#include <windows.h>

#include "display_list.h"
#include "hardware_path.h"

typedef struct CAD_VIEWPORT_TABLE {
  void* context;  // passed back to every call
  DISPLAY_LIST* (*SelectViewport)(void* context, WORD viewport);  // never asked for viewport 0
  DISPLAY_LIST* (*ViewportList)(void* context, WORD viewport);
  WORD (*ViewportCount)(void* context);
  WORD (*NextViewport)(void* context, WORD previous);
  BOOL (*ViewportWindow)(void* context, WORD viewport, DL_BOX* window);
  void (*RedrawSpyGlassFrame)(void* context, WORD viewport);
} CAD_VIEWPORT_TABLE;

// Installs the sink as the display lists' sink, after CadHwSetUp: palette mode from the hardware description,
// the lists' shape for the hardware surfaces when they are ready and the coordinate width as set up.
// Without a ready hardware path the sink posts nothing (the lists still store).
void InstallCadListSink(void);
// Removes it (when it is the installed sink) and forgets the viewport table.
void RemoveCadListSink(void);
const DISPLAY_LIST_SINK* CadListSink(void);

// The table of the viewport layer (copied); null restores the one that knows only viewport 0.
void SetCadViewportTable(const CAD_VIEWPORT_TABLE* table);

typedef struct CAD_SCREEN_VIEWPORT {
  WORD number;          // its viewport number, not 0
  RECT screen;          // inclusive screen pixels
  DL_BOX window;        // drawing coordinates mapped onto `screen` (y grows upwards)
  CadSurface surface;
  DISPLAY_LIST list;
  CAD_VIEWPORT_TABLE table;
} CAD_SCREEN_VIEWPORT;

// Creates the surface over `screen` with `window` and initialises the list. FALSE (nothing held) when the
// hardware path is not ready, the number is 0, or the surface or the list cannot be had.
BOOL OpenScreenViewport(CAD_SCREEN_VIEWPORT* viewport, WORD number, const RECT* screen, const DL_BOX* window);
// Releases the list and the surface (the full-screen surface becomes current if this one was).
void CloseScreenViewport(CAD_SCREEN_VIEWPORT* viewport);
