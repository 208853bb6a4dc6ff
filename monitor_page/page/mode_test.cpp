// The mode test of the customisation mode: the display switched to the selected timing's resolution, depth and
// zoom with that timing programmed, the test pattern and the adjustment panel over it, and afterwards everything
// put back: the display mode, the driver's timing state and source, the zoom, the screen saver, the desktop
// layout and "Display Resolution". Feature 103 stays off.
#include <windows.h>

#include <commctrl.h>

#include <cstdlib>

#include "customisation_mode.h"
#include "desktop_layout.h"
#include "driver_escape.h"
#include "m_mon_ids.h"
#include "monitor_page.h"
#include "ovxmon.h"
#include "windows_monitor.h"

using monitor_db::MonitorTiming;

namespace {

const char kDeskforgeKey[] = "SOFTWARE\\Orvane\\Deskforge";
const char kCurrentSettingsKey[] = "SOFTWARE\\Orvane\\Deskforge\\Current Settings";
const char kDisplaySettingsKey[] = "Display\\Settings";
const char kBackupFileName[] = "OVX.INF.BAK";
const WORD kBoardWithModeFileAt1600 = 0x51A;
const WORD kDevModeSize = 148;
const int kTableWidths[6] = {640, 800, 1024, 1152, 1280, 1600};
const int kTableHeights[6] = {480, 600, 768, 864, 1024, 1200};

// What the test changes and must put back.
struct MODE_TEST {
  driver::VisibleOrigin origin;
  BOOL feature103WasOn;
  TimingBlock savedTiming;
  BOOL timingSaved;
  SAVED_WINDOW* pWindows;
  LPVOID pIcons;
  driver::DisplayState state;
  DEVMODEA devMode;
  LONG width, height;       // the test resolution
  BOOL modeFileSwapped;     // OVX.INF holds the model for the 1600 x 1200 test, OVX.INF.BAK the previous one
  BOOL backupKept;          // OVX.INF.BAK could not go back
  MonitorTiming* pTiming;
  LONG testDepth;
  POINT cursor;
  BOOL visiblePartOnly;
  TimingBlock testedBlock;
  BOOL screenSaverWasActive;
  char previousResolution[32];  // "Display Resolution" before the test, "" when there was none
};

const features::FeatureLibrary& Features() {
  return g_featureLibrary.module ? g_featureLibrary : g_page.pageFeatures;
}

void SetFeature103Off() {
  if (Features().SetFeatureStatus) Features().SetFeatureStatus(features::kFeature103, 0);
}

void SetZoom(LONG zoom) {
  if (Features().SetZoomFactor) Features().SetZoomFactor(zoom);
}

void ShowTestPattern(BOOL show) {
  if (Features().TestPattern) Features().TestPattern(show);
}

BOOL InTable(const int (&table)[6], LONG value) {
  for (int entry : table)
    if (entry == value) return TRUE;
  return FALSE;
}

void WriteTextValue(HKEY hKey, LPCSTR name, LPCSTR text) {
  RegSetValueExA(hKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), lstrlenA(text));
}

// "BitsPerPixel" under HKEY_CURRENT_CONFIG, as an on-the-fly depth change leaves it.
void WriteDepth(LONG depth) {
  HKEY hKey;
  if (RegCreateKeyExA(HKEY_CURRENT_CONFIG, kDisplaySettingsKey, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL,
                      &hKey, NULL) != ERROR_SUCCESS)
    return;
  char text[16];
  wsprintfA(text, "%d", static_cast<int>(depth));
  WriteTextValue(hKey, "BitsPerPixel", text);
  RegCloseKey(hKey);
}

void SwitchDepth(LONG width, LONG height, LONG depth) {
  driver::SwitchDepthOnTheFly(width, height, depth);
  WriteDepth(depth);
}

// A full mode change: by Windows for the same depth, on the fly for another one; bracketed for the driver.
void ChangeMode(DEVMODEA* devMode, LONG width, LONG height, LONG depth, BOOL sameDepth) {
  driver::BeginModeChange();
  if (sameDepth)
    ChangeDisplaySettingsA(devMode, 0);
  else
    SwitchDepth(width, height, depth);
  driver::EndModeChange();
}

void ReadDisplayResolution(LPSTR text, DWORD size) {
  text[0] = '\0';
  HKEY hKey;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kCurrentSettingsKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return;
  if (!ReadRegistryString(hKey, "Display Resolution", text, size)) text[0] = '\0';
  RegCloseKey(hKey);
}

// "Display Resolution" exactly as it was: the old text, or no value.
void RestoreDisplayResolution(LPCSTR text) {
  HKEY hKey;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kCurrentSettingsKey, 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS) return;
  if (text[0])
    WriteTextValue(hKey, "Display Resolution", text);
  else
    RegDeleteValueA(hKey, "Display Resolution");
  RegCloseKey(hKey);
}

BOOL FileInFolder(LPCSTR name, LPSTR path) { return MonitorFilePath(name, path, MAX_PATH); }

BOOL Is1600OnModeFileBoard(LONG width, LONG height) {
  return width == 1600 && height == 1200 && g_page.wDeviceId == kBoardWithModeFileAt1600;
}

// The board cannot take test timings at 1600 x 1200: OVX.INF carries the customised model's stored timings for
// the test, the previous OVX.INF waiting in OVX.INF.BAK. FALSE (nothing left changed) when OVX.INF cannot be
// written.
BOOL PutModelIntoModeFile() {
  char path[MAX_PATH], backup[MAX_PATH];
  if (!FileInFolder(mode_file::kModeFileName, path) || !FileInFolder(kBackupFileName, backup) || !g_custom.pModel)
    return FALSE;
  BOOL hadModeFile = GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
  if (hadModeFile && !CopyFileA(path, backup, FALSE)) return FALSE;
  mode_file::BoardEntryList entries;
  if (hadModeFile) mode_file::ReadModeFile(path, &entries);
  // The model gets an identifier of its own for the writer (a saved copy shares its original's).
  const DWORD ownHandle = g_custom.pModel->displayHandle;
  g_custom.pModel->displayHandle = 0xFFFFFFF0;
  BOOL written = mode_file::WriteModelToModeFile(&entries, path, g_page.pDatabase, g_custom.pModel->displayHandle);
  g_custom.pModel->displayHandle = ownHandle;
  mode_file::FreeBoardEntries(&entries);
  if (!written && hadModeFile) {
    SetFileAttributesA(backup, FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(backup);
  }
  return written;
}

// OVX.INF.BAK back over OVX.INF. A backup that cannot go back is kept and reported; a page started later puts it
// back.
BOOL RestoreModeFile(HWND hwndPage) {
  char path[MAX_PATH], backup[MAX_PATH];
  if (!FileInFolder(mode_file::kModeFileName, path) || !FileInFolder(kBackupFileName, backup)) return FALSE;
  if (GetFileAttributesA(backup) == INVALID_FILE_ATTRIBUTES) {
    // There was no OVX.INF before the test: the one written for it goes.
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    return DeleteFileA(path) || GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES;
  }
  if (!CopyFileA(backup, path, FALSE)) {
    OutputDebugStringA("Unable to restore OVX.INF from OVX.INF.BAK after a mode test!\n\r");
    ShowWarning(hwndPage, IDS_BACKUP_NOT_RESTORED);
    return FALSE;
  }
  SetFileAttributesA(backup, FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(backup);
  return TRUE;
}

// The timing source the user last confirmed: the mode file after a database monitor, else the built-in timings.
driver::TimingSource ConfirmedTimingSource() {
  HKEY hKey;
  char value[kPageTextSize] = "";
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDeskforgeKey, 0, KEY_READ, &hKey) == ERROR_SUCCESS) {
    ReadRegistryString(hKey, "OVXINFOverride", value, sizeof(value));
    RegCloseKey(hKey);
  }
  return atoi(value) == 1 ? driver::kSourceModeFile : driver::kSourceBuiltIn;
}

// Steps 1 to 8: everything saved, the screen prepared for the test pattern.
void PrepareTest(HWND hwndPage, MODE_TEST* test) {
  test->origin = driver::ReadVisibleOrigin();
  test->feature103WasOn = Features().GetFeatureStatus && Features().GetFeatureStatus(features::kFeature103);
  SetFeature103Off();
  test->savedTiming = driver::ReadTimingState();
  test->timingSaved = test->savedTiming.pixelClock != 0;
  SaveDesktopLayout(&test->pWindows, &test->pIcons, hwndPage);
  test->state = driver::ReadDisplayState();
  ZeroMemory(&test->devMode, sizeof(test->devMode));
  test->devMode.dmSize = kDevModeSize;
  test->devMode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  test->devMode.dmBitsPerPel = static_cast<DWORD>(test->state.bitsPerPixel);
  test->devMode.dmPelsWidth = static_cast<DWORD>(test->width);
  test->devMode.dmPelsHeight = static_cast<DWORD>(test->height);
  ReadDisplayResolution(test->previousResolution, sizeof(test->previousResolution));
  WriteDisplayResolution(test->width, test->height);
  ShowTestPattern(TRUE);
}

// A test that cannot start leaves nothing of steps 1 to 8 behind.
void UndoPreparation(HWND hwndPage, MODE_TEST* test) {
  ShowTestPattern(FALSE);
  RestoreDisplayResolution(test->previousResolution);
  RestoreDesktopLayout(&test->pWindows, &test->pIcons, hwndPage);
  if (test->feature103WasOn && Features().SetFeatureStatus) Features().SetFeatureStatus(features::kFeature103, 1);
}

// Step 12: the test resolution. On a panning desktop of the test's own size only the visible part changes.
void SwitchToTestMode(MODE_TEST* test) {
  const driver::DisplayState& s = test->state;
  BOOL sameDepth = test->testDepth == s.bitsPerPixel;
  if (test->width == s.desktopWidth && test->width != s.displayWidth && test->height == s.desktopHeight &&
      test->height != s.displayHeight) {
    if (sameDepth) {
      driver::SetDisplayResolution(test->width, test->height);
      test->visiblePartOnly = TRUE;
    } else {
      SwitchDepth(test->width, test->height, test->testDepth);
    }
    return;
  }
  ChangeMode(&test->devMode, test->width, test->height, test->testDepth, sameDepth);
}

// Step 20. The depth changes back on the fly over the whole desktop: the desktop keeps its size, and the display
// size comes back through "Display Resolution".
void SwitchBack(MODE_TEST* test) {
  const driver::DisplayState& s = test->state;
  if (test->visiblePartOnly) {
    driver::SetDisplayResolution(s.displayWidth, s.displayHeight);
    return;
  }
  BOOL sameDepth = !g_dwPerModeDepth || test->testDepth == s.bitsPerPixel;
  ChangeMode(&test->devMode, s.desktopWidth, s.desktopHeight, s.bitsPerPixel, sameDepth);
}

// The far corner of the old view first: a driver that panned to the origin during the test pans back by the
// least amount that shows the cursor, which is that whole view again.
void RestoreCursor(const MODE_TEST* test) {
  LONG zoom = test->state.zoom;
  SetCursorPos(test->origin.x + test->state.VisibleWidth() - 1, test->origin.y + test->state.VisibleHeight() - 1);
  SetCursorPos(test->origin.x + test->state.displayWidth / (2 * zoom),
               test->origin.y + test->state.displayHeight / (2 * zoom));
  SetCursorPos(test->origin.x, test->origin.y);
  SetCursorPos(test->cursor.x, test->cursor.y);
}

}  // namespace

void WriteDisplayResolution(LONG width, LONG height) {
  if (!InTable(kTableWidths, width) || !InTable(kTableHeights, height)) return;
  HKEY hKey;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kCurrentSettingsKey, 0, const_cast<LPSTR>("OrvClass"),
                      REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL, &hKey, NULL) != ERROR_SUCCESS)
    return;
  char text[32];
  wsprintfA(text, "%d,%d", static_cast<int>(width), static_cast<int>(height));
  WriteTextValue(hKey, "Display Resolution", text);
  RegCloseKey(hKey);
}

void RunModeTest(HWND hwndPage) {
  DWORD itemHandle = HandleOfItem(g_custom.hItem);
  MonitorTiming* timing = monitor_db::FindTimingByHandle(itemHandle, g_custom.pEditedCopy);
  if (!itemHandle || !timing) return;
  MODE_TEST test;
  ZeroMemory(&test, sizeof(test));
  test.width = monitor_db::ResolutionWidth(g_custom.testResolution);
  test.height = monitor_db::ResolutionHeight(g_custom.testResolution);
  if (!test.width || !test.height) return;

  // 1.-8.
  PrepareTest(hwndPage, &test);

  // 9. Where to take the timings from while testing.
  if (Is1600OnModeFileBoard(test.width, test.height)) {
    if (!PutModelIntoModeFile()) {
      UndoPreparation(hwndPage, &test);
      ShowWarning(hwndPage, IDS_MODE_FILE_NOT_WRITTEN);
      return;
    }
    test.modeFileSwapped = TRUE;
    driver::SetTimingSource(driver::kSourceModeFile);
  } else {
    driver::SetTimingSource(driver::kSourceTest);
  }

  // 10.-14. The test mode with the timing programmed.
  SetZoom(1);
  test.pTiming = timing;
  test.testDepth = g_dwPerModeDepth ? (timing->depth ? static_cast<LONG>(timing->depth) : 8) : test.state.bitsPerPixel;
  GetCursorPos(&test.cursor);
  SwitchToTestMode(&test);
  SetZoom(timing->zoom ? static_cast<LONG>(timing->zoom) : 1);
  test.testedBlock = timing->block;
  driver::ProgramTiming(test.testedBlock);

  // 15.-16. The pattern and the adjustment panel, undisturbed by the screen saver and the features.
  SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &test.screenSaverWasActive, 0);
  SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, NULL, 0);
  if (Features().SuspendFeatures) Features().SuspendFeatures();
  g_page.pTestModel = g_custom.pEditedCopy;
  g_page.dwTestTimingHandle = itemHandle;
  ShowTimingTest(test.width, test.height, hwndPage);

  // 17.-18.
  if (test.modeFileSwapped) {
    test.backupKept = !RestoreModeFile(hwndPage);
    driver::SetTimingSource(driver::kSourceModeFile);
  }
  if (Features().ResumeFeatures) Features().ResumeFeatures();
  SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, test.screenSaverWasActive, NULL, 0);

  // 19.-21. The previous mode and layout.
  test.devMode.dmPelsWidth = static_cast<DWORD>(test.state.desktopWidth);
  test.devMode.dmPelsHeight = static_cast<DWORD>(test.state.desktopHeight);
  test.devMode.dmBitsPerPel = static_cast<DWORD>(test.state.bitsPerPixel);
  WriteDisplayResolution(test.state.displayWidth, test.state.displayHeight);
  SwitchBack(&test);
  RestoreDesktopLayout(&test.pWindows, &test.pIcons, hwndPage);
  RedrawWindow(GetDesktopWindow(), NULL, NULL, RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ALLCHILDREN);

  // 22.-25. The driver as it was. OVX.INF still holding the tested model is not a mode file to scan.
  driver::SetTimingSource(test.backupKept ? driver::kSourceBuiltIn : ConfirmedTimingSource());
  SetZoom(test.state.zoom);
  if (test.timingSaved) driver::ProgramTiming(test.savedTiming);
  ShowTestPattern(FALSE);

  // 26. An adjusted timing is a change to save.
  if (!(timing->block == test.testedBlock)) {
    EnableWindow(GetDlgItem(hwndPage, IDC_SAVE_MODEL), TRUE);
    ShowTimingRates(hwndPage, itemHandle);
    g_custom.fChanged = TRUE;
  }

  // 27. The cursor through the centre and the origin of the view, so the driver pans back to it.
  RestoreCursor(&test);
}
