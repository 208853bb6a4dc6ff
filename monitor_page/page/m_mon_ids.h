// Resource numbers of M_MON.DLL, the Monitor page's resource module, and the
// control ids of its dialogs. The page addresses every item by these numbers;
// the module's script (outside/resources/m_mon) includes this header too, so
// it holds #defines only.
#pragma once

// Dialog templates.
#define IDD_MONITOR_PAGE 101      // the page; its caption is the tab's title
#define IDD_TIMING_PANEL 0x67     // timing adjustment panel over the test pattern
#define IDD_CONFIRM_MONITOR 0x6D  // keep the new monitor settings? (15-second timer)
#define IDD_BUILD_DATABASE 0x70   // progress while OVX.MON is read
#define IDD_SAVE_USER_MODEL 0x71  // name of a new user-defined model

#define IDI_MONITOR_PAGE 102          // the page's tab icon
#define IDR_TIMING_PANEL_KEYS 0x72    // accelerators of the timing panel

// Bitmaps. Tree images are 16 x 16, masked by white.
#define IDB_TREE_ROOT 106
#define IDB_TREE_MANUFACTURER 107
#define IDB_TREE_MODEL 108
#define IDB_TREE_RESOLUTION 109
#define IDB_TREE_DEPTH 110
#define IDB_TREE_ZOOM 0x6F
#define IDB_LEAVE_CUSTOMISATION 114  // picture of button IDC_LEAVE_CUSTOMISATION
// Transparent radio buttons: pure blue (RGB 0, 0, 255) shows the page behind.
#define IDB_RADIO_CHECKED 117
#define IDB_RADIO_UNCHECKED 118
#define IDB_RADIO_DISABLED_CHECKED 119
#define IDB_RADIO_DISABLED_UNCHECKED 120
// The timing panel's adjustment buttons, normal and disabled pictures.
#define IDB_MOVE_UP 121
#define IDB_MOVE_DOWN 122
#define IDB_MOVE_RIGHT 123
#define IDB_MOVE_LEFT 124
#define IDB_WIDER 125
#define IDB_TALLER 126
#define IDB_NARROWER 127
#define IDB_SHORTER 128
#define IDB_WIDER_DISABLED 129
#define IDB_TALLER_DISABLED 130
#define IDB_MOVE_DOWN_DISABLED 131
#define IDB_MOVE_LEFT_DISABLED 132
#define IDB_MOVE_RIGHT_DISABLED 133
#define IDB_MOVE_UP_DISABLED 134
#define IDB_NARROWER_DISABLED 135
#define IDB_SHORTER_DISABLED 136

// Strings.
#define IDS_SAVE_QUESTION_TITLE 1       // caption of IDS_ASK_SAVE_CHANGES
#define IDS_TREE_ROOT 5                 // label of the database tree's root
#define IDS_MENU_CUSTOMISE 16           // context-menu entry that starts customisation
#define IDS_DEPTH_8 17                  // colour-depth items of the customisation tree
#define IDS_DEPTH_16 18
#define IDS_DEPTH_24 19
#define IDS_DEPTH_32 20
#define IDS_ZOOM_1 21                   // zoom items of the customisation tree
#define IDS_ZOOM_2 22
#define IDS_ZOOM_4 23
#define IDS_WARNING_TITLE 24            // caption of warning boxes
#define IDS_DATABASE_NOT_BUILT 25       // OVX.MON could not be read
#define IDS_MODE_FILE_NOT_WRITTEN 27    // OVX.INF could not be written
#define IDS_CACHE_NOT_READ 29           // OVX.BIN could not be read
#define IDS_MENU_SPLIT_DEPTH 32         // customisation context menu, command 40002
#define IDS_MENU_SPLIT_ZOOM 33          // command 40004
#define IDS_MENU_MERGE_DEPTHS 34        // command 40003
#define IDS_MENU_MERGE_ZOOM 35          // command 40005
#define IDS_ASK_SAVE_CHANGES 36         // leaving customisation after changes
#define IDS_MODE_FILE_NOT_READ 37       // OVX.INF could not be read
#define IDS_USER_DEFINED 38             // label of the "User-Defined" manufacturer
#define IDS_PROPOSED_NAME_FORMAT 39     // wsprintf format of (manufacturer, model)
#define IDS_NAME_EMPTY 41
#define IDS_QUESTION_TITLE 42           // caption of IDS_ASK_CHOOSE_MONITOR and IDS_ASK_REPLACE_MODEL
#define IDS_ASK_REPLACE_MODEL 43
#define IDS_UNKNOWN_MONITOR 44          // description when Windows has no monitor recorded
#define IDS_ASK_CHOOSE_MONITOR 45
#define IDS_DESK_SETTINGS_TITLE 46      // the Display control panel's titles the assistant looks for
#define IDS_DESK_DISPLAY_TYPE_TITLE 47
#define IDS_DESK_SELECT_DEVICE_TITLE 10093
#define IDS_CONFIRM_NOTICE_TITLE 10095  // notice shown before the confirmation dialog
#define IDS_CONFIRM_NOTICE 10096
#define IDS_WIDTH_NOT_SUPPORTED 10097   // the monitor cannot show the current display width
#define IDS_NAME_TOO_LONG 10098
#define IDS_NAME_TOO_LONG_TITLE 10099
#define IDS_PATTERN_RED 10100           // labels of the test pattern's colour bands
#define IDS_PATTERN_GREEN 10101
#define IDS_PATTERN_BLUE 10102
#define IDS_STANDARD_TYPES 10103        // label of the "(Standard monitor types)" manufacturer
#define IDS_MODEL_NOT_DELETED 10104     // OVX.MON could not be changed: the model stays
#define IDS_BACKUP_NOT_RESTORED 10105   // OVX.INF.BAK could not go back over OVX.INF: it is kept
#define IDS_MODEL_NOT_SAVED 10106       // OVX.MON could not take the user-defined model

// Controls of IDD_MONITOR_PAGE.
#define IDC_VIEW_FRAME 1000             // group box over the view choice
#define IDC_WINDOWS_MONITOR 1001        // radio: the monitor type Windows recorded
#define IDC_DATABASE_MONITOR 1002       // radio: a model from the monitor database
#define IDC_WINDOWS_DESCRIPTION 1013    // the Windows monitor's description
#define IDC_MONITOR_TREE 1008           // database tree, or a model's timings while customising
#define IDC_DELETE_MODEL 1007           // push button: delete the selected user-defined model
#define IDC_CUSTOMISE 1089              // push button: customise the selected model
// The refresh table, shown for a selected model.
#define IDC_TABLE_TITLE 1014
#define IDC_TABLE_SUBTITLE 1015
#define IDC_TABLE_RESOLUTION_HEADING 1104
#define IDC_TABLE_REFRESH_HEADING 1016
#define IDC_TABLE_RULE 1029             // etched line under the headings
#define IDC_TABLE_COLUMN_RULE 1030      // etched line between the columns
#define IDC_TABLE_RESOLUTION_640X480 1017
#define IDC_TABLE_RESOLUTION_800X600 1018
#define IDC_TABLE_RESOLUTION_1024X768 1019
#define IDC_TABLE_RESOLUTION_1152X864 1020
#define IDC_TABLE_RESOLUTION_1280X1024 1021
#define IDC_TABLE_RESOLUTION_1600X1200 1022
#define IDC_TABLE_REFRESH_640X480 1023
#define IDC_TABLE_REFRESH_800X600 1024
#define IDC_TABLE_REFRESH_1024X768 1025
#define IDC_TABLE_REFRESH_1152X864 1026
#define IDC_TABLE_REFRESH_1280X1024 1027
#define IDC_TABLE_REFRESH_1600X1200 1028
// Resolution index i (0 to 5) has caption IDC_TABLE_RESOLUTION_FIRST + i and value IDC_TABLE_REFRESH_FIRST + i.
#define IDC_TABLE_RESOLUTION_FIRST IDC_TABLE_RESOLUTION_640X480
#define IDC_TABLE_REFRESH_FIRST IDC_TABLE_REFRESH_640X480
// Customisation mode, hidden otherwise.
#define IDC_TEST_TIMING 1003            // push button: test the selected timing
#define IDC_TEST_FRAME 1031             // group box titling the selected timing and its test
#define IDC_SAVE_MODEL 1006             // push button: save as a user-defined model (IDD_SAVE_USER_MODEL)
#define IDC_LEAVE_CUSTOMISATION 1032    // owner-drawn button with IDB_LEAVE_CUSTOMISATION
#define IDC_TIMING_REFRESH_CAPTION 1082
#define IDC_TIMING_REFRESH 1085
#define IDC_TIMING_LINE_RATE_CAPTION 1083
#define IDC_TIMING_LINE_RATE 1086
#define IDC_TIMING_PIXEL_CLOCK_CAPTION 1088
#define IDC_TIMING_PIXEL_CLOCK 1046

// Controls of IDD_TIMING_PANEL (besides IDOK and IDCANCEL). Horizontal values are in display units.
#define IDC_ADJUST_REFRESH_LIST 1004    // drop-down list of built-in refresh rates
#define IDC_ADJUST_MOVE_UP 1036         // vertical position: front porch +4, back porch -4
#define IDC_ADJUST_MOVE_RIGHT 1037      // horizontal position: front porch -a, back porch +a
#define IDC_ADJUST_MOVE_LEFT 1038       // horizontal position: front porch +a, back porch -a
#define IDC_ADJUST_MOVE_DOWN 1039       // vertical position: front porch -4, back porch +4
#define IDC_ADJUST_TALLER 1040          // vertical blanking narrower
#define IDC_ADJUST_NARROWER 1041        // horizontal blanking wider
#define IDC_ADJUST_WIDER 1042           // horizontal blanking narrower
#define IDC_ADJUST_SHORTER 1043         // vertical blanking wider
#define IDC_ADJUST_UNDO 1044
#define IDC_ADJUST_RESTORE 1045
#define IDC_ADJUST_V_FRONT_PORCH 1049
#define IDC_ADJUST_V_FRONT_PORCH_SPIN 1050
#define IDC_ADJUST_V_BACK_PORCH 1051
#define IDC_ADJUST_V_BACK_PORCH_SPIN 1052
#define IDC_ADJUST_V_SYNC 1059
#define IDC_ADJUST_V_SYNC_SPIN 1055
#define IDC_ADJUST_V_DISPLAY 1056       // read-only
#define IDC_ADJUST_H_FRONT_PORCH 1102
#define IDC_ADJUST_H_FRONT_PORCH_SPIN 1065
#define IDC_ADJUST_H_BACK_PORCH 1060
#define IDC_ADJUST_H_BACK_PORCH_SPIN 1061
#define IDC_ADJUST_H_SYNC 1068
#define IDC_ADJUST_H_SYNC_SPIN 1064
#define IDC_ADJUST_H_DISPLAY 1069       // read-only
#define IDC_ADJUST_PIXEL_CLOCK 1103     // kHz
#define IDC_ADJUST_PIXEL_CLOCK_SPIN 1047
#define IDC_ADJUST_REFRESH 1054         // Hz
#define IDC_ADJUST_REFRESH_SPIN 1063
#define IDC_ADJUST_LINE_RATE 1058       // kHz
#define IDC_ADJUST_LINE_RATE_SPIN 1067
#define IDC_ADJUST_H_SYNC_POSITIVE 1078 // check box: checked = polarity 0
#define IDC_ADJUST_V_SYNC_POSITIVE 1077
#define IDC_ADJUST_APPLY 1072           // apply the edited fields
#define IDC_ADJUST_DETAILS 1075         // collapse/expand; its text ends in " >>" or " <<"
#define IDC_ADJUST_COLLAPSE_MARK 1076   // the collapsed panel ends at this control's lower edge

// IDD_BUILD_DATABASE and IDD_SAVE_USER_MODEL (IDD_CONFIRM_MONITOR has only IDYES and IDNO).
#define IDC_BUILD_PROGRESS 1033         // progress bar
#define IDC_MODEL_NAME 1034             // edit: the new model's name
#define IDC_SAVE_NAME 1035              // push button: save under that name

// Commands. The page's context menus (built from the strings above):
#define ID_CUSTOMISE_MODEL 40001
#define ID_SPLIT_DEPTH 40002
#define ID_MERGE_DEPTHS 40003
#define ID_SPLIT_ZOOM 40004
#define ID_MERGE_ZOOM 40005
// The timing panel's keys (IDR_TIMING_PANEL_KEYS). Arrow commands step the focused field, or
// select its text, and otherwise press the matching adjustment button.
#define ID_KEY_LEFT 40006               // select field text / IDC_ADJUST_MOVE_LEFT
#define ID_KEY_UP 40007                 // step field up / IDC_ADJUST_MOVE_UP
#define ID_KEY_DOWN 40008               // step field down / IDC_ADJUST_MOVE_DOWN
#define ID_KEY_RIGHT 40009              // select field text / IDC_ADJUST_MOVE_RIGHT
#define ID_KEY_TALLER 40010             // step field up / IDC_ADJUST_TALLER
#define ID_KEY_SHORTER 40011            // step field down / IDC_ADJUST_SHORTER
#define ID_KEY_NARROWER 40012           // select field text / IDC_ADJUST_NARROWER
#define ID_KEY_WIDER 40013              // select field text / IDC_ADJUST_WIDER
#define ID_KEY_RESTORE 40014
#define ID_KEY_OK 40015
#define ID_KEY_UNDO 40016
#define ID_KEY_CANCEL 40017
#define ID_KEY_NOTHING 40018            // a key that does nothing
#define ID_KEY_APPLY 40019
#define ID_KEY_DETAILS 40020
#define ID_KEY_NEXT_CONTROL 40021
#define ID_KEY_PREVIOUS_CONTROL 40022
#define ID_KEY_CLOSE 40023
#define ID_KEY_OK_ALTERNATE 40024
