// Applying the Monitor page (PSN_APPLY): the Windows monitor (the driver's built-in timings) or a database model
// (OVX.INF written for the active board), each kept only when the user confirms it within 15 seconds in dialog
// 0x6D; otherwise the previous mode file and timing source come back.
//
// OVX.INF.BAK is the previous OVX.INF while a database model waits for its confirmation. When there was no
// OVX.INF, there is no backup and declining removes the new file. A backup still present when a page starts is
// an apply that was never confirmed (the control panel ended in the middle): it goes back over OVX.INF then.
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include "driver_escape.h"
#include "m_mon_ids.h"
#include "monitor_page.h"
#include "ovxmon.h"
#include "windows_monitor.h"

namespace {

const char kDeskforgeKey[] = "SOFTWARE\\Orvane\\Deskforge";
const char kBackupFileName[] = "OVX.INF.BAK";
const UINT_PTR kConfirmTimer = 1;
const UINT kConfirmMilliseconds = 15000;

HWND Tree(HWND hwndPage) { return GetDlgItem(hwndPage, IDC_MONITOR_TREE); }

void CheckViewRadio(HWND hwndPage, int id) { CheckRadioButton(hwndPage, IDC_WINDOWS_MONITOR, IDC_DATABASE_MONITOR, id); }

BOOL ModeFilePath(LPSTR path) { return MonitorFilePath(mode_file::kModeFileName, path, MAX_PATH); }
BOOL BackupFilePath(LPSTR path) { return MonitorFilePath(kBackupFileName, path, MAX_PATH); }

BOOL FileExists(LPCSTR path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

BOOL FileReadOnly(LPCSTR path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// CopyFile keeps the read-only attribute, so a backup of a protected file needs it lifted before it goes.
BOOL DeleteMonitorFile(LPCSTR path) {
  SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
  return DeleteFileA(path);
}

// Whether OVX.INF can be read at all; the scratch copy is thrown away at once.
BOOL ModeFileReadable() {
  char path[MAX_PATH];
  if (!ModeFilePath(path)) return FALSE;
  mode_file::BoardEntryList scratch;
  BOOL readable = mode_file::ReadModeFile(path, &scratch);
  mode_file::FreeBoardEntries(&scratch);
  return readable;
}

void RereadModeFile() {
  mode_file::FreeBoardEntries(&g_page.modeFile);
  char path[MAX_PATH];
  if (ModeFilePath(path)) mode_file::ReadModeFile(path, &g_page.modeFile);
}

void WriteOverride(LPCSTR value) {
  HKEY hKey;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kDeskforgeKey, 0, NULL, 0, KEY_WRITE, NULL, &hKey, NULL) != ERROR_SUCCESS) {
    OutputDebugStringA("Unable to open HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Deskforge for writing!\n\r");
    return;
  }
  RegSetValueExA(hKey, "OVXINFOverride", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), lstrlenA(value));
  RegCloseKey(hKey);
}

void NotifyFeatureChange() {
  if (g_featureLibrary.NotifyChange)
    g_featureLibrary.NotifyChange();
  else if (g_page.pageFeatures.NotifyChange)
    g_page.pageFeatures.NotifyChange();
}

void ShowModuleMessage(HWND hwndOwner, UINT textId, UINT captionId, UINT style) {
  char text[kPageTextSize];
  char caption[kPageTextSize];
  LoadModuleString(textId, text, sizeof(text));
  LoadModuleString(captionId, caption, sizeof(caption));
  MessageBoxA(hwndOwner, text, caption, style);
}

void ShowConfirmationNotice(HWND hwndPage) {
  ShowModuleMessage(hwndPage, IDS_CONFIRM_NOTICE, IDS_CONFIRM_NOTICE_TITLE, MB_ICONINFORMATION);
}

void ClearAppliedNames() {
  g_page.szAppliedManufacturer[0] = '\0';
  g_page.szAppliedModel[0] = '\0';
}

// A width the chosen monitor can show: it has a resolution-table index and its bit is set in the shared mask.
BOOL WidthAllowed(LONG width) {
  LONG index = monitor_db::ResolutionOfWidth(width);
  return index >= 0 && (g_page.pPageBlock[PAGE_BLOCK_MASK] & (1u << index)) != 0;
}

// Both the current display width and the one the first page started with must be allowed.
BOOL DisplayWidthsAllowed() {
  if (!g_page.pPageBlock) return TRUE;
  driver::DisplayState state = driver::ReadDisplayState();
  return WidthAllowed(state.displayWidth) && WidthAllowed(static_cast<LONG>(g_page.pPageBlock[PAGE_BLOCK_WIDTH]));
}

BOOL WindowsMonitorTakesDisplay() {
  if (!g_page.pPageBlock) return TRUE;
  driver::DisplayState state = driver::ReadDisplayState();
  return DisplayWidthsAllowed() && MonitorAcceptsWidth(state.displayWidth);
}

// The Windows view becomes the page's again because OVX.INF cannot be read: the database source stays recorded
// as in force, and the sheet is marked changed so the user can apply again.
void FallBackForUnreadableModeFile(HWND hwndPage) {
  g_page.nSourceInForce = kDatabaseView;
  ClearAppliedNames();
  CheckViewRadio(hwndPage, IDC_WINDOWS_MONITOR);
  SwitchToWindowsView(hwndPage);
  PostMessageA(hwndPage, WM_OVX_MARK_CHANGED, 0, 0);
}

// ---- The Windows monitor ----

LONG ApplyWindowsMonitor(HWND hwndPage, BOOL modeFileReadable) {
  if (!WindowsMonitorTakesDisplay()) {
    ShowWarning(hwndPage, IDS_WIDTH_NOT_SUPPORTED);
    return PSNRET_INVALID_NOCHANGEPAGE;
  }
  // Cleared only once the apply goes ahead, so a refused apply leaves the page as it was.
  g_page.fDescriptionChanged = FALSE;
  const int previousSource = g_page.nSourceInForce;
  ShowConfirmationNotice(hwndPage);
  driver::SetTimingSource(driver::kSourceBuiltIn);
  if (RunConfirmation(hwndPage)) {
    WriteOverride("0");
    g_page.nSourceInForce = kWindowsView;
    ClearAppliedNames();
    CheckViewRadio(hwndPage, IDC_WINDOWS_MONITOR);
    SwitchToWindowsView(hwndPage);
    NotifyFeatureChange();
    return PSNRET_NOERROR;
  }
  if (previousSource == kWindowsView) {
    // A declined re-apply of the monitor already in force keeps it: the driver stays on its built-in timings.
    driver::SetTimingSource(driver::kSourceBuiltIn);
    CheckViewRadio(hwndPage, IDC_WINDOWS_MONITOR);
    return PSNRET_NOERROR;
  }
  driver::SetTimingSource(driver::kSourceModeFile);
  if (!modeFileReadable) {
    FallBackForUnreadableModeFile(hwndPage);
  } else {
    CheckViewRadio(hwndPage, IDC_DATABASE_MONITOR);
    SwitchToDatabaseView(hwndPage);
  }
  return PSNRET_NOERROR;
}

// ---- A database model ----

// No model chosen: the page shows again what is in force.
void ShowMonitorInForce(HWND hwndPage) {
  if (g_page.nSourceInForce == kWindowsView) {
    CheckViewRadio(hwndPage, IDC_WINDOWS_MONITOR);
    SwitchToWindowsView(hwndPage);
    return;
  }
  SwitchToDatabaseView(hwndPage);
  CheckViewRadio(hwndPage, IDC_DATABASE_MONITOR);
  SelectAppliedMonitor(hwndPage);
  SetMaskFromModel(ModelOfItem(g_page.hSelectedItem));
}

// Puts OVX.INF back as it was before the apply: the backup copied over it, or, when there was no OVX.INF, the
// new one removed. FALSE when that failed (the backup, if any, is kept).
BOOL RestorePreviousModeFile(BOOL hadModeFile) {
  char path[MAX_PATH], backup[MAX_PATH];
  if (!ModeFilePath(path) || !BackupFilePath(backup)) return FALSE;
  if (!hadModeFile) return DeleteMonitorFile(path) || !FileExists(path);
  if (!CopyFileA(backup, path, FALSE)) return FALSE;
  DeleteMonitorFile(backup);
  return TRUE;
}

void DeclineDatabaseModel(HWND hwndPage, BOOL hadModeFile, BOOL modeFileReadable) {
  if (!RestorePreviousModeFile(hadModeFile)) {
    // OVX.INF still holds the unconfirmed monitor: the driver leaves it for its built-in timings and the backup
    // stays for the next page to put back.
    driver::SetTimingSource(driver::kSourceBuiltIn);
    ShowWarning(hwndPage, IDS_BACKUP_NOT_RESTORED);
    if (g_page.nSourceInForce == kWindowsView) {
      WriteOverride("0");
      CheckViewRadio(hwndPage, IDC_WINDOWS_MONITOR);
      SwitchToWindowsView(hwndPage);
    } else {
      PostMessageA(hwndPage, WM_OVX_MARK_CHANGED, 0, 0);
    }
    return;
  }
  if (g_page.nSourceInForce == kWindowsView) {
    driver::SetTimingSource(driver::kSourceBuiltIn);
    WriteOverride("0");
    CheckViewRadio(hwndPage, IDC_WINDOWS_MONITOR);
    SwitchToWindowsView(hwndPage);
    return;
  }
  driver::SetTimingSource(driver::kSourceModeFile);
  if (!modeFileReadable) {
    FallBackForUnreadableModeFile(hwndPage);
    return;
  }
  RereadModeFile();
  SwitchToDatabaseView(hwndPage);
  SelectAppliedMonitor(hwndPage);
}

void ConfirmDatabaseModel(HWND hwndPage, const monitor_db::MonitorModel* model,
                          const monitor_db::MonitorManufacturer* manufacturer) {
  WriteOverride("1");
  char backup[MAX_PATH];
  if (BackupFilePath(backup)) DeleteMonitorFile(backup);
  g_page.nSourceInForce = kDatabaseView;
  CheckViewRadio(hwndPage, IDC_DATABASE_MONITOR);
  RereadModeFile();
  SwitchToDatabaseView(hwndPage);
  lstrcpynA(g_page.szAppliedModel, model->name, kPageTextSize);
  lstrcpynA(g_page.szAppliedManufacturer, manufacturer->name, kPageTextSize);
}

// FALSE: the apply stopped (nothing changed) or was refused, and *result says which.
BOOL ApplyDatabaseModel(HWND hwndPage, BOOL modeFileReadable, LONG* result) {
  *result = PSNRET_NOERROR;
  // A page still customising leaves the mode first; the apply goes on only with a model saved on the way out.
  if (g_page.fCustomising && !LeaveCustomisationMode(hwndPage)) return FALSE;

  HTREEITEM hCaret = TreeView_GetSelection(Tree(hwndPage));
  monitor_db::MonitorModel* model = ModelOfItem(hCaret);
  if (!model) model = ModelOfItem(g_page.hSelectedItem);
  monitor_db::MonitorManufacturer* manufacturer = monitor_db::FindManufacturerOf(model, g_page.pDatabase);
  if (!manufacturer) return FALSE;
  SetMaskFromModel(model);

  if (!DisplayWidthsAllowed()) {
    ShowWarning(hwndPage, IDS_WIDTH_NOT_SUPPORTED);
    *result = PSNRET_INVALID_NOCHANGEPAGE;
    return FALSE;
  }
  if (lstrcmpA(model->name, g_page.szAppliedModel) == 0 &&
      lstrcmpA(manufacturer->name, g_page.szAppliedManufacturer) == 0 && !g_page.fRewriteNeeded)
    return FALSE;
  const BOOL rewriteNeeded = g_page.fRewriteNeeded;
  g_page.fRewriteNeeded = FALSE;

  char path[MAX_PATH], backup[MAX_PATH];
  BOOL pathsFit = ModeFilePath(path) && BackupFilePath(backup);
  const BOOL hadModeFile = pathsFit && FileExists(path);
  // A protected OVX.INF is not replaced, and an OVX.INF that cannot be backed up is not changed: either would
  // leave nothing to go back to.
  BOOL prepared = pathsFit && !FileReadOnly(path) && (!hadModeFile || CopyFileA(path, backup, FALSE));
  if (!prepared ||
      !mode_file::WriteModelToModeFile(&g_page.modeFile, path, g_page.pDatabase, model->displayHandle)) {
    if (prepared && hadModeFile) DeleteMonitorFile(backup);
    g_page.fRewriteNeeded = rewriteNeeded;
    ShowModuleMessage(hwndPage, IDS_MODE_FILE_NOT_WRITTEN, IDS_WARNING_TITLE, MB_ICONWARNING);
    *result = PSNRET_INVALID_NOCHANGEPAGE;
    return FALSE;
  }

  ShowConfirmationNotice(hwndPage);
  driver::SetTimingSource(driver::kSourceModeFile);
  if (RunConfirmation(hwndPage))
    ConfirmDatabaseModel(hwndPage, model, manufacturer);
  else
    DeclineDatabaseModel(hwndPage, hadModeFile, modeFileReadable);
  return TRUE;
}

// ---- The confirmation dialog ----

// Centred on the part of the desktop that is visible, whatever the zoom and the pan.
void CentreOnVisibleScreen(HWND hwndDlg) {
  RECT rect;
  GetWindowRect(hwndDlg, &rect);
  POINT at = driver::CentreInVisiblePart(driver::ReadDisplayState(), driver::ReadVisibleOrigin(),
                                         rect.right - rect.left, rect.bottom - rect.top);
  SetWindowPos(hwndDlg, NULL, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK ConfirmMonitorProc(HWND hwndDlg, UINT uMsg, WPARAM wParam, LPARAM) {
  switch (uMsg) {
    case WM_INITDIALOG:
      CentreOnVisibleScreen(hwndDlg);
      SetTimer(hwndDlg, kConfirmTimer, kConfirmMilliseconds, NULL);
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      EndDialog(hwndDlg, id == IDOK || id == IDYES ? IDOK : 0);
      return TRUE;
    }
    case WM_TIMER:
      if (wParam != kConfirmTimer) return FALSE;
      SendMessageA(hwndDlg, WM_COMMAND, IDNO, 0);
      KillTimer(hwndDlg, kConfirmTimer);
      return TRUE;
    case WM_CLOSE:
      EndDialog(hwndDlg, 0);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

BOOL RunConfirmation(HWND hwndPage) {
  return DialogBoxParamA(g_hResourceModule, MAKEINTRESOURCEA(IDD_CONFIRM_MONITOR), hwndPage, ConfirmMonitorProc, 0) ==
         IDOK;
}

LONG ApplyMonitor(HWND hwndPage) {
  const BOOL modeFileReadable = ModeFileReadable();
  if (IsDlgButtonChecked(hwndPage, IDC_WINDOWS_MONITOR) == BST_CHECKED) {
    if (g_page.nSourceInForce != kWindowsView || g_page.fDescriptionChanged)
      return ApplyWindowsMonitor(hwndPage, modeFileReadable);
    return PSNRET_NOERROR;  // the Windows monitor is in force already
  }

  if (!ModelOfItem(g_page.hSelectedItem)) {
    ShowMonitorInForce(hwndPage);
  } else {
    LONG result;
    if (!ApplyDatabaseModel(hwndPage, modeFileReadable, &result)) return result;
  }
  UpdateDeleteButton(hwndPage);
  NotifyFeatureChange();
  return PSNRET_NOERROR;
}

void RollBackUnconfirmedApply(int viewConfirmed) {
  char path[MAX_PATH], backup[MAX_PATH];
  if (!ModeFilePath(path) || !BackupFilePath(backup) || !FileExists(backup)) return;
  if (!CopyFileA(backup, path, FALSE)) {
    OutputDebugStringA("Unable to restore OVX.INF from OVX.INF.BAK!\n\r");
    driver::SetTimingSource(driver::kSourceBuiltIn);
    return;
  }
  DeleteMonitorFile(backup);
  OutputDebugStringA("OVX.INF restored from OVX.INF.BAK of an unconfirmed change.\n\r");
  // The driver may still scan the unconfirmed timings: it goes back to the source last confirmed.
  driver::SetTimingSource(viewConfirmed == kDatabaseView ? driver::kSourceModeFile : driver::kSourceBuiltIn);
}
