// The Monitor page's customisation mode: its module-wide state, shared by the mode (customisation_mode.cpp) and
// the mode test (mode_test.cpp).
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "customisation_tree.h"
#include "monitor_db/monitor_tree.h"

inline constexpr int kCustomisationImageCount = 4;  // model, resolution, colour depth, zoom

struct CUSTOMISATION_STATE {
  monitor_db::MonitorModel* pModel;       // the database model being customised, or none
  monitor_db::MonitorModel* pEditedCopy;  // every change goes here until it is saved
  RESOLUTION_GROUP* pTree;
  CUSTOMISATION_VIEW view;
  HTREEITEM hItem;  // the last item selected in the customisation tree
  LONG testResolution;
  DWORD testDepth, testZoom;  // 0: not set
  BOOL fChanged;              // a merge or an adjusted test since the last save
  BOOL fSaved;                // result of the last save dialog a leave ran in this customisation
  HIMAGELIST hImages;
  HBITMAP hBitmaps[kCustomisationImageCount];
};

extern CUSTOMISATION_STATE g_custom;

inline DWORD HandleOfItem(HTREEITEM hItem) { return static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(hItem)); }
inline HTREEITEM ItemOfHandle(DWORD handle) { return reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(handle)); }

// Shows the refresh rate, line rate and pixel clock of the item's timing (1085, 1086, 1046 with their captions).
void ShowTimingRates(HWND hwndPage, DWORD handle);

// ---- mode_test.cpp ----
// Command 1003: the selected timing shown live on the test pattern, the display put back as it was afterwards.
void RunModeTest(HWND hwndPage);
// "Display Resolution" of HKLM "SOFTWARE\\Orvane\\Deskforge\\Current Settings", for the six table sizes only.
void WriteDisplayResolution(LONG width, LONG height);
