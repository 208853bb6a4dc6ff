// The Monitor page's module-wide state and the routines its source files share. One page per process.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "feature_library.h"
#include "mode_file/mode_file.h"
#include "monitor_db/monitor_tree.h"
#include "page_background.h"
#include "transparent_controls.h"

inline constexpr int kWindowsView = 1;
inline constexpr int kDatabaseView = 2;
inline constexpr int kTransparentControlCount = 26;
inline constexpr int kPageTextSize = 256;
inline constexpr DWORD kEveryResolution = 63;  // the allowed-resolution mask with all six sizes
inline constexpr char kDefaultMonitorFolder[] = "c:\\Program Files\\Orvane OVX Deskforge\\Mon";
inline constexpr char kPageMapName[] = "OVXDFrgPageFMap";
inline constexpr char kMonitorHelpFile[] = "ovxmon.hlp";

// Private messages of the page.
inline constexpr UINT WM_OVX_CUSTOMISE_ITEM = WM_USER + 0x67;  // wParam: the tree item to customise
inline constexpr UINT WM_OVX_BUILD_DATABASE = WM_USER + 0x68;  // the progress dialog starts building
inline constexpr UINT WM_OVX_MARK_CHANGED = WM_USER + 0x69;    // lights the sheet's Apply button

// The shared page block "OVXDFrgPageFMap": four 32-bit words.
enum PAGE_BLOCK_WORD { PAGE_BLOCK_WIDTH = 0, PAGE_BLOCK_HEIGHT = 1, PAGE_BLOCK_MASK = 2, PAGE_BLOCK_BPP = 3 };
inline constexpr DWORD kPageBlockSize = 16;

struct MONITOR_PAGE {
  HWND hwndPage;
  char szMonitorFolder[kPageTextSize];
  int nCurrentView;
  int nSourceInForce;

  monitor_db::MonitorManufacturer* pDatabase;
  BOOL fDatabaseLoaded;
  mode_file::BoardEntryList modeFile;

  HTREEITEM hSelectedItem;
  HTREEITEM hRootItem;
  char szAppliedManufacturer[kPageTextSize];
  char szAppliedModel[kPageTextSize];

  BOOL fDescriptionChanged;
  BOOL fRewriteNeeded;
  BOOL fCustomising;
  BOOL fCollapsing;

  WORD wDeviceId;
  WORD wMaxPixelClockMHz;

  PageBackground background;
  TransparentPage transparentPage;
  WNDPROC transparentPrevious[kTransparentControlCount];
  char transparentText[kTransparentControlCount][kPageTextSize];

  HANDLE hPageMap;
  DWORD* pPageBlock;  // little-endian words; the station and Windows are both little-endian machines

  HIMAGELIST hTreeImages;
  HBITMAP hTreeBitmaps[3];  // root, manufacturer, model
  HBITMAP hLeaveBitmap;     // button 1032

  // The timing the test pattern and the adjustment panel work on: the timing of this user model whose display
  // handle the customisation mode selected.
  monitor_db::MonitorModel* pTestModel;
  DWORD dwTestTimingHandle;

  HWND hwndProgress;  // the database build's progress bar while dialog 0x70 runs
  features::FeatureLibrary pageFeatures;  // the page's own binding, from WM_INITDIALOG to WM_DESTROY
};

extern MONITOR_PAGE g_page;

// ---- monitor_page.cpp ----
void ShowWarning(HWND hwndOwner, UINT textId);
void MarkSheetChanged(HWND hwndPage);
void SwitchToWindowsView(HWND hwndPage);
void SwitchToDatabaseView(HWND hwndPage);

// ---- monitor_database_view.cpp ----
// Loads the database once (cache or text, with the board filter); TRUE when it is loaded.
BOOL LoadMonitorDatabase(HWND hwndPage);
void FreeMonitorDatabase();
void FillMonitorTree(HWND hwndPage);
// The tree item under a WM_CONTEXTMENU's point (screen coordinates in `screen`); NULL when the menu is not the
// tree's or no item is there.
HTREEITEM TreeItemOfContextMenu(HWND hwndPage, HWND hwndControl, LPARAM lParam, POINT* screen);
void ReloadTreeImages(HWND hwndPage);
void ReleaseTreeImages(HWND hwndPage);
// Finds the mode file's monitor for the active board in the tree and selects it; TRUE when found.
BOOL SelectAppliedMonitor(HWND hwndPage);
void ShowRefreshTable(HWND hwndPage, const monitor_db::MonitorModel* model);
void HideRefreshTable(HWND hwndPage);
void HideCustomisationControls(HWND hwndPage);
void SetResolutionMask(DWORD mask);
void SetMaskFromModel(const monitor_db::MonitorModel* model);
void UpdateDeleteButton(HWND hwndPage);
void OnTreeSelectionChanged(HWND hwndPage, HTREEITEM hItem, UINT action);
void OnTreeItemExpanded(HWND hwndPage, UINT action);
void OnTreeContextMenu(HWND hwndPage, HWND hwndControl, LPARAM lParam);
void DeleteSelectedUserModel(HWND hwndPage);
// The model or manufacturer a tree item stands for (null for the root and for stale items).
monitor_db::MonitorModel* ModelOfItem(HTREEITEM hItem);
monitor_db::MonitorManufacturer* ManufacturerOfItem(HTREEITEM hItem);
// Highest refresh at a width among the model's timings of zoom 0 or 1: Hz in the low 16 bits, bit 16 set when
// that timing is interlaced, 0 when none qualifies.
DWORD HighestRefreshAtWidth(const monitor_db::MonitorModel* model, int width);
// "folder\\name" of a file in the monitor folder; FALSE when it does not fit.
BOOL MonitorFilePath(LPCSTR fileName, LPSTR path, DWORD size);

// ---- customisation_mode.cpp ----
void EnterCustomisationMode(HWND hwndPage, HTREEITEM hItem);
// Folds unchanged splits, asks to save when something changed, and shows the database again; returns the saved
// flag (the result of the last save dialog a leave ran since the customisation started).
BOOL LeaveCustomisationMode(HWND hwndPage);
void DiscardCustomisationData();
// Test (1003), Save (1006) and leave (1032).
BOOL OnCustomisationCommand(HWND hwndPage, int id);
// TVN_SELCHANGED and the collapse's re-run, while the customisation tree is shown.
void OnCustomisationSelection(HWND hwndPage, HTREEITEM hItem, UINT action);
void OnCustomisationContextMenu(HWND hwndPage, HWND hwndControl, LPARAM lParam);
// The last item selected in the customisation tree.
HTREEITEM CustomisationItem();

// ---- test_pattern.cpp ----
// The working timing of the test (null when the selection names none).
monitor_db::MonitorTiming* WorkingTiming();
// Covers the screen with the test pattern and runs the timing adjustment panel over it; returns when both have
// ended. The display must already show the working timing's resolution, `width` x `height`.
void ShowTimingTest(int width, int height, HWND hwndParent);

// ---- monitor_apply.cpp ----
// PSN_APPLY: the answer for DWL_MSGRESULT (PSNRET_INVALID_NOCHANGEPAGE when the apply is refused).
LONG ApplyMonitor(HWND hwndPage);
// Dialog 0x6D, centred on the visible screen; TRUE when confirmed, FALSE when declined or after 15 seconds.
BOOL RunConfirmation(HWND hwndPage);
// An OVX.INF.BAK left by an apply that was never confirmed goes back over OVX.INF, and the driver back to the
// source of the view last confirmed. Called before the page reads OVX.INF.
void RollBackUnconfirmedApply(int viewConfirmed);
