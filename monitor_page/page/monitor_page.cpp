// The Monitor page: the dialog procedure the shell runs from template 101 of the resource module, its
// initialisation, the two views (the monitor Windows recorded, or a model of the monitor database) and its
// release. The database tree and the refresh table are in monitor_database_view.cpp.
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include <cstdlib>

#include "bitmap_button.h"
#include "driver_escape.h"
#include "m_mon_ids.h"
#include "monitor_page.h"
#include "ovxmon.h"
#include "windows_monitor.h"

// The one page state that every source file of the page works on. ResetPageState clears most of it
// at each WM_INITDIALOG, and ReadPageSettings and ReadBoardDescription overwrite the view, the
// folder and the board values, so a second page in the same process does not inherit the first
// page's choice.
MONITOR_PAGE g_page;

namespace {

const char kDeskforgeKey[] = "SOFTWARE\\Orvane\\Deskforge";

// Pairs a control with the procedure its subclass installs. The position of an entry in
// kTransparentControls also picks that control's slot in g_page.transparentPrevious and
// g_page.transparentText.
struct TRANSPARENT_CONTROL {
  int id;
  WNDPROC procedure;
};

// The entry count must equal kTransparentControlCount, which also sizes the two per-control
// arrays. An extra entry does not compile, and a missing one leaves a zeroed entry at the end.
const TRANSPARENT_CONTROL kTransparentControls[kTransparentControlCount] = {
    {IDC_WINDOWS_DESCRIPTION, TransparentLabelProc},
    {IDC_WINDOWS_MONITOR, TransparentRadioButtonProc},
    {IDC_DATABASE_MONITOR, TransparentRadioButtonProc},
    {IDC_TABLE_TITLE, TransparentLabelProc},
    {IDC_TABLE_SUBTITLE, TransparentLabelProc},
    {IDC_TABLE_RESOLUTION_HEADING, TransparentLabelProc},
    {IDC_TABLE_REFRESH_HEADING, TransparentLabelProc},
    {IDC_TABLE_RESOLUTION_FIRST + 0, TransparentLabelProc},
    {IDC_TABLE_RESOLUTION_FIRST + 1, TransparentLabelProc},
    {IDC_TABLE_RESOLUTION_FIRST + 2, TransparentLabelProc},
    {IDC_TABLE_RESOLUTION_FIRST + 3, TransparentLabelProc},
    {IDC_TABLE_RESOLUTION_FIRST + 4, TransparentLabelProc},
    {IDC_TABLE_RESOLUTION_FIRST + 5, TransparentLabelProc},
    {IDC_TABLE_REFRESH_FIRST + 0, TransparentLabelProc},
    {IDC_TABLE_REFRESH_FIRST + 1, TransparentLabelProc},
    {IDC_TABLE_REFRESH_FIRST + 2, TransparentLabelProc},
    {IDC_TABLE_REFRESH_FIRST + 3, TransparentLabelProc},
    {IDC_TABLE_REFRESH_FIRST + 4, TransparentLabelProc},
    {IDC_TABLE_REFRESH_FIRST + 5, TransparentLabelProc},
    {IDC_TIMING_REFRESH_CAPTION, TransparentLabelProc},
    {IDC_TIMING_REFRESH, TransparentLabelProc},
    {IDC_TIMING_LINE_RATE_CAPTION, TransparentLabelProc},
    {IDC_TIMING_LINE_RATE, TransparentLabelProc},
    {IDC_TIMING_PIXEL_CLOCK_CAPTION, TransparentLabelProc},
    {IDC_TIMING_PIXEL_CLOCK, TransparentLabelProc},
    {IDC_VIEW_FRAME, TransparentGroupBoxProc},
};

HWND Tree(HWND hwndPage) { return GetDlgItem(hwndPage, IDC_MONITOR_TREE); }

void EnableControl(HWND hwndPage, int id, BOOL enable) { EnableWindow(GetDlgItem(hwndPage, id), enable); }

// The board description: records are read until the active one or the count; the last one read is used.
void ReadBoardDescription() {
  // With a count of 0 the loop never runs, so the zero-initialised record gives a device id and
  // pixel clock of 0. With a count of 3 and board 1 active, the loop stops at index 1 and board 2
  // is never read.
  DWORD count = driver::ReadBoardCount();
  driver::BoardDescription board = {};
  for (DWORD index = 0; index < count; ++index) {
    board = driver::ReadBoard(index);
    if (board.IsActive()) break;
  }
  g_page.wDeviceId = board.deviceId;
  g_page.wMaxPixelClockMHz = board.maxPixelClockMHz;
}

void MakeControlsTransparent(HWND hwndPage) {
  // The transparent page must point at the background before AttachTransparentPage runs. The radio
  // buttons' bitmaps come from the resource module.
  g_page.transparentPage.background = &g_page.background;
  g_page.transparentPage.radioBitmaps = g_hResourceModule;
  AttachTransparentPage(hwndPage, &g_page.transparentPage);
  // Each control gets slot i for its previous procedure and a text buffer of kPageTextSize
  // characters.
  for (int i = 0; i < kTransparentControlCount; ++i)
    SubclassControl(hwndPage, kTransparentControls[i].id, &g_page.transparentPrevious[i],
                    kTransparentControls[i].procedure, g_page.transparentText[i], kPageTextSize);
}

// Reads the view the user last confirmed and the monitor folder; the defaults when the key or a value is missing.
void ReadPageSettings(HWND hwndPage) {
  // The defaults are set first so that every early return leaves a usable view and folder.
  lstrcpyA(g_page.szMonitorFolder, kDefaultMonitorFolder);
  g_page.nCurrentView = kWindowsView;
  HKEY hKey;
  // If the key cannot be opened, the Windows view and the default folder stay, and the tree is
  // left enabled.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDeskforgeKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) {
    OutputDebugStringA("Unable to open HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Deskforge for reading!\n\r");
    return;
  }
  char value[kPageTextSize];
  // If the switch is missing, the view stays Windows and the tree is not disabled. A value of 1
  // selects the database view. Any other text, such as "0" or text that atoi reads as 0, keeps the
  // Windows view and disables the tree.
  if (!ReadRegistryString(hKey, "OVXINFOverride", value, sizeof(value))) {
    OutputDebugStringA("Unable to read OVXINFOverride switch!\n\r");
  } else if (atoi(value) == 1) {
    g_page.nCurrentView = kDatabaseView;
  } else {
    EnableControl(hwndPage, IDC_MONITOR_TREE, FALSE);
  }
  // The folder is read whether or not the switch was read. A failed read keeps
  // kDefaultMonitorFolder.
  if (!ReadRegistryString(hKey, "OVXINFpath", value, sizeof(value))) {
    OutputDebugStringA("Unable to get OVX.INF path from registry!\n\r");
  } else {
    lstrcpyA(g_page.szMonitorFolder, value);
  }
  RegCloseKey(hKey);
}

// The first page in the system creates the block and records the mode it started in; later pages only open it.
void OpenPageBlock() {
  // Opening first shows whether another page already made the named block. Only the page that
  // creates it writes the width, height and depth, so the block keeps the mode that was in force
  // when the first page started. PAGE_BLOCK_MASK is not written here.
  g_page.hPageMap = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, kPageMapName);
  BOOL created = FALSE;
  if (!g_page.hPageMap) {
    g_page.hPageMap =
        CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, kPageBlockSize, kPageMapName);
    created = g_page.hPageMap != NULL;
  }
  // If both the open and the create fail, pPageBlock stays NULL as ResetPageState left it.
  if (!g_page.hPageMap) return;
  // A length of 0 maps the whole block, kPageBlockSize (16) bytes, which holds four DWORDs.
  g_page.pPageBlock = static_cast<DWORD*>(MapViewOfFile(g_page.hPageMap, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  if (!g_page.pPageBlock || !created) return;
  driver::DisplayState state = driver::ReadDisplayState();
  g_page.pPageBlock[PAGE_BLOCK_WIDTH] = static_cast<DWORD>(state.displayWidth);
  g_page.pPageBlock[PAGE_BLOCK_HEIGHT] = static_cast<DWORD>(state.displayHeight);
  g_page.pPageBlock[PAGE_BLOCK_BPP] = static_cast<DWORD>(state.bitsPerPixel);
}

BOOL ReadModeFileOfFolder() {
  char path[MAX_PATH];
  // Returns FALSE when the folder and file name do not fit in MAX_PATH, or when the read fails.
  if (!MonitorFilePath(mode_file::kModeFileName, path, sizeof(path))) return FALSE;
  return mode_file::ReadModeFile(path, &g_page.modeFile);
}

void FallBackToWindowsView(HWND hwndPage) {
  g_page.nCurrentView = kWindowsView;
  // The message is posted rather than sent. During WM_INITDIALOG, PSM_CHANGED therefore reaches
  // the sheet only after the page's creation has finished.
  PostMessageA(hwndPage, WM_OVX_MARK_CHANGED, 0, 0);
  EnableControl(hwndPage, IDC_WINDOWS_DESCRIPTION, TRUE);
  EnableControl(hwndPage, IDC_MONITOR_TREE, FALSE);
}

// The applied model is the tree's caret: it becomes the page's selection and its names the applied ones.
void TakeAppliedSelection(HWND hwndPage) {
  // This relies on SelectAppliedMonitor having put the caret on a model. The model's parent item
  // is its manufacturer, and an item that is not a model gives empty names.
  g_page.hSelectedItem = TreeView_GetSelection(Tree(hwndPage));
  monitor_db::MonitorModel* model = ModelOfItem(g_page.hSelectedItem);
  monitor_db::MonitorManufacturer* manufacturer = ManufacturerOfItem(TreeView_GetParent(Tree(hwndPage), g_page.hSelectedItem));
  lstrcpynA(g_page.szAppliedModel, model ? model->name : "", kPageTextSize);
  lstrcpynA(g_page.szAppliedManufacturer, manufacturer ? manufacturer->name : "", kPageTextSize);
  UpdateDeleteButton(hwndPage);
  SetMaskFromModel(model);
}

// A page made again in the same process starts from nothing.
void ResetPageState(HWND hwndPage) {
  // Board entries left by an earlier page are freed before anything else, because
  // ReadModeFileOfFolder fills modeFile again. The handles are only nulled here, since OnDestroy
  // released them when the earlier page closed.
  mode_file::FreeBoardEntries(&g_page.modeFile);
  g_page.hwndPage = hwndPage;
  g_page.pDatabase = NULL;
  g_page.fDatabaseLoaded = FALSE;
  g_page.hSelectedItem = NULL;
  g_page.hRootItem = NULL;
  g_page.szAppliedManufacturer[0] = '\0';
  g_page.szAppliedModel[0] = '\0';
  g_page.fDescriptionChanged = FALSE;
  g_page.fRewriteNeeded = FALSE;
  g_page.fCustomising = FALSE;
  g_page.fCollapsing = FALSE;
  g_page.background = PageBackground{};
  g_page.transparentPage = TransparentPage{};
  g_page.hPageMap = NULL;
  g_page.pPageBlock = NULL;
  g_page.hTreeImages = NULL;
  for (HBITMAP& bitmap : g_page.hTreeBitmaps) bitmap = NULL;
  g_page.hLeaveBitmap = NULL;
  g_page.hwndProgress = NULL;
  g_page.pageFeatures = features::FeatureLibrary{};
}

BOOL OnInitDialog(HWND hwndPage, LPARAM lParam) {
  // Keeps the PROPSHEETPAGE's lParam in DWL_USER; AddPages sets that lParam to 0.
  SetWindowLongA(hwndPage, DWL_USER, static_cast<LONG>(reinterpret_cast<LPPROPSHEETPAGEA>(lParam)->lParam));
  ResetPageState(hwndPage);

  // 1. Controls, the board and the screen's palette capability.
  InitCommonControls();
  ReadBoardDescription();
  HDC hdc = GetDC(hwndPage);
  // The background's palette handling depends on whether the screen is a palette device
  // (RC_PALETTE).
  g_page.background.paletteDevice = (GetDeviceCaps(hdc, RASTERCAPS) & RC_PALETTE) != 0;
  ReleaseDC(hwndPage, hdc);

  // 2. The background picture and the transparent controls over it.
  if (BuildPageBackground(hwndPage, &g_page.background)) MakeControlsTransparent(hwndPage);

  // 3. What Windows has recorded.
  char description[kPageTextSize];
  GetWindowsMonitorDescription(description, sizeof(description));
  SetDlgItemTextA(hwndPage, IDC_WINDOWS_DESCRIPTION, description);

  // 4.-6. The view last confirmed, the monitor folder, the mode file.
  ReadPageSettings(hwndPage);
  // The rollback must come before the mode file is read, so that the page reads the restored
  // OVX.INF. It is given the view read from the registry, which is the view the user last
  // confirmed.
  RollBackUnconfirmedApply(g_page.nCurrentView);
  BOOL modeFileRead = ReadModeFileOfFolder();
  // The view that is actually in effect. SwitchToWindowsView compares the shown view with it to
  // decide whether the Apply button lights.
  g_page.nSourceInForce = g_page.nCurrentView;

  // 7. The database view needs both the mode file and the database.
  BOOL appliedFound = FALSE;
  if (g_page.nCurrentView == kDatabaseView) {
    BOOL loaded = FALSE;
    if (modeFileRead)
      loaded = LoadMonitorDatabase(hwndPage);
    else
      ShowWarning(hwndPage, IDS_MODE_FILE_NOT_READ);
    // If either the mode file or the database failed, the page drops back to the Windows view.
    // nSourceInForce stays the database, so the sheet counts this as a change to apply.
    if (modeFileRead && loaded) {
      EnableControl(hwndPage, IDC_WINDOWS_DESCRIPTION, FALSE);
      EnableControl(hwndPage, IDC_MONITOR_TREE, TRUE);
      FillMonitorTree(hwndPage);
      appliedFound = SelectAppliedMonitor(hwndPage);
    } else {
      FallBackToWindowsView(hwndPage);
    }
  } else {
    EnableControl(hwndPage, IDC_WINDOWS_DESCRIPTION, TRUE);
  }

  // 8. The block every page in the system shares.
  OpenPageBlock();

  // 9.-10. The radio buttons, the applied selection and the mask.
  if (g_page.nCurrentView == kWindowsView) {
    CheckRadioButton(hwndPage, IDC_WINDOWS_MONITOR, IDC_DATABASE_MONITOR, IDC_WINDOWS_MONITOR);
  } else if (appliedFound) {
    CheckRadioButton(hwndPage, IDC_WINDOWS_MONITOR, IDC_DATABASE_MONITOR, IDC_DATABASE_MONITOR);
    TakeAppliedSelection(hwndPage);
    // This early return keeps the resolution mask that SetMaskFromModel set from the applied
    // model.
    return TRUE;
  } else {
    CheckRadioButton(hwndPage, IDC_WINDOWS_MONITOR, IDC_DATABASE_MONITOR, IDC_WINDOWS_MONITOR);
    // The database was confirmed, but its applied monitor is not in the tree. The page shows the
    // Windows view instead and marks the sheet changed.
    PostMessageA(hwndPage, WM_OVX_MARK_CHANGED, 0, 0);
    EnableControl(hwndPage, IDC_WINDOWS_DESCRIPTION, TRUE);
    SwitchToWindowsView(hwndPage);
    // This re-records the database as the source in force, since that is what the driver still
    // uses.
    g_page.nSourceInForce = kDatabaseView;
  }
  // The Windows view allows all six resolution sizes.
  SetResolutionMask(kEveryResolution);
  return TRUE;
}

void ClosePageBlock() {
  if (g_page.pPageBlock) UnmapViewOfFile(g_page.pPageBlock);
  if (g_page.hPageMap) CloseHandle(g_page.hPageMap);
  // Nulling the fields makes a second call do nothing.
  g_page.pPageBlock = NULL;
  g_page.hPageMap = NULL;
}

void OnDestroy(HWND hwndPage) {
  FreeMonitorDatabase();
  DiscardCustomisationData();
  mode_file::FreeBoardEntries(&g_page.modeFile);
  StopMonitorTypeAssistant();
  ReleaseTreeImages(hwndPage);
  // The leave button's bitmap is loaded only at its first draw, so it may never have been made.
  if (g_page.hLeaveBitmap) DeleteObject(g_page.hLeaveBitmap);
  g_page.hLeaveBitmap = NULL;
  DetachTransparentPage(hwndPage);
  ReleasePageBackground(&g_page.background);
  ClosePageBlock();
  features::ReleaseFeatureLibrary(g_page.pageFeatures);
  // Cleared so that code checking hwndPage sees that no page exists.
  g_page.hwndPage = NULL;
}

// WM_SYSCOLORCHANGE: the picture and the tree's images follow the new colours; the choice on the page stays.
void OnSysColorChange(HWND hwndPage) {
  // Only what was built is reloaded. A background that failed to build stays absent.
  if (g_page.background.bitmap) ReloadPageBackground(hwndPage, &g_page.background);
  if (g_page.hTreeImages) ReloadTreeImages(hwndPage);
  RedrawPage(hwndPage);
}

void OnDrawItem(const DRAWITEMSTRUCT* item) {
  // Only the leave button is owner-drawn here. Its bitmap is loaded once and kept until
  // WM_DESTROY.
  if (item->CtlID != IDC_LEAVE_CUSTOMISATION) return;
  if (!g_page.hLeaveBitmap) g_page.hLeaveBitmap = LoadBitmapA(g_hResourceModule, MAKEINTRESOURCEA(IDB_LEAVE_CUSTOMISATION));
  DrawBitmapButton(item, g_page.hLeaveBitmap, NULL);
}

void OnHelp(const HELPINFO* info) {
  // Opens a help popup for the control under the help request, looked up by the control's id in
  // the help file.
  WinHelpA(static_cast<HWND>(info->hItemHandle), kMonitorHelpFile, HELP_CONTEXTPOPUP,
           static_cast<ULONG_PTR>(info->iCtrlId));
}

// PSN_SETACTIVE: Windows' monitor may have changed while another page was shown.
void OnSetActive(HWND hwndPage) {
  char description[kPageTextSize];
  char shown[kPageTextSize];
  GetWindowsMonitorDescription(description, sizeof(description));
  GetDlgItemTextA(hwndPage, IDC_WINDOWS_DESCRIPTION, shown, sizeof(shown));
  // Windows' monitor differs from the text shown, so the page flags the change and lights Apply.
  // The new text is shown in every case.
  if (lstrcmpA(description, shown) != 0) {
    g_page.fDescriptionChanged = TRUE;
    MarkSheetChanged(hwndPage);
  }
  SetDlgItemTextA(hwndPage, IDC_WINDOWS_DESCRIPTION, description);
}

BOOL OnNotify(HWND hwndPage, const NMHDR* header) {
  switch (header->code) {
    case PSN_SETACTIVE:
      OnSetActive(hwndPage);
      return TRUE;
    case PSN_APPLY:
      // Returning TRUE makes the sheet read the answer stored in DWL_MSGRESULT. With
      // PSNRET_INVALID_NOCHANGEPAGE the sheet stays open on this page.
      SetWindowLongA(hwndPage, DWL_MSGRESULT, ApplyMonitor(hwndPage));
      return TRUE;
    case TVN_SELCHANGEDA: {
      const NMTREEVIEWA* tree = reinterpret_cast<const NMTREEVIEWA*>(header);
      OnTreeSelectionChanged(hwndPage, tree->itemNew.hItem, tree->action);
      return TRUE;
    }
    case TVN_ITEMEXPANDINGA: {
      const NMTREEVIEWA* tree = reinterpret_cast<const NMTREEVIEWA*>(header);
      // Recorded at the expanding notification, before the tree collapses, so the handler of the
      // TVN_ITEMEXPANDED that follows can see it. An expand leaves the flag as it was.
      if (tree->action == TVE_COLLAPSE || tree->action == TVE_COLLAPSERESET) g_page.fCollapsing = TRUE;
      return TRUE;
    }
    case TVN_ITEMEXPANDEDA:
      OnTreeItemExpanded(hwndPage, reinterpret_cast<const NMTREEVIEWA*>(header)->action);
      return TRUE;
  }
  return FALSE;
}

BOOL OnCommand(HWND hwndPage, int id) {
  switch (id) {
    case IDC_WINDOWS_MONITOR:
      SwitchToWindowsView(hwndPage);
      return TRUE;
    case IDC_DATABASE_MONITOR:
      SwitchToDatabaseView(hwndPage);
      return TRUE;
    case IDC_DELETE_MODEL:
      DeleteSelectedUserModel(hwndPage);
      return TRUE;
    case IDC_CUSTOMISE:
      // Customises the item the page has selected, which may be NULL.
      EnterCustomisationMode(hwndPage, g_page.hSelectedItem);
      return TRUE;
    case IDC_TEST_TIMING:
    case IDC_SAVE_MODEL:
    case IDC_LEAVE_CUSTOMISATION:
      return OnCustomisationCommand(hwndPage, id);
  }
  return FALSE;
}

}  // namespace

void ShowWarning(HWND hwndOwner, UINT textId) {
  char text[kPageTextSize];
  char caption[kPageTextSize];
  // A missing string shows as empty text rather than failing.
  LoadModuleString(textId, text, sizeof(text));
  LoadModuleString(IDS_WARNING_TITLE, caption, sizeof(caption));
  MessageBoxA(hwndOwner, text, caption, MB_ICONWARNING);
}

// PSM_CHANGED, sent to the sheet with this page's handle, enables the sheet's Apply button.
void MarkSheetChanged(HWND hwndPage) { SendMessageA(GetParent(hwndPage), PSM_CHANGED, reinterpret_cast<WPARAM>(hwndPage), 0); }

void SwitchToWindowsView(HWND hwndPage) {
  // Does nothing when the Windows view is already shown, so repeated clicks on the radio button
  // redo no work.
  if (g_page.nCurrentView == kWindowsView) return;
  g_page.nCurrentView = kWindowsView;
  TreeView_DeleteAllItems(Tree(hwndPage));
  g_page.hSelectedItem = NULL;
  g_page.hRootItem = NULL;
  // Apply lights only when the user leaves the source that is in force, not when a fallback lands
  // back on it.
  if (g_page.nSourceInForce != kWindowsView) MarkSheetChanged(hwndPage);
  EnableControl(hwndPage, IDC_MONITOR_TREE, FALSE);
  HideRefreshTable(hwndPage);
  HideCustomisationControls(hwndPage);
  DiscardCustomisationData();

  char description[kPageTextSize];
  char placeholder[kPageTextSize];
  GetWindowsMonitorDescription(description, sizeof(description));
  LoadModuleString(IDS_UNKNOWN_MONITOR, placeholder, sizeof(placeholder));
  // Windows records only the placeholder text for an unknown monitor, so the user is offered the
  // monitor type assistant.
  if (lstrcmpA(description, placeholder) == 0) {
    char question[kPageTextSize];
    char caption[kPageTextSize];
    LoadModuleString(IDS_ASK_CHOOSE_MONITOR, question, sizeof(question));
    LoadModuleString(IDS_QUESTION_TITLE, caption, sizeof(caption));
    if (MessageBoxA(hwndPage, question, caption, MB_ICONINFORMATION | MB_YESNO) == IDYES)
      StartMonitorTypeAssistant(GetParent(hwndPage));
  }
  EnableControl(hwndPage, IDC_WINDOWS_DESCRIPTION, TRUE);
  SetDlgItemTextA(hwndPage, IDC_WINDOWS_DESCRIPTION, description);
  SetResolutionMask(kEveryResolution);
}

void SwitchToDatabaseView(HWND hwndPage) {
  // Does nothing when the database view is already shown.
  if (g_page.nCurrentView == kDatabaseView) return;
  g_page.nCurrentView = kDatabaseView;
  EnableControl(hwndPage, IDC_WINDOWS_DESCRIPTION, FALSE);
  EnableControl(hwndPage, IDC_MONITOR_TREE, TRUE);
  // Taken before loading, because a successful load marks the database as loaded.
  BOOL wasLoaded = g_page.fDatabaseLoaded;
  // If the load fails, the radio goes back to Windows and the database radio is disabled, so the
  // user cannot try again from this page.
  if (!LoadMonitorDatabase(hwndPage)) {
    CheckRadioButton(hwndPage, IDC_WINDOWS_MONITOR, IDC_DATABASE_MONITOR, IDC_WINDOWS_MONITOR);
    EnableControl(hwndPage, IDC_DATABASE_MONITOR, FALSE);
    EnableControl(hwndPage, IDC_MONITOR_TREE, FALSE);
    SetResolutionMask(kEveryResolution);
    return;
  }
  FillMonitorTree(hwndPage);
  SelectAppliedMonitor(hwndPage);
  // The model's resolution mask is applied only on the first load of the database.
  if (!wasLoaded) SetMaskFromModel(ModelOfItem(g_page.hSelectedItem));
}

INT_PTR CALLBACK MonitorPageProc(HWND hwndDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_INITDIALOG:
      OnInitDialog(hwndDlg, lParam);
      // The page's own reference to the feature library; without it the features that need it are off.
      if (!BindMonitorFeatures(&g_page.pageFeatures)) g_page.pageFeatures = features::FeatureLibrary{};
      // Returning TRUE lets the dialog manager give focus to the first control.
      return TRUE;
    case WM_DESTROY:
      OnDestroy(hwndDlg);
      return 0;
    case WM_ERASEBKGND:
      // TRUE in DWL_MSGRESULT tells Windows that the page painted its own background. FALSE lets
      // the default erase run.
      if (ErasePageBackground(&g_page.background, reinterpret_cast<HDC>(wParam))) {
        SetWindowLongA(hwndDlg, DWL_MSGRESULT, TRUE);
        return TRUE;
      }
      return FALSE;
    case WM_SYSCOLORCHANGE:
      OnSysColorChange(hwndDlg);
      return TRUE;
    case WM_QUERYNEWPALETTE:
      // The function's result is the answer to the message: whether the palette was realised.
      return RedrawForNewPalette(hwndDlg);
    case WM_PALETTECHANGED:
      RedrawAfterPaletteChange(hwndDlg, reinterpret_cast<HWND>(wParam));
      return TRUE;
    case WM_DRAWITEM:
      OnDrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_HELP:
      OnHelp(reinterpret_cast<const HELPINFO*>(lParam));
      return TRUE;
    case WM_CONTEXTMENU:
      OnTreeContextMenu(hwndDlg, reinterpret_cast<HWND>(wParam), lParam);
      return TRUE;
    case WM_COMMAND:
      // Only the control id is passed on, so the notification code is not checked.
      return OnCommand(hwndDlg, LOWORD(wParam));
    case WM_OVX_CUSTOMISE_ITEM:
      EnterCustomisationMode(hwndDlg, reinterpret_cast<HTREEITEM>(wParam));
      return TRUE;
    case WM_OVX_MARK_CHANGED:
      MarkSheetChanged(hwndDlg);
      return TRUE;
    case WM_NOTIFY:
      return OnNotify(hwndDlg, reinterpret_cast<const NMHDR*>(lParam));
  }
  // Returning FALSE leaves unhandled messages to the default dialog processing.
  return FALSE;
}
