// Shared between host_window.cpp and interactive_zoom.cpp.
#pragma once

#include <windows.h>

#include "host_window.h"

BYTE* CadHostDevice(void);
HWND CadHostMainWindow(void);
HWND CadHostDrawWindow(void);
const CadHostLinks* CadHostLinksInUse(void);  // never null
