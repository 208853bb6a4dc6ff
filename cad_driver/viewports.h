// Viewports: one record per viewport the host defines, with its device rectangle, its current window onto
// the drawing, the range of windows seen so far, its surface and its display list; the capture of the
// drawing window's visible pieces as surface clip lists; and the viewport entries of the display-list sink.
//
// Request records are read at their byte offsets and never past the size given. A request naming a viewport
// that does not exist, or a record too short for its fields, answers status 0 and posts nothing; one that
// succeeds returns TRUE and writes only its reply fields.
#pragma once

#include <windows.h>

#include "display_list.h"
#include "driver_context.h"
#include "hardware_path.h"

#define CAD_MAX_VIEWPORTS 32767

typedef struct CadViewport {
  struct CadViewport* next;
  WORD number;
  HRGN clipRegion;      // the device rectangle in the drawing window, or none
  LONG x0, y0, x1, y1;  // device rectangle, y growing upwards
  LONG width, height;
  LONG extentX, extentY;
  LONG windowX0, windowY0, windowX1, windowY1;  // virtual coordinates
  LONG view[8];
  WORD viewFlag;  // the SpyGlass shows only viewports with a non-zero flag
  LONG seenX0, seenX1, seenY0, seenY1;
  WORD repaint;
  DWORD scaleX, scaleY;  // 16.16: device pixels per window unit
  double aspect;
  DISPLAY_LIST list;
  CadSurface surface;
  // The surface clip list: left, top, right, bottom (16-bit, screen, inclusive) per rectangle.
  UINT clipCount;
  UINT clipCapacity;
  SHORT* clipRects;
} CadViewport;

// What the viewports need of the SpyGlass (any member may be null).
typedef struct CadViewportLinks {
  void (*windowChanged)(WORD viewport);    // the viewport's window changed (the SpyGlass redraws its frame)
  void (*viewportDeleted)(WORD viewport);  // forget it and repaint
} CadViewportLinks;

// The driver context (its device record) the viewports draw for; null detaches.
void CadBindViewports(CadDriverContext* context, const CadViewportLinks* links);

// Requests 38 and 102 (wide: 32-bit extents).
BOOL CadDefineViewportRequest(BYTE* request, UINT bytes, BOOL wide);
// Request 39.
BOOL CadDeleteViewportRequest(BYTE* request, UINT bytes);
// Requests 40 and 103 (wide: 32-bit window). Replies the number and 0.
BOOL CadSetWindowRequest(BYTE* request, UINT bytes, BOOL wide);
// Request 44.
BOOL CadViewParametersRequest(BYTE* request, UINT bytes);
// Request 66.
BOOL CadMoveViewportRequest(BYTE* request, UINT bytes);

// Moves the seen range to take in the window (x0, y0, x1, y1).
void CadUpdateSeenRange(CadViewport* viewport, LONG x0, LONG y0, LONG x1, LONG y1);

CadViewport* CadFindViewport(WORD number);
CadViewport* CadFirstViewport(void);
WORD CadViewportCount(void);
CadViewport* CadCurrentViewport(void);
// Selects the viewport's surface and posts its clip rectangle, clip list and window. Null selects the
// full-screen surface.
void CadMakeViewportCurrent(CadViewport* viewport);

// Captures the visible pieces of the drawing window for the current viewport (mode 0) or the full screen
// (mode 2) and installs them as the surface's clip list. The mode served, or -1 when nothing was captured.
int CadCaptureClipRects(CadCaptureMode mode);
// Posts, on the current surface, the clip rectangle of the mode's last capture (screen coordinates) and its
// window: the current viewport's (mode 0) or the store's.
BOOL CadPostCapturedClip(CadCaptureMode mode);
// The SpyGlass capture (mode 1): the window and its drawing area (client coordinates), onto its surface;
// only when its store is stale.
int CadCaptureSpyGlass(HWND window, const RECT* area, CadSurface* surface);

// A virtual point of the viewport's window on the target rectangle (left, top = y0, right, bottom = y1,
// inclusive, y growing upwards); outside it, the left or the top edge.
POINT CadMapVirtualPoint(const CadViewport* viewport, LONG x, LONG y, const RECT* target);

// Flush hooks of the hardware batch: the viewport surfaces are prepared before a post and the current
// viewport restored after.
void CadInstallViewportFlushHooks(void);

// Releases every viewport: display lists, surfaces with their acceleration handles, regions, clip lists,
// records, and the highlight and dotted lists.
void CadReleaseViewports(void);

// ---- Display-list sink entries (context unused).
DISPLAY_LIST* CadSinkSelectViewport(void* context, WORD viewport);
DISPLAY_LIST* CadSinkViewportList(void* context, WORD viewport);
WORD CadSinkViewportCount(void* context);
WORD CadSinkNextViewport(void* context, WORD previous);
BOOL CadSinkViewportWindow(void* context, WORD viewport, DL_BOX* window);
