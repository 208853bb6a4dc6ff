// The driver context (the driver's own block, one per open driver), the host's device record read and
// written field by field at its byte offsets, the special-colour table and the three clip-rectangle stores.
#pragma once

#include <windows.h>

// ---- Device record: owned by the host, never overlaid by a structure.

#define CAD_DEVICE_RECORD_BYTES 172

#define CAD_DEV_DRAW_DC 0
#define CAD_DEV_COPY_DC 4
#define CAD_DEV_COPY_BITMAP 8
#define CAD_DEV_MAIN_WINDOW 16
#define CAD_DEV_DRAW_WINDOW 20
#define CAD_DEV_PALETTE 56
#define CAD_DEV_BACKGROUND 64
#define CAD_DEV_BACKGROUND_BRUSH 68
#define CAD_DEV_MENU_TEXT 72
#define CAD_DEV_MENU_BACKGROUND 76
#define CAD_DEV_MENU_BRUSH 80
#define CAD_DEV_WIDTH 84
#define CAD_DEV_HEIGHT 86
#define CAD_DEV_LAYOUT 102
#define CAD_DEV_NO_BACKING 104
#define CAD_DEV_HOST_FLAGS 124
#define CAD_DEV_DRIVER_FLAGS 128
#define CAD_DEV_RENDER_VIEWPORT 160
#define CAD_DEV_XOR_COLOUR 168

#define CAD_DRIVER_MIRROR 0x01  // repeat every GDI drawing in the backing copy
#define CAD_DRIVER_OPEN 0x10

WORD CadDeviceWord(const BYTE* device, UINT offset);
DWORD CadDeviceDword(const BYTE* device, UINT offset);
void CadSetDeviceWord(BYTE* device, UINT offset, WORD value);
void CadSetDeviceDword(BYTE* device, UINT offset, DWORD value);
// Handles kept in the record as 32-bit values.
HDC CadDeviceDC(const BYTE* device, UINT offset);
HWND CadDeviceWindow(const BYTE* device, UINT offset);
HGDIOBJ CadDeviceObject(const BYTE* device, UINT offset);
BOOL CadDeviceMirrors(const BYTE* device);

// ---- Clip-rectangle stores

#define CAD_CLIP_STORE_FIRST_CAPACITY 50
#define CAD_CLIP_STORE_GROWTH 50

typedef enum CadCaptureMode {
  CAD_CAPTURE_VIEWPORT = 0,
  CAD_CAPTURE_SPYGLASS = 1,
  CAD_CAPTURE_FULL_SCREEN = 2,
} CadCaptureMode;

typedef struct CadClipStore {
  HWND window;
  HDC dc;
  HRGN region;
  RECT capture;  // in the window's client coordinates, right and bottom inclusive
  DWORD count;   // rectangles captured
  RECT* rects;   // capacity rectangles (screen coordinates, inclusive)
  DWORD capacity;
  POINT screenTopLeft, screenBottomRight;  // the capture rectangle's corners on the screen
  LONG post[4];                            // the window to post: x0, y1, x1, y0
  BOOL stale;
  BOOL clipToClient;  // intersect with the drawing window's client area at the next capture
} CadClipStore;

// ---- Driver context

#define CAD_TEXT_BUFFER 100
#define CAD_SPECIAL_COLOURS 17

typedef struct CadDriverContext {
  SHORT maxX, maxY;  // graphics area: width - 1 and height - 1
  char text[CAD_TEXT_BUFFER];
  SHORT menuLine, menuLines, pendingChars, menuPenX, menuPenY, menuColumnX;
  SHORT windowWidth, windowHeight;
  LONG clearRect[4];                          // left, top, right, bottom
  SHORT specialColours[CAD_SPECIAL_COLOURS];  // codes -2 .. -18
  SHORT* specialColourTable;                  // points at specialColours
  SHORT penColour, penStyle;                  // the pen is rebuilt only when either changes
  BYTE* device;                               // the open driver's device record
  HPEN drawPen;
  HBRUSH drawBrush;
  HPEN copyPen;
  HBRUSH copyBrush;
  SHORT brushColour, brushStyle;  // the fill brush is rebuilt only when either changes
} CadDriverContext;

// Driver-wide state the viewport and drawing code share with the dispatcher.
typedef struct CadDriverState {
  CadClipStore stores[3];  // by CadCaptureMode
  BOOL pendingClear;       // the backing copy is cleared at the next redraw request
  BOOL clearedOnce;        // highlight lines have cleared the window since the last full repaint
  BOOL hostMinimised;      // the host's main window is iconic
} CadDriverState;

CadDriverState* CadState(void);

// A zero-filled context, its special-colour table pointer set, and the three stores' first arrays. Null
// when memory runs out (nothing is then held).
CadDriverContext* CadCreateDriverContext(void);
// Frees the context and the three stores' arrays.
void CadReleaseDriverContext(CadDriverContext* context);
// Fills the special-colour table (at open).
void CadFillSpecialColours(CadDriverContext* context);
// A colour code below -1 through the table; others unchanged. Codes past -18 give 1.
SHORT CadContextColour(const CadDriverContext* context, SHORT code);
// Marks the three stores stale (at open).
void CadMarkCaptureStoresStale(void);
