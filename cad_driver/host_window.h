// How the driver follows the host's windows and talks back to it: the window-procedure hook on the host's
// thread, the subclassed main window, the interactive zoom in the subclassed drawing window, and the pending
// command string and window event the host collects with its input poll (requests 47, 65 and 104).
//
// Everything runs on the host's user-interface thread, between requests.
#pragma once

#include <windows.h>

#include "viewports.h"

#ifdef __cplusplus
extern "C" {
#endif

// The module exports these three under these names.
LRESULT CALLBACK HookDLL(int code, WPARAM wParam, LPARAM lParam);  // WH_CALLWNDPROC, CWPSTRUCT in lParam
LRESULT CALLBACK OtherAcadWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);  // main window
LRESULT CALLBACK OwnAcadWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);    // drawing window

#ifdef __cplusplus
}
#endif

// The pending commands (the leading apostrophe and the trailing blank are part of the text).
#define CAD_COMMAND_REDRAWALL "'redrawall "     // Options dialog
#define CAD_COMMAND_ZOOM_ALL "'_zoom _v "       // Zoom All
#define CAD_COMMAND_FLUSH "'_redrawall "        // Flush

// Messages refused while the host is minimised (caption 218).
#define CAD_MSG_MINIMISED_ZOOM_DYNAMIC 214
#define CAD_MSG_MINIMISED_ZOOM_DOWN 215
#define CAD_MSG_MINIMISED_ZOOM_ALL 216
#define CAD_MSG_MINIMISED_FLUSH 217
#define CAD_MSG_MINIMISED_SPY_GLASS 220

// Poll reply type of a pending window event (request 47, offset 6).
#define CAD_POLL_WINDOW_EVENT 4

// What the host window code needs of the SpyGlass and the dispatcher (any member may be null).
typedef struct CadHostLinks {
  HWND (*spyGlassWindow)(void);        // null while the SpyGlass is closed
  HMENU (*spyGlassMenu)(void);
  CadViewport* (*spyGlassViewport)(void);  // the viewport the SpyGlass shows
  CadSurface* (*spyGlassSurface)(void);
  const RECT* (*spyGlassRect)(void);   // its kept screen rectangle (for putting it back on top or not)
  void (*repaintSpyGlass)(void);
  // Request 47 with a non-zero viewport number while the SpyGlass is open: repaint when a viewport was
  // deleted since the last poll, then follow the number.
  void (*pollSpyGlass)(WORD viewport);
  BOOL (*interactive)(void);           // the interactive flag of request 23
  void (*refreshViewport)(void);       // a message for the drawing window: refresh the current viewport
  void (*stopTraversal)(void);         // a SpyGlass paint still running
} CadHostLinks;

// Window flags shared with the SpyGlass and the dispatcher.
typedef struct CadHostFlags {
  BOOL minimised;       // the host was minimised through its system menu (and is not restored yet)
  BOOL restorePending;  // a restore was asked for and its WM_SIZE has not come yet
  BOOL busy;            // an interactive or SpyGlass zoom owns the mouse
  BOOL backgroundErased;  // the drawing window erased its background since the flag was last cleared
} CadHostFlags;

CadHostFlags* CadHostWindowFlags(void);

// Installs the hook on the calling thread (the procedure named "HookDLL" in `module`, or this one when the
// module has none) and subclasses the main window of the device record (offset 16). FALSE when the hook
// could not be set (nothing is then installed).
BOOL CadInstallHostWindow(HMODULE module, BYTE* device, const CadHostLinks* links);
// Ends a running interactive zoom, removes the hook and gives the main window its procedure back.
void CadRemoveHostWindow(void);

// The host's main window is minimised: IsIconic, or minimised through its system menu and not restored.
BOOL CadHostMinimised(void);
// Shows message `number` (214 to 220) with caption 218 and returns TRUE when the host is minimised.
BOOL CadRefuseWhileMinimised(UINT number);

// ---- Pending command and window event

// Leaves one command for the next input poll (null clears it). A later command replaces an earlier one.
void CadSetPendingCommand(const char* command);
const char* CadPendingCommand(void);
// Raises a window event (x0, y0, x1, y1 in virtual coordinates; y0 below y1): the host sees type 4 at its next
// poll and fetches the rectangle with request 65 or 104.
void CadSetPendingWindowEvent(LONG x0, LONG y0, LONG x1, LONG y1);
BOOL CadWindowEventPending(void);
void CadClearPending(void);

// Request 47: viewport number at 2 (in and out), flags at 6, command text from 8. A command whose text with
// its NUL does not fit the record stays pending. FALSE when the record is too short for its fields.
BOOL CadPollInputRequest(BYTE* request, UINT bytes);
// Requests 65 (16-bit: reply 4, rectangle 6 to 12, viewport 14) and 104 (wide, 32-bit: reply 4, rectangle 6
// to 18, viewport 22). The event is cleared once delivered. FALSE when the record is too short.
BOOL CadFetchWindowEventRequest(BYTE* request, UINT bytes, BOOL wide);

// ---- Menus greyed while a zoom owns the mouse

// Greys every item of the host's menu bar, remembering each item's own state.
void CadGreyHostMenuBar(void);
// Gives every item greyed by CadGreyHostMenuBar its earlier state back (items the host had greyed stay so).
void CadRestoreHostMenuBar(void);

// ---- Interactive zoom in the drawing window

// SpyGlass menu item "Spy Glass" (101): starts the zoom, or ends it when it runs. Refused with message 220
// while the host is minimised; ignored while the interactive flag is set or when no viewport exists.
void CadToggleInteractiveZoom(void);
BOOL CadInteractiveZoomRunning(void);
// Ends a running zoom without raising an event.
void CadEndInteractiveZoom(void);

typedef struct CadZoomBox {
  int phase;               // 0 idle, 1 moving the box, 2 sizing it
  BOOL firstClick;         // the viewport is prepared at the first click
  BOOL shown;              // the box is drawn (XOR)
  LONG centreX, centreY;   // virtual coordinates
  LONG halfWidth, halfHeight;
  LONG factor;             // virtual units per pixel
  LONG sizingStartX, sizingStartHalfWidth;
  LONG drawn[4];           // the box as drawn: x0, y0, x1, y1
  BOOL drawnSizing;        // drawn with the sizing arrow
  BOOL markerShown;        // the box is narrower than the viewport's device width
  RECT area;               // the mouse area: the viewport's region box, inclusive
  LONG savedWindow[4];     // the viewport's window before the zoom
  LONG replayWindow[4];    // the window animated frames replay
  BYTE buffer;             // animation buffer shown: 1 or 2 (0 before the first frame)
  WORD viewport;
} CadZoomBox;

const CadZoomBox* CadInteractiveZoomBox(void);
// Erases a shown zoom box (request 135 copies the drawing window without it); the zoom carries on and draws
// the box again at the next mouse move.
void CadHideInteractiveZoomBox(void);
