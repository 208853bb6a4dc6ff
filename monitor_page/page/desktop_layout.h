// The desktop layout kept around a mode test: desktop icon positions, the placement of every visible top-level
// window and the property sheet's rectangle, saved before the display changes and put back afterwards.
#pragma once
#include <windows.h>

// One visible top-level window, in enumeration order (topmost first).
typedef struct tagSAVED_WINDOW {
    HWND hwnd;
    WINDOWPLACEMENT placement;
    struct tagSAVED_WINDOW *prev;
    struct tagSAVED_WINDOW *next;
} SAVED_WINDOW;

// The caller owns the two slots; both are empty between tests. Returns TRUE when it saved, FALSE when it refused.
BOOL SaveDesktopLayout(SAVED_WINDOW **ppWindowList, LPVOID *ppIconBlock, HWND hwndPage);
// Returns TRUE when it restored, FALSE when there was nothing to put back.
BOOL RestoreDesktopLayout(SAVED_WINDOW **ppWindowList, LPVOID *ppIconBlock, HWND hwndPage);
