// The module's own wiring of the SpyGlass, the host-window layer and the viewports (module_links.cpp).
#pragma once

#include <windows.h>

#include "driver_context.h"
#include "viewports.h"

// The viewports' links: a changed window redraws the SpyGlass frame, a deleted viewport is noted for the poll.
const CadViewportLinks* CadModuleViewportLinks(void);
// Binds the SpyGlass to the context and gives it the host-window layer (null unbinds; close it first).
void CadBindModule(CadDriverContext* context);
// The hook and the main window's subclass, with the links to the SpyGlass and the dispatcher.
BOOL CadInstallModuleHostWindow(HMODULE module, BYTE* device);
