// The navigator program's own resources (ovxPVue.EXE).
#pragma once

#define IDI_PVUE 101
// Toolbar pictures, four square images each, chosen by the zoom (navgeom::ToolbarBitmapForZoom).
#define IDB_PVUE_TOOLBAR_ZOOM1 102  // 80 x 20
#define IDB_PVUE_TOOLBAR_ZOOM2 103  // 40 x 10
#define IDB_PVUE_TOOLBAR_ZOOM4 104  // 20 x 5
