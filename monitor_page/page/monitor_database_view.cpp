// The Monitor page's database view: loading the monitor database (the cache OVX.BIN, or OVX.MON through the
// progress dialog), the tree of manufacturers and models, the refresh table of the selected model, the
// allowed-resolution mask, and deleting user-defined models.
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include <cstring>

#include "m_mon_ids.h"
#include "monitor_db/monitor_cache.h"
#include "monitor_db/monitor_text.h"
#include "monitor_page.h"
#include "ovxmon.h"
#include "timing/timing_arithmetic.h"

using monitor_db::MonitorManufacturer;
using monitor_db::MonitorModel;
using monitor_db::MonitorTiming;

namespace {

// The refresh table's six widths, in table order, and the order the mask is built in.
const int kTableWidths[6] = {640, 800, 1024, 1152, 1280, 1600};
// Each width's bit is its resolution-table index from monitor_db::ResolutionOfWidth, not its place
// in this array, so the order here does not change the mask value.
const int kMaskWidths[6] = {1600, 1280, 1152, 1024, 800, 640};

// Controls shown and hidden with the refresh table, beside the resolution captions and values.
const int kRefreshTablePairs[] = {IDC_TABLE_RULE, IDC_TABLE_COLUMN_RULE, IDC_DELETE_MODEL, IDC_CUSTOMISE,
                                  IDC_TABLE_TITLE, IDC_TABLE_SUBTITLE, IDC_TABLE_RESOLUTION_HEADING,
                                  IDC_TABLE_REFRESH_HEADING};

// Hidden whenever a model, a manufacturer or the root is selected outside customisation, so the
// timing editor never stays beside a refresh table.
const int kCustomisationControls[] = {IDC_TIMING_REFRESH_CAPTION, IDC_TIMING_REFRESH, IDC_TIMING_LINE_RATE_CAPTION,
                                      IDC_TIMING_LINE_RATE,      IDC_TIMING_PIXEL_CLOCK_CAPTION, IDC_TIMING_PIXEL_CLOCK,
                                      IDC_TEST_FRAME,         IDC_TEST_TIMING,           IDC_SAVE_MODEL,
                                      IDC_LEAVE_CUSTOMISATION};

// The images go into the list in this order, so the TREE_IMAGE values below are their positions in
// the image list.
const int kTreeBitmaps[3] = {IDB_TREE_ROOT, IDB_TREE_MANUFACTURER, IDB_TREE_MODEL};
enum TREE_IMAGE { TREE_IMAGE_ROOT, TREE_IMAGE_MANUFACTURER, TREE_IMAGE_MODEL };

HWND Tree(HWND hwndPage) { return GetDlgItem(hwndPage, IDC_MONITOR_TREE); }

void ShowControl(HWND hwndPage, int id, BOOL show) { ShowWindow(GetDlgItem(hwndPage, id), show ? SW_SHOW : SW_HIDE); }

// ---- The progress dialog that builds the database from OVX.MON ----

struct BUILD_PROGRESS {
  // total is the entry count reported by the reader, and count is the steps taken so far.
  int total;
  int count;
};

// The bar's range is capped at 100. Up to 100 entries it steps once per entry; above that
// OnBuildStep sets a percentage instead, e.g. total 250 and count 125 gives MulDiv(125, 100, 250)
// = 50.
void OnBuildStart(void* context, int total) {
  BUILD_PROGRESS* progress = static_cast<BUILD_PROGRESS*>(context);
  progress->total = total;
  progress->count = 0;
  // The counters are kept even with no progress control, so the percentage stays right if steps
  // arrive without a window.
  if (!g_page.hwndProgress) return;
  SendMessageA(g_page.hwndProgress, PBM_SETRANGE, 0, MAKELPARAM(0, total <= 100 ? total : 100));
  SendMessageA(g_page.hwndProgress, PBM_SETSTEP, 1, 0);
  SendMessageA(g_page.hwndProgress, PBM_SETPOS, 0, 0);
}

void OnBuildStep(void* context) {
  BUILD_PROGRESS* progress = static_cast<BUILD_PROGRESS*>(context);
  ++progress->count;
  if (!g_page.hwndProgress) return;
  if (progress->total > 100)
    SendMessageA(g_page.hwndProgress, PBM_SETPOS, MulDiv(progress->count, 100, progress->total), 0);
  else
    SendMessageA(g_page.hwndProgress, PBM_STEPIT, 0, 0);
}

// Reads OVX.MON into g_page.pDatabase with the progress callbacks; FALSE when the path does not
// fit or the read fails, and the caller frees what was read.
BOOL BuildDatabaseFromText() {
  char path[MAX_PATH];
  if (!MonitorFilePath(monitor_db::kMonitorTextFile, path, sizeof(path))) return FALSE;
  BUILD_PROGRESS progress = {0, 0};
  monitor_db::MonitorReadProgress callbacks = {OnBuildStart, OnBuildStep, NULL, &progress};
  return monitor_db::ReadMonitorText(path, &g_page.pDatabase, &callbacks);
}

INT_PTR CALLBACK BuildDatabaseProc(HWND hwndDlg, UINT uMsg, WPARAM wParam, LPARAM) {
  // Static, so it is reset in WM_INITDIALOG; it makes the first paint post the build exactly once
  // per dialog.
  static BOOL s_fBuildPosted;
  switch (uMsg) {
    case WM_INITDIALOG:
      g_page.hwndProgress = GetDlgItem(hwndDlg, IDC_BUILD_PROGRESS);
      s_fBuildPosted = FALSE;
      return TRUE;
    case WM_PAINT:
      // The dialog is on the screen before the long read starts.
      if (!s_fBuildPosted) {
        s_fBuildPosted = TRUE;
        PostMessageA(hwndDlg, WM_OVX_BUILD_DATABASE, 0, 0);
      }
      // FALSE leaves the painting itself to the default dialog handling.
      return FALSE;
    case WM_OVX_BUILD_DATABASE:
      // The read runs inside this message, blocking the dialog until it ends; the result 1 is what
      // LoadMonitorDatabase checks for success.
      EndDialog(hwndDlg, BuildDatabaseFromText() ? 1 : 0);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) != IDCANCEL) return FALSE;
      EndDialog(hwndDlg, 0);
      return TRUE;
    case WM_CLOSE:
      EndDialog(hwndDlg, 0);
      return TRUE;
    case WM_DESTROY:
      // Cleared so build callbacks after the dialog is gone send nothing to a destroyed progress
      // bar.
      g_page.hwndProgress = NULL;
      return FALSE;
  }
  return FALSE;
}

// The cache is used only when monitor_db::UseMonitorCache allows it for the folder; a failed read
// frees the partial tree and warns, and FALSE sends the caller to building from OVX.MON.
BOOL ReadDatabaseCache() {
  char path[MAX_PATH];
  if (!monitor_db::UseMonitorCache(g_page.szMonitorFolder)) return FALSE;
  if (!MonitorFilePath(monitor_db::kMonitorCacheFile, path, sizeof(path))) return FALSE;
  if (monitor_db::ReadMonitorCache(&g_page.pDatabase, path)) return TRUE;
  monitor_db::FreeMonitorTree(&g_page.pDatabase);
  ShowWarning(g_page.hwndPage, IDS_CACHE_NOT_READ);
  return FALSE;
}

// A failed write is ignored: the database in memory stays usable and the next load builds from
// OVX.MON again.
void SaveDatabaseCache() {
  char path[MAX_PATH];
  if (MonitorFilePath(monitor_db::kMonitorCacheFile, path, sizeof(path)))
    monitor_db::WriteMonitorCache(g_page.pDatabase, path);
}

// ---- The tree ----

HTREEITEM InsertTreeItem(HWND hwndTree, HTREEITEM hParent, LPCSTR text, int image) {
  // Zeroing leaves every field not set below at zero, such as the item's state and parameter.
  TVINSERTSTRUCTA insert;
  ZeroMemory(&insert, sizeof(insert));
  insert.hParent = hParent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.pszText = const_cast<LPSTR>(text);
  insert.item.iImage = image;
  insert.item.iSelectedImage = image;
  return TreeView_InsertItem(hwndTree, &insert);
}

// Tree item handles are kept as DWORDs in the displayHandle fields of manufacturers and models;
// these two convert between the forms.
HTREEITEM ItemOf(DWORD displayHandle) { return reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(displayHandle)); }
DWORD HandleOf(HTREEITEM hItem) { return static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(hItem)); }

// The manufacturer's label: two names of the database stand for texts of the resource module.
LPCSTR ManufacturerLabel(const MonitorManufacturer* manufacturer, LPSTR buffer, int size) {
  // Comparison is by exact name, case included, as lstrcmpA compares.
  if (lstrcmpA(manufacturer->name, monitor_db::kUserDefinedManufacturer) == 0)
    return LoadModuleString(IDS_USER_DEFINED, buffer, size);
  if (lstrcmpA(manufacturer->name, monitor_db::kStandardManufacturer) == 0)
    return LoadModuleString(IDS_STANDARD_TYPES, buffer, size);
  return manufacturer->name;
}

void MakeTreeImages(HWND hwndPage) {
  // 16 by 16 images with white as the transparent colour; a bitmap that fails to load is skipped.
  g_page.hTreeImages = ImageList_Create(16, 16, ILC_COLORDDB | ILC_MASK, 3, 0);
  if (!g_page.hTreeImages) return;
  for (int i = 0; i < 3; ++i) {
    g_page.hTreeBitmaps[i] = LoadBitmapA(g_hResourceModule, MAKEINTRESOURCEA(kTreeBitmaps[i]));
    if (g_page.hTreeBitmaps[i]) ImageList_AddMasked(g_page.hTreeImages, g_page.hTreeBitmaps[i], RGB(255, 255, 255));
  }
  TreeView_SetImageList(Tree(hwndPage), g_page.hTreeImages, TVSIL_NORMAL);
}

// Refresh = pixelClock * 1000 / (hTotal * vTotal), rounded by adding 0.5; e.g. 25175 with totals
// 800 and 525 gives 59.94 + 0.5, truncated to 60.
DWORD RefreshOfTiming(const MonitorTiming* timing) {
  LONGLONG hTotal = HorizontalTotal(timing->block);
  LONGLONG vTotal = VerticalTotal(timing->block);
  if (hTotal <= 0 || vTotal <= 0) return 0;  // a damaged timing has no refresh, not a division by zero
  double refresh = static_cast<double>(timing->block.pixelClock) * 1000.0 /
                       (static_cast<double>(hTotal) * static_cast<double>(vTotal)) + 0.5;
  // Keeping the value at most 0xFFFF leaves bit 16 free for the interlaced flag
  // HighestRefreshAtWidth adds.
  if (refresh < 0 || refresh > 0xFFFF) return 0;
  return static_cast<DWORD>(refresh);
}

// A NULL manufacturer counts as not user-defined.
BOOL IsUserDefined(const MonitorManufacturer* manufacturer) {
  return manufacturer && lstrcmpA(manufacturer->name, monitor_db::kUserDefinedManufacturer) == 0;
}

}  // namespace

BOOL MonitorFilePath(LPCSTR fileName, LPSTR path, DWORD size) {
  return monitor_db::FormMonitorFilePath(g_page.szMonitorFolder, fileName, path, size);
}

// Loads once per fill of fDatabaseLoaded: the cache first, otherwise OVX.MON through the progress
// dialog; either way models beyond the board's maximum pixel clock are pruned. On failure the
// database radio button is disabled.
BOOL LoadMonitorDatabase(HWND hwndPage) {
  if (g_page.fDatabaseLoaded) return TRUE;
  if (ReadDatabaseCache()) {
    monitor_db::PruneByPixelClock(&g_page.pDatabase, g_page.wMaxPixelClockMHz);
    g_page.fDatabaseLoaded = TRUE;
    return TRUE;
  }
  // Only BuildDatabaseFromText's success ends the dialog with 1; cancel, close and a failed read
  // all give 0.
  if (DialogBoxParamA(g_hResourceModule, MAKEINTRESOURCEA(IDD_BUILD_DATABASE), hwndPage, BuildDatabaseProc, 0) == 1) {
    // The cache keeps only what passed the board filter.
    monitor_db::PruneByPixelClock(&g_page.pDatabase, g_page.wMaxPixelClockMHz);
    SaveDatabaseCache();
    g_page.fDatabaseLoaded = TRUE;
    return TRUE;
  }
  // A cancelled build can leave a partly filled tree in g_page.pDatabase.
  monitor_db::FreeMonitorTree(&g_page.pDatabase);  // a half-read database is no database
  ShowWarning(hwndPage, IDS_DATABASE_NOT_BUILT);
  EnableWindow(GetDlgItem(hwndPage, IDC_DATABASE_MONITOR), FALSE);
  return FALSE;
}

// Clearing the flag makes the next LoadMonitorDatabase read the database again.
void FreeMonitorDatabase() {
  monitor_db::FreeMonitorTree(&g_page.pDatabase);
  g_page.fDatabaseLoaded = FALSE;
}

// Every item is rebuilt, so hSelectedItem is dropped and each record's displayHandle is rewritten
// to its new tree item.
void FillMonitorTree(HWND hwndPage) {
  HWND hwndTree = Tree(hwndPage);
  TreeView_DeleteAllItems(hwndTree);
  g_page.hSelectedItem = NULL;
  if (!g_page.hTreeImages) MakeTreeImages(hwndPage);

  char label[kPageTextSize];
  LoadModuleString(IDS_TREE_ROOT, label, sizeof(label));
  g_page.hRootItem = InsertTreeItem(hwndTree, TVI_ROOT, label, TREE_IMAGE_ROOT);
  for (MonitorManufacturer* manufacturer = g_page.pDatabase; manufacturer; manufacturer = manufacturer->next) {
    HTREEITEM hManufacturer = InsertTreeItem(hwndTree, g_page.hRootItem,
                                             ManufacturerLabel(manufacturer, label, sizeof(label)),
                                             TREE_IMAGE_MANUFACTURER);
    manufacturer->displayHandle = HandleOf(hManufacturer);
    for (MonitorModel* model = manufacturer->models; model; model = model->next)
      model->displayHandle = HandleOf(InsertTreeItem(hwndTree, hManufacturer, model->name, TREE_IMAGE_MODEL));
  }
  // Only the root opens, showing the manufacturers with their models still folded.
  TreeView_Expand(hwndTree, g_page.hRootItem, TVE_EXPAND);
}

// The tree lets go of the list before the list and its bitmaps are destroyed.
void ReleaseTreeImages(HWND hwndPage) {
  if (HWND hwndTree = Tree(hwndPage)) TreeView_SetImageList(hwndTree, NULL, TVSIL_NORMAL);
  if (g_page.hTreeImages) ImageList_Destroy(g_page.hTreeImages);
  g_page.hTreeImages = NULL;
  for (HBITMAP& bitmap : g_page.hTreeBitmaps) {
    if (bitmap) DeleteObject(bitmap);
    bitmap = NULL;
  }
}

void ReloadTreeImages(HWND hwndPage) {
  ReleaseTreeImages(hwndPage);
  MakeTreeImages(hwndPage);
}

// Models are found by the handle stored in FillMonitorTree; a NULL item gives NULL.
MonitorModel* ModelOfItem(HTREEITEM hItem) {
  if (!hItem) return NULL;
  return monitor_db::FindModelByHandle(HandleOf(hItem), g_page.pDatabase);
}

// A linear walk of the manufacturer list comparing stored handles.
MonitorManufacturer* ManufacturerOfItem(HTREEITEM hItem) {
  if (!hItem) return NULL;
  for (MonitorManufacturer* manufacturer = g_page.pDatabase; manufacturer; manufacturer = manufacturer->next)
    if (manufacturer->displayHandle == HandleOf(hItem)) return manufacturer;
  return NULL;
}

// Selects and shows the model OVX.INF records for the current board. FALSE when the board, its
// entry, a full stop in the name, the model, or a match of the model against the entry is missing.
BOOL SelectAppliedMonitor(HWND hwndPage) {
  mode_file::BoardIdentity board;
  if (!mode_file::CurrentBoard(&board)) return FALSE;
  const mode_file::BoardEntry* entry = mode_file::FindBoardEntry(&g_page.modeFile, board);
  if (!entry) return FALSE;

  // "manufacturer.model": the manufacturer ends at the first full stop.
  char manufacturerName[mode_file::kMonitorNameSize];
  // The copy is cut at the buffer size; e.g. "Maker.Model.2" splits into "Maker" and "Model.2", so
  // a model name may contain full stops but a manufacturer name may not.
  lstrcpynA(manufacturerName, entry->monitorName, sizeof(manufacturerName));
  char* dot = strchr(manufacturerName, '.');
  if (!dot) return FALSE;
  *dot = '\0';
  const char* modelName = dot + 1;

  MonitorModel* model = NULL;
  if (!monitor_db::FindModelByNames(g_page.pDatabase, manufacturerName, modelName, NULL, &model)) return FALSE;
  if (!mode_file::MatchesModel(model, *entry)) return FALSE;

  HWND hwndTree = Tree(hwndPage);
  HTREEITEM hItem = ItemOf(model->displayHandle);
  TreeView_EnsureVisible(hwndTree, hItem);
  TreeView_SelectItem(hwndTree, hItem);
  g_page.hSelectedItem = hItem;
  ShowRefreshTable(hwndPage, model);
  return TRUE;
}

// Walks the timings from newest to older, skipping other resolutions and zooms above 1, and keeps
// the highest refresh. The result packs the rate in the low word and 0x10000 for interlaced, e.g.
// 87 Hz interlaced gives 0x10057.
DWORD HighestRefreshAtWidth(const MonitorModel* model, int width) {
  LONG index = monitor_db::ResolutionOfWidth(width);
  if (!model || index < 0) return 0;
  DWORD best = 0;
  BOOL interlaced = FALSE;
  for (const MonitorTiming* timing = model->newest; timing; timing = timing->older) {
    if (timing->resolution != index || timing->zoom > 1) continue;
    DWORD refresh = RefreshOfTiming(timing);
    // Strictly greater: among equal rates the newest timing's interlace flag is kept.
    if (refresh <= best) continue;
    best = refresh;
    interlaced = timing->interlaced != 0;
  }
  // 0 means no usable timing at this width, or a width outside the resolution table.
  if (best == 0) return 0;
  return best | (interlaced ? 0x10000 : 0);
}

void ShowRefreshTable(HWND hwndPage, const MonitorModel* model) {
  for (int id : kRefreshTablePairs) ShowControl(hwndPage, id, TRUE);
  for (int i = 0; i < 6; ++i) {
    DWORD refresh = HighestRefreshAtWidth(model, kTableWidths[i]);
    char text[32] = "";
    // 0x10057 shows as "87I Hz" and 0x0048 as "72 Hz"; a width with no rate keeps an empty text
    // and its resolution caption is hidden.
    if (refresh) wsprintfA(text, "%d%s Hz", static_cast<int>(LOWORD(refresh)), (refresh & 0x10000) ? "I" : "");
    SetDlgItemTextA(hwndPage, IDC_TABLE_REFRESH_FIRST + i, text);
    ShowControl(hwndPage, IDC_TABLE_REFRESH_FIRST + i, TRUE);
    ShowControl(hwndPage, IDC_TABLE_RESOLUTION_FIRST + i, refresh != 0);
  }
}

void HideRefreshTable(HWND hwndPage) {
  for (int id : kRefreshTablePairs) ShowControl(hwndPage, id, FALSE);
  for (int i = 0; i < 6; ++i) {
    ShowControl(hwndPage, IDC_TABLE_RESOLUTION_FIRST + i, FALSE);
    ShowControl(hwndPage, IDC_TABLE_REFRESH_FIRST + i, FALSE);
  }
}

void HideCustomisationControls(HWND hwndPage) {
  for (int id : kCustomisationControls) ShowControl(hwndPage, id, FALSE);
}

// The mask lives in the shared page block; without one nothing is stored.
void SetResolutionMask(DWORD mask) {
  if (g_page.pPageBlock) g_page.pPageBlock[PAGE_BLOCK_MASK] = mask;
}

// One bit per width the model can show; a model with timings only at 640, 800 and 1024 sets just
// those three index bits.
void SetMaskFromModel(const MonitorModel* model) {
  if (!model || !g_page.pPageBlock) return;
  DWORD mask = 0;
  for (int width : kMaskWidths)
    if (HighestRefreshAtWidth(model, width) != 0) mask |= 1u << monitor_db::ResolutionOfWidth(width);
  SetResolutionMask(mask);
}

// Only a user-defined model can be deleted, and not the one recorded as applied, compared by both
// its model and manufacturer names.
void UpdateDeleteButton(HWND hwndPage) {
  MonitorModel* model = ModelOfItem(g_page.hSelectedItem);
  MonitorManufacturer* manufacturer = model ? monitor_db::FindManufacturerOf(model, g_page.pDatabase) : NULL;
  BOOL deletable = model && IsUserDefined(manufacturer) &&
                   (lstrcmpA(model->name, g_page.szAppliedModel) != 0 ||
                    lstrcmpA(manufacturer->name, g_page.szAppliedManufacturer) != 0);
  EnableWindow(GetDlgItem(hwndPage, IDC_DELETE_MODEL), deletable);
}

// A model selected by the user lights Apply and shows its refresh table; a manufacturer or the root shows none.
// A selection the program made (TVC_UNKNOWN) leaves the page's selection as it is, except while a branch
// collapses, when the caret moves to the collapsed item.
void OnTreeSelectionChanged(HWND hwndPage, HTREEITEM hItem, UINT action) {
  if (g_page.fCustomising) {
    OnCustomisationSelection(hwndPage, hItem, action);
    return;
  }
  // During a collapse even a program-made change moves the page's selection onto the collapsed
  // item.
  if (g_page.fCollapsing || action != TVC_UNKNOWN) g_page.hSelectedItem = hItem;
  if (MonitorModel* model = ModelOfItem(g_page.hSelectedItem)) {
    MarkSheetChanged(hwndPage);
    SetMaskFromModel(model);
    UpdateDeleteButton(hwndPage);
    HideCustomisationControls(hwndPage);
    ShowRefreshTable(hwndPage, model);
  } else if (g_page.hSelectedItem && (g_page.hSelectedItem == g_page.hRootItem || ManufacturerOfItem(g_page.hSelectedItem))) {
    HideRefreshTable(hwndPage);
    HideCustomisationControls(hwndPage);
    EnableWindow(GetDlgItem(hwndPage, IDC_DELETE_MODEL), FALSE);
  }
}

// The flag is cleared before the re-run, which passes TVC_BYMOUSE so the item is taken as the
// selection; expansions end here.
void OnTreeItemExpanded(HWND hwndPage, UINT action) {
  g_page.fCollapsing = FALSE;
  if (!(action & TVE_COLLAPSE) && !(action & TVE_COLLAPSERESET)) return;
  OnTreeSelectionChanged(hwndPage, g_page.fCustomising ? CustomisationItem() : g_page.hSelectedItem, TVC_BYMOUSE);
}

HTREEITEM TreeItemOfContextMenu(HWND hwndPage, HWND hwndControl, LPARAM lParam, POINT* screen) {
  HWND hwndTree = Tree(hwndPage);
  *screen = {static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
  if (hwndControl != hwndTree) return NULL;
  TVHITTESTINFO hit;
  ZeroMemory(&hit, sizeof(hit));
  hit.pt = *screen;
  ScreenToClient(hwndTree, &hit.pt);
  return TreeView_HitTest(hwndTree, &hit);
}

// Only a right click on a model acts: it becomes the selection before the menu opens.
void OnTreeContextMenu(HWND hwndPage, HWND hwndControl, LPARAM lParam) {
  if (g_page.fCustomising) {
    OnCustomisationContextMenu(hwndPage, hwndControl, lParam);
    return;
  }
  HWND hwndTree = Tree(hwndPage);
  POINT screen;
  HTREEITEM hItem = TreeItemOfContextMenu(hwndPage, hwndControl, lParam, &screen);
  MonitorModel* model = ModelOfItem(hItem);
  if (!model) return;

  TreeView_SelectItem(hwndTree, hItem);
  g_page.hSelectedItem = hItem;
  SetMaskFromModel(model);
  // The table follows the selection, or it would show the previous model's rates under this one.
  UpdateDeleteButton(hwndPage);
  ShowRefreshTable(hwndPage, model);

  char text[kPageTextSize];
  LoadModuleString(IDS_MENU_CUSTOMISE, text, sizeof(text));
  HMENU hMenu = CreatePopupMenu();
  if (!hMenu) return;
  AppendMenuA(hMenu, MF_STRING, ID_CUSTOMISE_MODEL, text);
  // TPM_RETURNCMD makes the call return the chosen command, or 0 when the menu is dismissed,
  // instead of posting it.
  UINT command = TrackPopupMenu(hMenu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, 0,
                                hwndPage, NULL);
  DestroyMenu(hMenu);
  // Posted so customisation starts after the menu has closed, with the item in wParam.
  if (command == ID_CUSTOMISE_MODEL) PostMessageA(hwndPage, WM_OVX_CUSTOMISE_ITEM, reinterpret_cast<WPARAM>(hItem), 0);
}

// OVX.MON first: the cache is rewritten only after the text changed, so a failure leaves both as they were.
void DeleteSelectedUserModel(HWND hwndPage) {
  MonitorModel* model = ModelOfItem(g_page.hSelectedItem);
  MonitorManufacturer* manufacturer = model ? monitor_db::FindManufacturerOf(model, g_page.pDatabase) : NULL;
  if (!model || !IsUserDefined(manufacturer)) return;
  char path[MAX_PATH];
  if (!MonitorFilePath(monitor_db::kMonitorTextFile, path, sizeof(path)) ||
      !monitor_db::DeleteModelSections(manufacturer, model, path)) {
    ShowWarning(hwndPage, IDS_MODEL_NOT_DELETED);
    return;
  }

  HWND hwndTree = Tree(hwndPage);
  HTREEITEM hModel = g_page.hSelectedItem;
  HTREEITEM hManufacturer = TreeView_GetParent(hwndTree, hModel);
  // The record goes only after OVX.MON lost its sections, so the text, the tree and the records
  // stay alike.
  monitor_db::DeleteModel(&g_page.pDatabase, model, 1);
  TreeView_DeleteItem(hwndTree, hModel);
  // A manufacturer left with no models is removed from the tree too.
  if (!TreeView_GetChild(hwndTree, hManufacturer)) TreeView_DeleteItem(hwndTree, hManufacturer);
  SaveDatabaseCache();

  // The tree picks a new caret after the deletion; a manufacturer caret leaves no model selected,
  // otherwise the caret becomes the selection and, when it is a model, sets the mask.
  HTREEITEM hCaret = TreeView_GetSelection(hwndTree);
  if (ManufacturerOfItem(hCaret)) {
    g_page.hSelectedItem = NULL;
  } else {
    g_page.hSelectedItem = hCaret;
    SetMaskFromModel(ModelOfItem(hCaret));
  }
  UpdateDeleteButton(hwndPage);
}
