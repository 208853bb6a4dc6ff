// The SpyGlass: the driver's own top-level window, an aerial view of the whole range seen in one viewport,
// drawn from that viewport's display list on its own hardware surface, with a frame where the host's
// drawing window currently looks. From its menu the user zooms the host (to the SpyGlass range, to the whole
// drawing, or to a box dragged in the SpyGlass), forces a regeneration and opens Options, About and Help.
//
// The SpyGlass never talks to the host directly: commands and zoom windows are left with the host-window
// layer through the table set with CadSetSpyGlassHost (the module fills it with CadSetPendingCommand,
// CadSetPendingWindowEvent and the interactive zoom's entry points; tests install a recording one).
// Everything runs on the host's user-interface thread.
#pragma once

#include <windows.h>

#include "driver_context.h"
#include "viewports.h"

#define CAD_SPYGLASS_CLASS "SpyGlass"
#define CAD_SPYGLASS_MENU "DSVIEWER_MENU"
#define CAD_SPYGLASS_MIN_TRACK 128
#define CAD_SPYGLASS_LOGICAL_EXTENT 32767

// Pending command texts the SpyGlass leaves with the host.
#define CAD_COMMAND_ZOOM_ALL "'_zoom _v "
#define CAD_COMMAND_FLUSH "'_redrawall "

// What the SpyGlass needs of the host-window layer. Any member may be null: that part then does nothing
// (and the interactive zoom counts as not running).
typedef struct CadSpyGlassHost {
  void (*setPendingCommand)(const char* command);                     // CadSetPendingCommand
  void (*setPendingWindowEvent)(LONG x0, LONG y0, LONG x1, LONG y1);  // CadSetPendingWindowEvent
  void (*startInteractiveZoom)(void);  // menu item "Spy Glass" while no interactive zoom runs
  void (*endInteractiveZoom)(void);    // the same item, or a move, minimise or destroy, while one runs
  BOOL (*interactiveZoomRunning)(void);
  BOOL (*interactiveFlag)(void);         // request 23's interactive flag
  void (*invalidateDisplayLists)(void);  // "Flush": every display list counts as invalid
} CadSpyGlassHost;

// The table is copied; null installs the empty one.
void CadSetSpyGlassHost(const CadSpyGlassHost* host);

// The driver context whose device record gives the host's windows, palette and background brush; the
// module passes its own at open. Null detaches (the SpyGlass must be closed first).
void CadBindSpyGlass(CadDriverContext* context);

// Opens the SpyGlass: shows an existing one at its kept rectangle, else registers the class (once per
// load), creates the window with its menu and its surface, and shows it. Sets the Enabled setting. FALSE
// when no window could be made (no viewport, no driver context).
BOOL CadOpenSpyGlass(void);

// Closing (request 2 and the driver's end): ends a running interactive or zoom-dynamic zoom, destroys the
// window (its rectangle is kept in the settings), posts the buffer select (0, 0) and releases its surface,
// and enables the host's menu bar again. The module calls it before it releases the viewports and the
// acceleration path, so the SpyGlass never outlives them. Safe when closed.
void CadCloseSpyGlass(void);

// Request 25 (named command) on the request record bytes: "SWIFTVUE" (length at offset 4, text from 6,
// case-sensitive) opens the SpyGlass and answers status 1 at offset 2; anything else answers 0. A record
// too short for its text answers 0.
BOOL CadSpyGlassNamedCommand(BYTE* request, UINT bytes);

// Request 47's part: follow the viewport (a number other than the shown one, or a changed view flag).
// `viewportDeleted` repaints first (a viewport was deleted since the last poll).
void CadSpyGlassFollowViewport(WORD viewport, BOOL viewportDeleted);

// The viewport's window changed (request 40/103) or its list was redrawn (request 24): the frame is erased
// and drawn at its new place when the SpyGlass shows that viewport and no zoom runs.
void CadSpyGlassRedrawFrame(WORD viewport);
// A deleted viewport: forgotten when shown, and a repaint is wanted.
void CadSpyGlassViewportDeleted(WORD viewport);

// The viewport layer's links (window changed, viewport deleted) that reach the SpyGlass.
const CadViewportLinks* CadSpyGlassViewportLinks(void);

// Repaints now (InvalidateRect and UpdateWindow): how every "send WM_PAINT" of the driver is carried out.
void CadRepaintSpyGlass(void);

HWND CadSpyGlassWindow(void);
// Its own surface (not ready while closed).
const CadSurface* CadSpyGlassSurface(void);
WORD CadSpyGlassViewport(void);

// What tests and the dispatcher may look at.
typedef struct CadSpyGlassView {
  LONG range[4];      // x0, y0, x1, y1 (virtual)
  LONG frame[4];      // x0, y0, x1, y1 (virtual): the area the host shows
  LONG frameHalf[2];  // half width and half height of the zoom box it starts
  BOOL frameShown;
  RECT area;        // the drawing rectangle in client pixels (right and bottom inclusive)
  int paintState;   // 0 idle, 1 painting, 3 repaint wanted
  BOOL zoomActive;  // zoom-dynamic mode
  int zoomPhase;    // 0 idle, 1 moving, 2 sizing
  LONG box[4];      // the zoom box x0, y0, x1, y1 (virtual)
  LONG zoomFactor;  // virtual units per SpyGlass pixel, at least 1
} CadSpyGlassView;
CadSpyGlassView CadGetSpyGlassView(void);

// The drawing rectangle of a client area of `client` pixels for a viewport of aspect `aspect` (width /
// height; 0 or less takes the client's own): the largest such area, centred; never empty.
RECT CadSpyGlassDrawingArea(LONG clientWidth, LONG clientHeight, double aspect);

// The window procedure the module exports under this name.
extern "C" LRESULT CALLBACK SpyGlassWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
