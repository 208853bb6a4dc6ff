// OVXMON.DLL, the Monitor page's in-process server: the module-wide state that the server, the page and the
// page's helpers share. One page per process, so one copy of everything.
#pragma once

#include <windows.h>

#include <prsht.h>

#include "feature_library.h"

// {6A47A581-28AC-11CF-B09F-0020AFE66457}
extern const CLSID CLSID_OvxMonitorPage;

// Factories plus extension objects alive (and the page until its release); DllCanUnloadNow answers from it.
extern LONG g_cLiveObjects;
// This module: the test pattern's template 101 is its own.
extern HINSTANCE g_hModule;
// "M_MON.DLL" once AddPages loaded it: the page's templates, icon, strings and bitmaps.
extern HMODULE g_hResourceModule;
// OVXCTRL.DLL as AddPages bound it.
extern features::FeatureLibrary g_featureLibrary;
// 1 once the driver said that its mode records carry their own colour depth; never goes back to 0.
extern DWORD g_dwPerModeDepth;

inline constexpr char kResourceModuleName[] = "M_MON.DLL";

// The page's dialog procedure (monitor_page.cpp).
INT_PTR CALLBACK MonitorPageProc(HWND hwndDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
// The page's release callback: the page counts as a live object until the sheet releases it.
UINT CALLBACK MonitorPageCallback(HWND hwnd, UINT uMsg, LPPROPSHEETPAGEA ppsp);

// Binds the feature control library, writing the debugger text of the first missing entry point. TRUE when every
// entry point was found; otherwise `library` is left empty.
BOOL BindMonitorFeatures(features::FeatureLibrary* library);

// A resource-module string into `buffer` ("" when it is missing).
LPSTR LoadModuleString(UINT id, LPSTR buffer, int size);
