#include <windows.h>

#include "desktop_layout.h"

// Placeholder until the keeper is written: nothing is saved, so nothing is restored.
BOOL SaveDesktopLayout(SAVED_WINDOW **, LPVOID *, HWND) { return FALSE; }
BOOL RestoreDesktopLayout(SAVED_WINDOW **, LPVOID *, HWND) { return FALSE; }
