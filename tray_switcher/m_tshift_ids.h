// Resource numbers of m_tshift.dll, the tray switcher's resource module. The
// module's script (outside/resources/m_tshift) includes this header too, so it
// holds #defines only.
#pragma once

#define IDI_TSHIFT 101  // tray and class icon
#define IDD_TSHIFT_CONFIRM 104
#define IDD_TSHIFT_RESTART 3000
#define IDC_TSHIFT_RESTART_NOW 3009

// Strings.
#define IDS_TSHIFT_ERROR_CAPTION 2008
#define IDS_TSHIFT_REGISTER_FAILED 2009
#define IDS_TSHIFT_CREATE_FAILED 2010
#define IDS_TSHIFT_NO_LIBRARY 2011
#define IDS_TSHIFT_NO_ENTRY_POINT 2029
#define IDS_TSHIFT_SWITCH_WARNING 2035
#define IDS_TSHIFT_UNDONE 2036
#define IDS_TSHIFT_NOTICE_CAPTION 2037
#define IDS_TSHIFT_NO_SCHEME_TIP 2038
#define IDS_TSHIFT_MENU_DISPLAY 2039
#define IDS_TSHIFT_SWITCH_FAILED 2040  // a mode change failed and the settings were put back
#define IDS_TSHIFT_MENU_EXIT 2041
#define IDS_TSHIFT_MENU_NAVIGATOR 2042

// Menu commands.
#define IDM_TSHIFT_DISPLAY 40001
#define IDM_TSHIFT_EXIT 40003
#define IDM_TSHIFT_NAVIGATOR 40004
#define IDM_TSHIFT_FIRST_SCHEME 41000
