// Resource numbers of m_pvue.dll, the navigator's resource module, and the
// commands and control ids the navigator shares with it. The module's script
// (outside/resources/m_pvue) includes this header too, so it holds #defines only.
#pragma once

// The options dialog and the navigator's keys.
#define IDD_PVUE_OPTIONS 101
#define IDR_PVUE_KEYS 118

// Strings.
#define IDS_PVUE_ERROR_CAPTION 102
#define IDS_PVUE_REGISTER_FAILED 103
#define IDS_PVUE_CREATE_FAILED 104
#define IDS_PVUE_NO_LIBRARY 105
#define IDS_PVUE_NO_ENTRY_POINT 106
#define IDS_PVUE_MENU_REFRESH 108
#define IDS_PVUE_TITLE 109  // "OVX Panovue": the tray switcher finds the window by it
#define IDS_PVUE_MENU_OPTIONS 110
#define IDS_PVUE_SAVE_FAILED 111
#define IDS_PVUE_TIP_ZOOM_IN 112  // tooltips of ID_PVUE_ZOOM_IN to ID_PVUE_WINDOW_LIST, in order
#define IDS_PVUE_TIP_ZOOM_OUT 113
#define IDS_PVUE_TIP_FEATURE 114
#define IDS_PVUE_TIP_WINDOW_LIST 115
#define IDS_PVUE_MENU_CENTER_CURSOR 116
#define IDS_PVUE_MENU_DISPLAY 117

// Toolbar buttons and keys (WM_COMMAND).
#define ID_PVUE_ZOOM_IN 40001
#define ID_PVUE_ZOOM_OUT 40002
#define ID_PVUE_FEATURE 40003
#define ID_PVUE_WINDOW_LIST 40004
#define ID_PVUE_REFRESH 40007

// System menu items (WM_SYSCOMMAND).
#define IDM_PVUE_REFRESH 2001
#define IDM_PVUE_OPTIONS 2002
#define IDM_PVUE_CENTER_CURSOR 40005
#define IDM_PVUE_DISPLAY 40006

// Options dialog controls.
#define IDC_PVUE_SNAP 1000
#define IDC_PVUE_FLOW_SNAP 1001
#define IDC_PVUE_UPPER_LEFT 1003
#define IDC_PVUE_UPPER_RIGHT 1004
#define IDC_PVUE_LOWER_LEFT 1005
#define IDC_PVUE_LOWER_RIGHT 1006
#define IDC_PVUE_SHOW_DESKTOP 1007
#define IDC_PVUE_SHOW_TOOLBAR 1008
#define IDC_PVUE_SHOW_BOTH 1009
