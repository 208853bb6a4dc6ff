// The Monitor page's customisation mode: one model's timings shown by resolution, colour depth and zoom in the
// page's tree, split and merged through its context menu, tested live (mode_test.cpp) and saved as a
// user-defined model through dialog 0x71. All changes go to an edited copy of the model; the database changes
// only when the user saves.
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include "customisation_mode.h"
#include "driver_escape.h"
#include "m_mon_ids.h"
#include "monitor_db/monitor_cache.h"
#include "monitor_db/monitor_text.h"
#include "monitor_page.h"
#include "ovxmon.h"

using monitor_db::MonitorManufacturer;
using monitor_db::MonitorModel;
using monitor_db::MonitorTiming;

// Shared by every function here and by the page: the customisation tree, the edited copy, the
// image list, the last chosen item and the change and save flags. EnterCustomisationMode fills it,
// FreeCustomisation and DiscardCustomisationData empty it. fSaved outlives LeaveCustomisationMode,
// which returns it again when called outside the mode.
CUSTOMISATION_STATE g_custom;

namespace {

// Posted by OnSaveName after an empty name or a declined replacement. SaveUserModelProc handles it
// like WM_INITDIALOG, so the default name is proposed and selected again.
constexpr UINT WM_OVX_PROPOSE_NAME = WM_USER + 0x6B;  // dialog 0x71 proposes a name again
// Longest name OnSaveName accepts. ProposeName drops the manufacturer when its proposal is longer
// than this.
constexpr int kMaxModelName = 48;
// Size of the name buffers. OnSaveName reads up to kNameBuffer - 1 characters, so a name above
// kMaxModelName is still seen whole enough to be refused.
constexpr int kNameBuffer = 128;

// Shown in normal mode and hidden while customising, always together through ShowViewControls.
const int kViewControls[] = {IDC_WINDOWS_DESCRIPTION, IDC_WINDOWS_MONITOR, IDC_DATABASE_MONITOR, IDC_VIEW_FRAME};
// Shown by EnterCustomisationMode and hidden by LeaveCustomisationMode.
const int kCustomisationControls[] = {IDC_TIMING_REFRESH_CAPTION, IDC_TIMING_REFRESH,         IDC_TIMING_LINE_RATE_CAPTION,
                                      IDC_TIMING_LINE_RATE,       IDC_TIMING_PIXEL_CLOCK_CAPTION, IDC_TIMING_PIXEL_CLOCK,
                                      IDC_TEST_FRAME,             IDC_TEST_TIMING,            IDC_SAVE_MODEL,
                                      IDC_LEAVE_CUSTOMISATION};
// Rate values and their captions, shown or hidden as one group by ShowRates.
const int kRateControls[] = {IDC_TIMING_REFRESH, IDC_TIMING_REFRESH_CAPTION, IDC_TIMING_LINE_RATE,
                             IDC_TIMING_LINE_RATE_CAPTION, IDC_TIMING_PIXEL_CLOCK, IDC_TIMING_PIXEL_CLOCK_CAPTION};
// Added to the image list in this order, so the order must match CUSTOMISATION_IMAGE.
const int kCustomisationBitmaps[kCustomisationImageCount] = {IDB_TREE_MODEL, IDB_TREE_RESOLUTION, IDB_TREE_DEPTH,
                                                              IDB_TREE_ZOOM};
// Image indexes into g_custom.hImages, used as both the normal and the selected image of an item.
enum CUSTOMISATION_IMAGE { IMAGE_MODEL, IMAGE_RESOLUTION, IMAGE_DEPTH, IMAGE_ZOOM };

// The same tree control serves the database view and the customisation tree; only its items and
// image list change.
HWND Tree(HWND hwndPage) { return GetDlgItem(hwndPage, IDC_MONITOR_TREE); }

void ShowControl(HWND hwndPage, int id, BOOL show) { ShowWindow(GetDlgItem(hwndPage, id), show ? SW_SHOW : SW_HIDE); }
void EnableControl(HWND hwndPage, int id, BOOL enable) { EnableWindow(GetDlgItem(hwndPage, id), enable); }

void ShowModuleBox(HWND hwndOwner, UINT textId, UINT captionId, UINT style) {
  char text[kPageTextSize], caption[kPageTextSize];
  LoadModuleString(textId, text, sizeof(text));
  LoadModuleString(captionId, caption, sizeof(caption));
  MessageBoxA(hwndOwner, text, caption, style);
}

// Unlike ShowModuleBox, returns the box's answer, such as IDYES.
int AskModule(HWND hwndOwner, UINT textId, UINT captionId, UINT style) {
  char text[kPageTextSize], caption[kPageTextSize];
  LoadModuleString(textId, text, sizeof(text));
  LoadModuleString(captionId, caption, sizeof(caption));
  return MessageBoxA(hwndOwner, text, caption, style);
}

// Case-sensitive comparison with the user-defined manufacturer's name as stored in the database.
BOOL IsUserDefinedName(LPCSTR name) { return lstrcmpA(name, monitor_db::kUserDefinedManufacturer) == 0; }

// ---- The tree control's items ----

int CALLBACK CompareItemParameters(LPARAM first, LPARAM second, LPARAM) { return static_cast<int>(first - second); }

// Orders a parent's children by ascending lParam (resolution code, depth or zoom factor). The
// comparer returns the difference of the two values: depth 8 against 16 gives -8, so 8 comes
// first.
void SortChildren(HWND hwndTree, HTREEITEM hParent) {
  TVSORTCB sort;
  ZeroMemory(&sort, sizeof(sort));
  sort.hParent = hParent;
  sort.lpfnCompare = CompareItemParameters;
  SendMessageA(hwndTree, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort));
}

// Appends as the parent's last child. Order comes only from a later SortChildren.
HTREEITEM InsertItem(HWND hwndTree, HTREEITEM hParent, LPCSTR text, int image, LPARAM parameter) {
  TVINSERTSTRUCTA insert;
  ZeroMemory(&insert, sizeof(insert));
  insert.hParent = hParent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
  insert.item.pszText = const_cast<LPSTR>(text);
  insert.item.iImage = image;
  insert.item.iSelectedImage = image;
  insert.item.lParam = parameter;
  return TreeView_InsertItem(hwndTree, &insert);
}

// Any depth other than 16, 24 or 32, including 0, gets the 8-bit label.
UINT DepthString(DWORD depth) {
  switch (depth) {
    case 16: return IDS_DEPTH_16;
    case 24: return IDS_DEPTH_24;
    case 32: return IDS_DEPTH_32;
    default: return IDS_DEPTH_8;
  }
}

// Zoom 4 and 2 have their own labels. Every other value, including 0, gets the 1x label.
UINT ZoomString(DWORD zoom) { return zoom == 4 ? IDS_ZOOM_4 : zoom == 2 ? IDS_ZOOM_2 : IDS_ZOOM_1; }

// The view's context holds the page window that PrepareView stored.
HWND TreeOfView(CUSTOMISATION_VIEW* view) { return Tree(static_cast<HWND>(view->context)); }

// A depth or zoom item under its parent, labelled with a module string; the parent's children stay sorted.
DWORD InsertSortedChild(CUSTOMISATION_VIEW* view, DWORD parentHandle, UINT labelId, int image, DWORD param) {
  char label[kPageTextSize];
  LoadModuleString(labelId, label, sizeof(label));
  HWND hwndTree = TreeOfView(view);
  HTREEITEM hItem = InsertItem(hwndTree, ItemOfHandle(parentHandle), label, image, param);
  // The view callbacks add one child at a time during splits and merges. Re-sorting after each
  // insertion keeps the order that an append at TVI_LAST would break.
  SortChildren(hwndTree, ItemOfHandle(parentHandle));
  return HandleOfItem(hItem);
}

// View callback for split and merge code. lParam is the depth itself, so depths sort numerically.
DWORD InsertDepthItem(CUSTOMISATION_VIEW* view, DWORD parentHandle, DEPTH_GROUP* group) {
  return InsertSortedChild(view, parentHandle, DepthString(group->depth), IMAGE_DEPTH, group->depth);
}

// View callback. lParam is the zoom factor, so zooms sort numerically.
DWORD InsertZoomItem(CUSTOMISATION_VIEW* view, DWORD parentHandle, ZOOM_ITEM* item) {
  return InsertSortedChild(view, parentHandle, ZoomString(item->zoom), IMAGE_ZOOM, item->zoom);
}

// Deleting a tree item also removes all of its children from the control.
void DeleteTreeItem(CUSTOMISATION_VIEW* view, DWORD handle) { TreeView_DeleteItem(TreeOfView(view), ItemOfHandle(handle)); }

void ExpandTreeItem(CUSTOMISATION_VIEW* view, DWORD handle) {
  TreeView_Expand(TreeOfView(view), ItemOfHandle(handle), TVE_EXPAND);
}

// Must run before FillCustomisationTree, because BuildCustomisationTree and every later split or
// merge reach the tree control only through these callbacks and the context.
void PrepareView(HWND hwndPage) {
  g_custom.view = CUSTOMISATION_VIEW{};
  g_custom.view.InsertDepthItem = InsertDepthItem;
  g_custom.view.InsertZoomItem = InsertZoomItem;
  g_custom.view.DeleteItem = DeleteTreeItem;
  g_custom.view.ExpandItem = ExpandTreeItem;
  g_custom.view.perModeDepth = g_dwPerModeDepth != 0;
  g_custom.view.context = hwndPage;
}

// Creates the list once and reuses it on later entries. LeaveCustomisationMode does not release
// it; ReleaseCustomisationImages does. White pixels become the transparent mask.
void MakeCustomisationImages() {
  if (g_custom.hImages) return;
  g_custom.hImages = ImageList_Create(16, 16, ILC_COLORDDB | ILC_MASK, kCustomisationImageCount, 0);
  if (!g_custom.hImages) return;
  for (int i = 0; i < kCustomisationImageCount; ++i) {
    g_custom.hBitmaps[i] = LoadBitmapA(g_hResourceModule, MAKEINTRESOURCEA(kCustomisationBitmaps[i]));
    if (g_custom.hBitmaps[i]) ImageList_AddMasked(g_custom.hImages, g_custom.hBitmaps[i], RGB(255, 255, 255));
  }
}

// Nulls every handle so that a later MakeCustomisationImages builds the list afresh instead of
// returning early.
void ReleaseCustomisationImages() {
  if (g_custom.hImages) ImageList_Destroy(g_custom.hImages);
  g_custom.hImages = NULL;
  for (HBITMAP& bitmap : g_custom.hBitmaps) {
    if (bitmap) DeleteObject(bitmap);
    bitmap = NULL;
  }
}

// Returns either the loaded label in buffer or name itself, so callers must use the return value.
LPCSTR ManufacturerLabel(LPCSTR name, LPSTR buffer, int size) {
  if (IsUserDefinedName(name)) return LoadModuleString(IDS_USER_DEFINED, buffer, size);
  if (lstrcmpA(name, monitor_db::kStandardManufacturer) == 0) return LoadModuleString(IDS_STANDARD_TYPES, buffer, size);
  return name;
}

// The root (manufacturer and model), the resolutions, their depths and zooms, each level sorted by its parameter.
void FillCustomisationTree(HWND hwndPage, LPCSTR manufacturerName, LPCSTR modelName) {
  HWND hwndTree = Tree(hwndPage);
  // Clears the database view's items before the customisation items replace them.
  TreeView_DeleteAllItems(hwndTree);
  MakeCustomisationImages();
  TreeView_SetImageList(hwndTree, g_custom.hImages, TVSIL_NORMAL);
  // Holds two labels of up to kPageTextSize, the separating space and the terminator.
  char label[kPageTextSize], rootText[2 * kPageTextSize + 2];
  LPCSTR manufacturerLabel = ManufacturerLabel(manufacturerName, label, sizeof(label));
  // A root text that would overflow stops the fill before any item is added.
  if (lstrlenA(manufacturerLabel) + lstrlenA(modelName) > kPageTextSize) return;
  wsprintfA(rootText, "%s %s", manufacturerLabel, modelName);
  HTREEITEM hRoot = InsertItem(hwndTree, TVI_ROOT, rootText, IMAGE_MODEL, 0);

  // Built from the edited copy, never from the model in the database, so the tree shows unsaved
  // edits.
  g_custom.pTree = BuildCustomisationTree(&g_custom.view, g_custom.pEditedCopy);
  for (RESOLUTION_GROUP* group = g_custom.pTree; group; group = group->next) {
    char text[32];
    // Text such as "640x480", taken from the resolution code.
    wsprintfA(text, "%dx%d", monitor_db::ResolutionWidth(group->resolution),
              monitor_db::ResolutionHeight(group->resolution));
    // lParam is the resolution code, so the final SortChildren on the root orders resolutions by
    // code.
    group->displayHandle = HandleOfItem(InsertItem(hwndTree, hRoot, text, IMAGE_RESOLUTION, group->resolution));
    // Only a resolution that holds one timing for all depths has one. Its timing carries the
    // item's handle so item lookups can reach the timing.
    if (group->timing) group->timing->displayHandle = group->displayHandle;
    // Depth items go under their resolution, and a depth split by zoom gets its zoom items beneath
    // it.
    for (DEPTH_GROUP* depth = group->depths; depth; depth = depth->next) {
      LoadModuleString(DepthString(depth->depth), label, sizeof(label));
      depth->displayHandle = HandleOfItem(InsertItem(hwndTree, ItemOfHandle(group->displayHandle), label,
                                                     IMAGE_DEPTH, depth->depth));
      if (depth->timing) depth->timing->displayHandle = depth->displayHandle;
      for (ZOOM_ITEM* zoom = depth->zooms; zoom; zoom = zoom->next) {
        LoadModuleString(ZoomString(zoom->zoom), label, sizeof(label));
        zoom->displayHandle = HandleOfItem(
            InsertItem(hwndTree, ItemOfHandle(depth->displayHandle), label, IMAGE_ZOOM, zoom->zoom));
        zoom->timing->displayHandle = zoom->displayHandle;
      }
      SortChildren(hwndTree, ItemOfHandle(depth->displayHandle));
    }
    // Zoom items placed directly under a resolution that was split by zoom without a depth level.
    for (ZOOM_ITEM* zoom = group->zooms; zoom; zoom = zoom->next) {
      LoadModuleString(ZoomString(zoom->zoom), label, sizeof(label));
      zoom->displayHandle = HandleOfItem(
          InsertItem(hwndTree, ItemOfHandle(group->displayHandle), label, IMAGE_ZOOM, zoom->zoom));
      zoom->timing->displayHandle = zoom->displayHandle;
    }
    // Sorts the resolution's depth and zoom children by lParam, then expands it so every level is
    // visible.
    SortChildren(hwndTree, ItemOfHandle(group->displayHandle));
    TreeView_Expand(hwndTree, ItemOfHandle(group->displayHandle), TVE_EXPAND);
  }
  // Resolutions are sorted last, after all of their children exist.
  SortChildren(hwndTree, hRoot);
  TreeView_Expand(hwndTree, hRoot, TVE_EXPAND);
}

void ShowRates(HWND hwndPage, BOOL show) {
  for (int id : kRateControls) ShowControl(hwndPage, id, show);
}

// ---- Dialog 0x71 ----

struct SAVE_DIALOG {
  HWND hwndPage;
};

// The proposal: "manufacturer model" by string 39 (without the manufacturer when too long), or the model's own
// name for a user-defined model.
void ProposeName(HWND hwndDlg) {
  // pModel is NULL after a replaced model was freed. Then modelName stays empty and the proposal
  // carries no model name.
  MonitorManufacturer* manufacturer = monitor_db::FindManufacturerOf(g_custom.pModel, g_page.pDatabase);
  char manufacturerName[kNameBuffer] = "", modelName[kNameBuffer] = "";
  if (manufacturer) lstrcpynA(manufacturerName, manufacturer->name, sizeof(manufacturerName));
  if (g_custom.pModel) lstrcpynA(modelName, g_custom.pModel->name, sizeof(modelName));
  char format[kPageTextSize], proposal[2 * kNameBuffer + kPageTextSize];
  LoadModuleString(IDS_PROPOSED_NAME_FORMAT, format, sizeof(format));
  // A user-defined model is proposed under its own name, without the format.
  if (IsUserDefinedName(manufacturerName)) {
    lstrcpyA(proposal, modelName);
  } else {
    wsprintfA(proposal, format, manufacturerName, modelName);
    // A formatted proposal longer than kMaxModelName is formatted again with an empty
    // manufacturer.
    if (lstrlenA(proposal) > kMaxModelName) wsprintfA(proposal, format, "", modelName);
  }
  SetDlgItemTextA(hwndDlg, IDC_MODEL_NAME, proposal);
  HWND hwndEdit = GetDlgItem(hwndDlg, IDC_MODEL_NAME);
  SetFocus(hwndEdit);
  // Selects the whole text, so typing replaces the proposal.
  SendMessageA(hwndEdit, EM_SETSEL, 0, -1);
}

// Writes the whole in-memory database to the cache file. FALSE when the path cannot be built or
// the write fails.
BOOL SaveMonitorCache() {
  char path[MAX_PATH];
  return MonitorFilePath(monitor_db::kMonitorCacheFile, path, sizeof(path)) &&
         monitor_db::WriteMonitorCache(g_page.pDatabase, path);
}

// Looked up each time rather than kept, because AddUserModel and DeleteModel receive the database
// list by address.
MonitorManufacturer* UserDefinedManufacturer() {
  for (MonitorManufacturer* m = g_page.pDatabase; m; m = m->next)
    if (IsUserDefinedName(m->name)) return m;
  return NULL;
}

// Removes the user-defined model of this name from OVX.MON and the database. FALSE (reported) when OVX.MON could
// not be changed: then nothing changed.
BOOL ReplaceUserModel(HWND hwndDlg, LPCSTR name, LPCSTR monitorText, BOOL* databaseChanged) {
  MonitorManufacturer* manufacturer = NULL;
  MonitorModel* existing = NULL;
  // No user-defined model of this name: nothing to replace, and databaseChanged is left as it was.
  if (!monitor_db::FindModelByNames(g_page.pDatabase, monitor_db::kUserDefinedManufacturer, name, &manufacturer,
                                    &existing))
    return TRUE;
  // The sections are removed from the text file before the database is touched, so a failure
  // leaves both unchanged.
  if (!monitor_db::DeleteModelSections(manufacturer, existing, monitorText)) {
    ShowModuleBox(hwndDlg, IDS_MODEL_NOT_DELETED, IDS_WARNING_TITLE, MB_ICONWARNING);
    return FALSE;
  }
  // Replacing the model currently applied sets fRewriteNeeded for the page.
  if (lstrcmpA(existing->name, g_page.szAppliedModel) == 0 &&
      lstrcmpA(manufacturer->name, g_page.szAppliedManufacturer) == 0)
    g_page.fRewriteNeeded = TRUE;
  // The model under customisation may be the one replaced: the mode must not keep the freed record.
  if (g_custom.pModel == existing) g_custom.pModel = NULL;
  monitor_db::DeleteModel(&g_page.pDatabase, existing, 0);
  *databaseChanged = TRUE;
  return TRUE;
}

// Adds the edited copy under `name` to the database and OVX.MON, then saves OVX.BIN. TRUE when saved.
BOOL SaveEditedCopy(HWND hwndDlg, LPCSTR name, LPCSTR monitorText, BOOL databaseChanged) {
  // The name goes into the edited copy before it is added, truncated to kModelNameSize.
  lstrcpynA(g_custom.pEditedCopy->name, name, monitor_db::kModelNameSize);
  // Recorded before the add and passed to DeleteModel if the model has to be taken out again.
  BOOL hadUserModels = UserDefinedManufacturer() && UserDefinedManufacturer()->models;
  MonitorModel* added = NULL;
  if (!monitor_db::AddUserModel(&g_page.pDatabase, g_custom.pEditedCopy, 0, &added) || !added) {
    // A replaced model is already gone from the database, so the cache is rewritten to match it
    // before reporting.
    if (databaseChanged) SaveMonitorCache();
    ShowModuleBox(hwndDlg, IDS_MODEL_NOT_SAVED, IDS_WARNING_TITLE, MB_ICONWARNING);
    return FALSE;
  }
  added->displayHandle = 0;  // the copy kept the customised model's handle; it gets its own item when shown
  for (MonitorTiming* t = added->newest; t; t = t->older) t->displayHandle = 0;
  // If the text file cannot take the model, the added model is removed again so the database
  // matches the file.
  if (!monitor_db::WriteUserModel(UserDefinedManufacturer(), added, monitorText)) {
    monitor_db::DeleteModel(&g_page.pDatabase, added, !hadUserModels);
    // OVX.BIN follows the database only when the database really changed (a replaced model is gone).
    if (databaseChanged) SaveMonitorCache();
    ShowModuleBox(hwndDlg, IDS_MODEL_NOT_SAVED, IDS_WARNING_TITLE, MB_ICONWARNING);
    return FALSE;
  }
  SaveMonitorCache();
  // The customisation goes on with the saved model: it is what the page selects and applies afterwards.
  g_custom.pModel = added;
  // Cleared so that LeaveCustomisationMode does not ask again about changes that are now saved.
  g_custom.fChanged = FALSE;
  return TRUE;
}

// Checks run in this order: length, emptiness, replace confirmation, file path, then replace and
// save. The dialog closes only after a save that succeeds; every other path leaves it open.
void OnSaveName(HWND hwndDlg) {
  char name[kNameBuffer + 1] = "";
  GetDlgItemTextA(hwndDlg, IDC_MODEL_NAME, name, kNameBuffer);
  HWND hwndEdit = GetDlgItem(hwndDlg, IDC_MODEL_NAME);
  if (lstrlenA(name) > kMaxModelName) {
    ShowModuleBox(hwndDlg, IDS_NAME_TOO_LONG, IDS_NAME_TOO_LONG_TITLE, MB_ICONWARNING);
    SetFocus(hwndEdit);
    SendMessageA(hwndEdit, EM_SETSEL, 0, -1);
    return;
  }
  if (!name[0]) {
    ShowModuleBox(hwndDlg, IDS_NAME_EMPTY, IDS_WARNING_TITLE, MB_ICONWARNING);
    PostMessageA(hwndDlg, WM_OVX_PROPOSE_NAME, 0, 0);
    return;
  }
  // Confirmation is asked only when a user-defined model already has this name. Any answer but Yes
  // proposes the default name again.
  if (monitor_db::FindModelByNames(g_page.pDatabase, monitor_db::kUserDefinedManufacturer, name, NULL, NULL) &&
      AskModule(hwndDlg, IDS_ASK_REPLACE_MODEL, IDS_QUESTION_TITLE, MB_ICONWARNING | MB_YESNO) != IDYES) {
    PostMessageA(hwndDlg, WM_OVX_PROPOSE_NAME, 0, 0);
    return;
  }
  char monitorText[MAX_PATH];
  // Fails before anything has changed, so only a message is needed.
  if (!MonitorFilePath(monitor_db::kMonitorTextFile, monitorText, sizeof(monitorText))) {
    ShowModuleBox(hwndDlg, IDS_MODEL_NOT_SAVED, IDS_WARNING_TITLE, MB_ICONWARNING);
    return;
  }
  BOOL databaseChanged = FALSE;
  // When the existing model could not be removed, the message has been shown and the dialog stays
  // open.
  if (!ReplaceUserModel(hwndDlg, name, monitorText, &databaseChanged)) return;
  if (SaveEditedCopy(hwndDlg, name, monitorText, databaseChanged)) EndDialog(hwndDlg, IDOK);
}

INT_PTR CALLBACK SaveUserModelProc(HWND hwndDlg, UINT uMsg, WPARAM wParam, LPARAM) {
  switch (uMsg) {
    case WM_INITDIALOG:
    case WM_OVX_PROPOSE_NAME:
      ProposeName(hwndDlg);
      // FALSE from WM_INITDIALOG keeps the system from moving the focus that ProposeName placed.
      // TRUE marks the private message as handled.
      return uMsg == WM_INITDIALOG ? FALSE : TRUE;  // the focus is set already
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_SAVE_NAME:
        case IDOK:
          OnSaveName(hwndDlg);
          return TRUE;
        // End code 0 tells callers that nothing was saved.
        case IDCANCEL:
          EndDialog(hwndDlg, 0);
          return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      EndDialog(hwndDlg, 0);
      return TRUE;
  }
  return FALSE;
}

// Without an edited copy, returns 0 and shows nothing. Otherwise returns IDOK only after a
// successful save. The Save button ignores the result; LeaveCustomisationMode records it.
INT_PTR RunSaveDialog(HWND hwndPage) {
  if (!g_custom.pEditedCopy) return 0;
  return DialogBoxParamA(g_hResourceModule, MAKEINTRESOURCEA(IDD_SAVE_USER_MODEL), hwndPage, SaveUserModelProc, 0);
}

// ---- Context menu commands ----

void AfterSplit(HWND hwndPage) {
  // After a split, saving is allowed and the test stays off until a new selection judges the
  // chosen item again.
  EnableControl(hwndPage, IDC_SAVE_MODEL, TRUE);
  EnableControl(hwndPage, IDC_TEST_TIMING, FALSE);
}

void AfterMerge(HWND hwndPage) {
  // A merge may have removed the item the menu was opened on: the tree's caret takes its place.
  HTREEITEM hItem = g_custom.hItem;
  // The old item counts as live only while the current tree still knows it as a timing, resolution
  // or depth item.
  if (!TimingOfItem(HandleOfItem(hItem), g_custom.pTree) && !IsResolutionItem(HandleOfItem(hItem), g_custom.pTree) &&
      !IsDepthItem(HandleOfItem(hItem), g_custom.pTree))
    hItem = TreeView_GetSelection(Tree(hwndPage));
  // TVC_BYMOUSE is a nonzero action, so OnCustomisationSelection re-evaluates the test button and
  // the rates.
  OnCustomisationSelection(hwndPage, hItem, TVC_BYMOUSE);
  EnableControl(hwndPage, IDC_SAVE_MODEL, TRUE);
  g_custom.fChanged = TRUE;
}

void RunTreeCommand(HWND hwndPage, UINT command, DWORD handle) {
  DEPTH_GROUP* depthGroup = NULL;
  // Finds the resolution group of a resolution or depth item, and for a depth item also its depth
  // group. Unknown handles do nothing.
  RESOLUTION_GROUP* group = OwnerOfHandle(handle, g_custom.pTree, &depthGroup);
  if (!group) return;
  switch (command) {
    case ID_SPLIT_DEPTH:
      SplitByDepth(&g_custom.view, group, g_custom.pEditedCopy);
      AfterSplit(hwndPage);
      break;
    case ID_MERGE_DEPTHS:
      // Unlike the other commands, receives the tree root by address.
      MergeDepths(&g_custom.view, &g_custom.pTree, group, g_custom.pEditedCopy);
      AfterMerge(hwndPage);
      break;
    case ID_SPLIT_ZOOM:
      SplitByZoom(&g_custom.view, group, depthGroup, g_custom.pEditedCopy);
      AfterSplit(hwndPage);
      break;
    case ID_MERGE_ZOOM:
      MergeZooms(&g_custom.view, group, depthGroup, g_custom.pEditedCopy);
      AfterMerge(hwndPage);
      break;
  }
}

void AppendMenuString(HMENU hMenu, UINT command, UINT textId) {
  char text[kPageTextSize];
  LoadModuleString(textId, text, sizeof(text));
  AppendMenuA(hMenu, MF_STRING, command, text);
}

// The entries for a resolution or depth item, in command order; FALSE for items that get no menu.
BOOL FillTreeMenu(HMENU hMenu, DWORD handle) {
  // A resolution item offers a depth split or a depth merge, and without depths a zoom split or a
  // zoom merge. Example: a resolution with zooms but no depths shows "split by depth" and "merge
  // zooms".
  if (RESOLUTION_GROUP* group = FindResolutionGroup(handle, g_custom.pTree)) {
    if (!group->depths) AppendMenuString(hMenu, ID_SPLIT_DEPTH, IDS_MENU_SPLIT_DEPTH);
    if (group->depths) AppendMenuString(hMenu, ID_MERGE_DEPTHS, IDS_MENU_MERGE_DEPTHS);
    if (!group->depths && !group->zooms) AppendMenuString(hMenu, ID_SPLIT_ZOOM, IDS_MENU_SPLIT_ZOOM);
    if (!group->depths && group->zooms) AppendMenuString(hMenu, ID_MERGE_ZOOM, IDS_MENU_MERGE_ZOOM);
    return TRUE;
  }
  // A depth item has a single entry, splitting or merging its zooms.
  if (DEPTH_GROUP* depthGroup = FindDepthGroup(handle, g_custom.pTree)) {
    AppendMenuString(hMenu, depthGroup->zooms ? ID_MERGE_ZOOM : ID_SPLIT_ZOOM,
                     depthGroup->zooms ? IDS_MENU_MERGE_ZOOM : IDS_MENU_SPLIT_ZOOM);
    return TRUE;
  }
  // Other items, such as the root and zoom items, get no menu.
  return FALSE;
}

void ShowViewControls(HWND hwndPage, BOOL show) {
  for (int id : kViewControls) ShowControl(hwndPage, id, show);
}

// Clears the page's test pointers because they point into the edited copy being freed. pModel, the
// images and fChanged are left to the callers.
void FreeCustomisation() {
  FreeCustomisationTree(&g_custom.pTree);
  if (g_custom.pEditedCopy) monitor_db::FreeModel(g_custom.pEditedCopy);
  g_custom.pEditedCopy = NULL;
  g_page.pTestModel = NULL;
  g_page.dwTestTimingHandle = 0;
  g_custom.hItem = NULL;
}

}  // namespace

// The item last selected or right-clicked in the customisation tree.
HTREEITEM CustomisationItem() { return g_custom.hItem; }

void ShowTimingRates(HWND hwndPage, DWORD handle) {
  DWORD refresh = ItemRefresh(handle, g_custom.pTree, NULL);
  DWORD lineRate = ItemLineRate(handle, g_custom.pTree, NULL);
  DWORD pixelClock = ItemPixelClock(handle, g_custom.pTree);
  char text[32];
  // Refresh and line rate keep the value in the low word and an interlaced flag in the high word.
  // 0x0001003C is shown as "60I Hz".
  wsprintfA(text, "%d%s Hz", static_cast<int>(LOWORD(refresh)), HIWORD(refresh) ? "I" : "");
  SetDlgItemTextA(hwndPage, IDC_TIMING_REFRESH, text);
  wsprintfA(text, "%d%s kHz", static_cast<int>(LOWORD(lineRate)), HIWORD(lineRate) ? "I" : "");
  SetDlgItemTextA(hwndPage, IDC_TIMING_LINE_RATE, text);
  wsprintfA(text, "%d MHz", static_cast<int>(pixelClock));
  SetDlgItemTextA(hwndPage, IDC_TIMING_PIXEL_CLOCK, text);
  ShowRates(hwndPage, TRUE);
}

void EnterCustomisationMode(HWND hwndPage, HTREEITEM hItem) {
  // Entering twice would overwrite and lose the current edited copy.
  if (g_page.fCustomising) return;
  // Only items that stand for a model can be customised.
  MonitorModel* model = ModelOfItem(hItem);
  if (!model) return;
  MonitorModel* copy = monitor_db::CopyModel(model);
  // Copy failure leaves the page untouched, because no state has been set yet.
  if (!copy) return;
  MonitorManufacturer* manufacturer = monitor_db::FindManufacturerOf(model, g_page.pDatabase);
  // Names are copied while the model and its manufacturer are known to exist.
  char manufacturerName[kPageTextSize] = "", modelName[kPageTextSize] = "";
  if (manufacturer) lstrcpynA(manufacturerName, manufacturer->name, sizeof(manufacturerName));
  lstrcpynA(modelName, model->name, sizeof(modelName));

  // 1. The mode, the model and its edited copy. A new customisation owes nothing to an earlier one's save.
  g_page.fCustomising = TRUE;
  g_page.hSelectedItem = hItem;
  g_custom.pModel = model;
  g_custom.pEditedCopy = copy;
  g_custom.fSaved = FALSE;
  g_custom.hItem = NULL;
  g_custom.testResolution = 0;
  g_custom.testDepth = g_custom.testZoom = 0;
  // The mode test runs against the edited copy, so unsaved timings can be tried.
  g_page.pTestModel = copy;

  // 2. The customisation tree in place of the view controls and the refresh table.
  ShowViewControls(hwndPage, FALSE);
  HideRefreshTable(hwndPage);
  // The callbacks must be in place before the fill builds the tree.
  PrepareView(hwndPage);
  FillCustomisationTree(hwndPage, manufacturerName, modelName);
  for (int id : kCustomisationControls) ShowControl(hwndPage, id, TRUE);

  // 3. Nothing selected yet.
  EnableControl(hwndPage, IDC_TEST_TIMING, FALSE);
  EnableControl(hwndPage, IDC_SAVE_MODEL, FALSE);
  ShowRates(hwndPage, FALSE);
  g_custom.fChanged = FALSE;
}

void OnCustomisationSelection(HWND hwndPage, HTREEITEM hItem, UINT action) {
  if (g_page.fCollapsing) g_custom.hItem = hItem;
  DWORD handle = HandleOfItem(hItem);
  CUSTOMISATION_ITEM_INFO info;
  // Action 0 (TVC_UNKNOWN, a selection made by code) leaves the controls alone and only records
  // the item.
  if (hItem && action && DescribeItem(handle, g_custom.pTree, &info)) {
    g_custom.testResolution = info.resolution;
    g_custom.testDepth = info.depth;
    g_custom.testZoom = info.zoom;
    driver::DisplayState state = driver::ReadDisplayState();
    // With per-mode depth, the item's depth is queried, or 8 when the item has none. Otherwise the
    // display's current depth is queried.
    LONG depth = g_dwPerModeDepth ? (info.depth ? static_cast<LONG>(info.depth) : 8) : state.bitsPerPixel;
    LONG width = monitor_db::ResolutionWidth(info.resolution), height = monitor_db::ResolutionHeight(info.resolution);
    // An item without a zoom is queried with zoom 1.
    driver::ModeQuery query = {width, height, width, height, depth, 0, info.zoom ? static_cast<LONG>(info.zoom) : 1, 1};
    BOOL possible = driver::CanSetMode(query);
    // Without per-mode depth, only items with no depth or the display's current depth can be
    // tested. At 16 bpp, a 24-bit item stays untestable.
    BOOL depthShown = g_dwPerModeDepth || info.depth == 0 || static_cast<LONG>(info.depth) == state.bitsPerPixel;
    EnableControl(hwndPage, IDC_TEST_TIMING, info.holdsTiming && possible && depthShown);
    if (info.holdsTiming)
      ShowTimingRates(hwndPage, handle);
    else
      ShowRates(hwndPage, FALSE);
  } else if (hItem && action) {
    EnableControl(hwndPage, IDC_TEST_TIMING, FALSE);
    ShowRates(hwndPage, FALSE);
  }
  g_custom.hItem = hItem;
}

void OnCustomisationContextMenu(HWND hwndPage, HWND hwndControl, LPARAM lParam) {
  HWND hwndTree = Tree(hwndPage);
  POINT screen;
  HTREEITEM hItem = TreeItemOfContextMenu(hwndPage, hwndControl, lParam, &screen);
  DWORD handle = HandleOfItem(hItem);
  // Only resolution and depth items have commands.
  if (!hItem || (!IsResolutionItem(handle, g_custom.pTree) && !IsDepthItem(handle, g_custom.pTree))) return;

  // Selected first, so the selection, the tree's caret and g_custom.hItem agree when AfterMerge
  // later falls back to the selection.
  TreeView_SelectItem(hwndTree, hItem);
  g_custom.hItem = hItem;
  HMENU hMenu = CreatePopupMenu();
  if (!hMenu) return;
  FillTreeMenu(hMenu, handle);
  // TPM_RETURNCMD returns the chosen command instead of posting WM_COMMAND. It returns 0 when the
  // menu is dismissed.
  UINT command = TrackPopupMenu(hMenu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, 0,
                                hwndPage, NULL);
  // Destroyed before the command runs, since only the returned id is needed.
  DestroyMenu(hMenu);
  if (command) RunTreeCommand(hwndPage, command, handle);
}

BOOL LeaveCustomisationMode(HWND hwndPage) {
  // Outside the mode, returns the result of the last customisation's save.
  if (!g_page.fCustomising) return g_custom.fSaved;
  HWND hwndTree = Tree(hwndPage);

  // 1. Splits without differences do not reach a saved model.
  FoldIdenticalSplits(&g_custom.view, g_custom.pTree, g_custom.pEditedCopy);

  // 2. Changes are saved only when the user wants them.
  if (g_custom.fChanged &&
      AskModule(hwndPage, IDS_ASK_SAVE_CHANGES, IDS_SAVE_QUESTION_TITLE, MB_ICONQUESTION | MB_YESNO) == IDYES)
    g_custom.fSaved = RunSaveDialog(hwndPage) == IDOK;

  // 3. The database view again, on the model under customisation when it still exists. The tree objects go first,
  // so the selection the refill causes finds none of them.
  FreeCustomisation();
  g_custom.fChanged = FALSE;
  for (int id : kCustomisationControls) ShowControl(hwndPage, id, FALSE);
  TreeView_DeleteAllItems(hwndTree);
  // Gives the tree back the page's image list before the database view is filled again.
  TreeView_SetImageList(hwndTree, g_page.hTreeImages, TVSIL_NORMAL);
  FillMonitorTree(hwndPage);
  // pModel is the saved model after a save, or NULL after a replacement freed it. The manufacturer
  // lookup confirms it is still in the database.
  if (g_custom.pModel && monitor_db::FindManufacturerOf(g_custom.pModel, g_page.pDatabase)) {
    // Read after FillMonitorTree, so the handle refers to the new tree's items.
    HTREEITEM hModel = ItemOfHandle(g_custom.pModel->displayHandle);
    TreeView_EnsureVisible(hwndTree, hModel);
    TreeView_SelectItem(hwndTree, hModel);
    g_page.hSelectedItem = hModel;
  } else {
    SelectAppliedMonitor(hwndPage);
  }

  // 4. A saved model is a change the sheet can apply.
  if (g_custom.fSaved) MarkSheetChanged(hwndPage);
  // The delete button follows the selection made above.
  UpdateDeleteButton(hwndPage);

  // 5. Normal mode.
  ShowViewControls(hwndPage, TRUE);
  if (MonitorModel* model = ModelOfItem(g_page.hSelectedItem)) ShowRefreshTable(hwndPage, model);
  // Cleared before the final selection call, so that call runs with the page out of customisation
  // mode.
  g_custom.pModel = NULL;
  g_page.fCustomising = FALSE;

  // 6. The selected model as if the user had chosen it.
  OnTreeSelectionChanged(hwndPage, g_page.hSelectedItem, TVC_BYMOUSE);
  return g_custom.fSaved;
}

// Teardown that works whether or not the page window still exists, and also releases the image
// list.
void DiscardCustomisationData() {
  FreeCustomisation();
  if (g_page.hwndPage) {
    HWND hwndTree = Tree(g_page.hwndPage);
    // The tree is switched back only while it still shows the customisation list, which is
    // destroyed next.
    if (hwndTree && g_custom.hImages &&
        reinterpret_cast<HIMAGELIST>(SendMessageA(hwndTree, TVM_GETIMAGELIST, TVSIL_NORMAL, 0)) == g_custom.hImages)
      TreeView_SetImageList(hwndTree, g_page.hTreeImages, TVSIL_NORMAL);
  }
  ReleaseCustomisationImages();
  g_custom.pModel = NULL;
  g_custom.fChanged = FALSE;
  g_page.fCustomising = FALSE;
}

// FALSE outside the mode or for other ids, so the caller handles the command itself.
BOOL OnCustomisationCommand(HWND hwndPage, int id) {
  if (!g_page.fCustomising) return FALSE;
  switch (id) {
    case IDC_TEST_TIMING:
      RunModeTest(hwndPage);
      return TRUE;
    case IDC_SAVE_MODEL:
      RunSaveDialog(hwndPage);
      return TRUE;
    case IDC_LEAVE_CUSTOMISATION:
      LeaveCustomisationMode(hwndPage);
      return TRUE;
  }
  return FALSE;
}
