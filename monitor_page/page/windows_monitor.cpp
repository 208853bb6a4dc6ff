// Windows' own record of the attached monitor: the device key (from the driver or the configuration manager), the
// class key behind its "Driver" value, and the monitor-type assistant thread.
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include <cstdio>
#include <cstring>

#include "driver_escape.h"
#include "m_mon_ids.h"
#include "ovxmon.h"
#include "windows_monitor.h"

namespace {

const char kConfigManagerEnum[] = "Config Manager\\Enum";
const char kClassKeyPrefix[] = "System\\CurrentControlSet\\Services\\Class\\";
const char kMonitorHardwareMark[] = "MONITOR\\";

// The Display control panel's controls the assistant clicks: the Settings page's display type (a label, or a
// button on panels that need no walk) and its "Change Display Type" button, then that dialog's monitor button.
const int IDC_DESK_DISPLAY_TYPE_NAME = 1210;
const int IDC_DESK_CHANGE_DISPLAY_TYPE = 1213;
const int IDC_DESK_CHANGE_MONITOR = 1304;

// The assistant's thread; whoever takes the handle out of the slot closes it.
volatile LONG g_hAssistant;

// Polls are spaced so the assistant never spins; finding a window the control panel opens is bounded by
// kFindTries, waiting for the user to close Windows' own dialogs by kUserTries.
const DWORD kPollMilliseconds = 50;
const int kFindTries = 200;           // 10 seconds
const int kUserTries = 20 * 60 * 20;  // 20 minutes

BOOL AppendText(LPSTR buffer, DWORD size, LPCSTR first, LPCSTR second) {
  if (static_cast<DWORD>(lstrlenA(first)) + static_cast<DWORD>(lstrlenA(second)) + 1 > size) return FALSE;
  lstrcpyA(buffer, first);
  lstrcatA(buffer, second);
  return TRUE;
}

BOOL ReadKeyString(HKEY root, LPCSTR path, LPCSTR valueName, LPSTR buffer, DWORD size) {
  HKEY hKey;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return FALSE;
  BOOL read = ReadRegistryString(hKey, valueName, buffer, size);
  RegCloseKey(hKey);
  return read;
}

// HKEY_DYN_DATA "Config Manager\\Enum": the first entry whose "HardWareKey" names a monitor. The search ends at
// the first entry that cannot be listed, opened or read, as the configuration manager's list has no gaps.
BOOL FindMonitorInConfigManager(LPSTR path, DWORD size) {
  HKEY hEnum;
  if (RegOpenKeyExA(HKEY_DYN_DATA, kConfigManagerEnum, 0, KEY_READ, &hEnum) != ERROR_SUCCESS) return FALSE;
  BOOL found = FALSE;
  char name[kMonitorKeyPathSize];
  char hardwareKey[kMonitorKeyPathSize];
  for (DWORD index = 0; !found; ++index) {
    if (RegEnumKeyA(hEnum, index, name, sizeof(name)) != ERROR_SUCCESS) break;
    if (!ReadKeyString(hEnum, name, "HardWareKey", hardwareKey, sizeof(hardwareKey))) break;
    if (!strstr(hardwareKey, kMonitorHardwareMark)) continue;
    found = AppendText(path, size, "Enum\\", hardwareKey);
    break;
  }
  RegCloseKey(hEnum);
  return found;
}

// The monitor's class key ("System\\...\\Class\\" + "Driver") opened for reading.
BOOL OpenMonitorClassKey(LPCSTR devicePath, HKEY* hClass) {
  char driverName[256];
  char classPath[sizeof(kClassKeyPrefix) + sizeof(driverName)];
  if (!ReadKeyString(HKEY_LOCAL_MACHINE, devicePath, "Driver", driverName, sizeof(driverName))) return FALSE;
  if (!AppendText(classPath, sizeof(classPath), kClassKeyPrefix, driverName)) return FALSE;
  return RegOpenKeyExA(HKEY_LOCAL_MACHINE, classPath, 0, KEY_READ, hClass) == ERROR_SUCCESS;
}

// ---- The assistant ----

struct TEXT_SEARCH {
  LPCSTR text;
  HWND found;
};

BOOL CALLBACK MatchWindowText(HWND hwnd, LPARAM lParam) {
  TEXT_SEARCH* search = reinterpret_cast<TEXT_SEARCH*>(lParam);
  char text[100];
  if (!GetWindowTextA(hwnd, text, sizeof(text))) return TRUE;
  if (lstrcmpA(text, search->text) != 0) return TRUE;
  search->found = hwnd;
  return FALSE;
}

HWND FindChildTitled(HWND hwndParent, LPCSTR text) {
  TEXT_SEARCH search = {text, NULL};
  EnumChildWindows(hwndParent, MatchWindowText, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND FindTopLevelTitled(LPCSTR text) {
  TEXT_SEARCH search = {text, NULL};
  EnumWindows(MatchWindowText, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND WaitForChildTitled(HWND hwndParent, LPCSTR text) {
  for (int i = 0; i < kFindTries; ++i) {
    if (HWND found = FindChildTitled(hwndParent, text)) return found;
    Sleep(kPollMilliseconds);
  }
  return NULL;
}

HWND WaitForTopLevelTitled(LPCSTR text) {
  for (int i = 0; i < kFindTries; ++i) {
    if (HWND found = FindTopLevelTitled(text)) return found;
    Sleep(kPollMilliseconds);
  }
  return NULL;
}

BOOL WaitUntilGone(HWND hwnd) {
  for (int i = 0; i < kUserTries; ++i) {
    if (!IsWindow(hwnd)) return TRUE;
    Sleep(kPollMilliseconds);
  }
  return FALSE;
}

// A click as the assistant gives it: a press and a release posted at (10, 10) of the control. A dialog another
// thread just made may not have its controls yet, so the control is waited for.
BOOL PostClick(HWND hwndDlg, int controlId) {
  HWND hwndControl = NULL;
  for (int i = 0; i < kFindTries && !hwndControl && IsWindow(hwndDlg); ++i) {
    hwndControl = GetDlgItem(hwndDlg, controlId);
    if (!hwndControl) Sleep(kPollMilliseconds);
  }
  if (!hwndControl) return FALSE;
  PostMessageA(hwndControl, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  PostMessageA(hwndControl, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  return TRUE;
}

// Walks from the Settings page through the display-type dialog to the device list, waits for the user, and
// confirms the display-type dialog.
void WalkToMonitorType(HWND hwndSettings) {
  char displayTypeTitle[100];
  char selectDeviceTitle[100];
  LoadModuleString(IDS_DESK_DISPLAY_TYPE_TITLE, displayTypeTitle, sizeof(displayTypeTitle));
  LoadModuleString(IDS_DESK_SELECT_DEVICE_TITLE, selectDeviceTitle, sizeof(selectDeviceTitle));

  char className[32] = "";
  for (int i = 0; i < kFindTries && !GetDlgItem(hwndSettings, IDC_DESK_CHANGE_DISPLAY_TYPE); ++i) Sleep(kPollMilliseconds);
  GetClassNameA(GetDlgItem(hwndSettings, IDC_DESK_DISPLAY_TYPE_NAME), className, sizeof(className));
  if (lstrcmpiA(className, "Button") == 0) return;

  if (!PostClick(hwndSettings, IDC_DESK_CHANGE_DISPLAY_TYPE)) return;
  HWND hwndDisplayType = WaitForTopLevelTitled(displayTypeTitle);
  if (!hwndDisplayType) return;
  if (!PostClick(hwndDisplayType, IDC_DESK_CHANGE_MONITOR)) return;
  HWND hwndSelectDevice = WaitForTopLevelTitled(selectDeviceTitle);
  if (!hwndSelectDevice || !WaitUntilGone(hwndSelectDevice)) return;
  PostClick(hwndDisplayType, IDOK);
  WaitUntilGone(hwndDisplayType);
}

DWORD WINAPI MonitorTypeAssistant(LPVOID lpParameter) {
  HWND hwndSheet = static_cast<HWND>(lpParameter);
  HWND hwndTab = reinterpret_cast<HWND>(SendMessageA(hwndSheet, PSM_GETTABCONTROL, 0, 0));
  int previousPage = static_cast<int>(SendMessageA(hwndTab, TCM_GETCURSEL, 0, 0));
  int lastPage = static_cast<int>(SendMessageA(hwndTab, TCM_GETITEMCOUNT, 0, 0)) - 1;
  PostMessageA(hwndSheet, PSM_SETCURSEL, lastPage, 0);

  char settingsTitle[100];
  LoadModuleString(IDS_DESK_SETTINGS_TITLE, settingsTitle, sizeof(settingsTitle));
  if (HWND hwndSettings = WaitForChildTitled(hwndSheet, settingsTitle)) {
    WalkToMonitorType(hwndSettings);
    PostMessageA(hwndSheet, PSM_SETCURSEL, previousPage, 0);
  }

  HANDLE hThread = reinterpret_cast<HANDLE>(InterlockedExchange(&g_hAssistant, 0));
  if (hThread) CloseHandle(hThread);
  return 0;
}

}  // namespace

BOOL ReadRegistryString(HKEY hKey, LPCSTR valueName, LPSTR buffer, DWORD size) {
  if (size == 0) return FALSE;
  buffer[0] = '\0';
  DWORD type = 0;
  DWORD length = size - 1;  // room for the NUL a stored text may lack
  if (RegQueryValueExA(hKey, valueName, NULL, &type, reinterpret_cast<LPBYTE>(buffer), &length) != ERROR_SUCCESS ||
      type != REG_SZ || length > size - 1) {
    buffer[0] = '\0';
    return FALSE;
  }
  buffer[length] = '\0';
  return TRUE;
}

BOOL FindMonitorDeviceKey(LPSTR path, DWORD size) {
  char answer[driver::kDeviceKeyBytes];
  driver::ReadMonitorDeviceKey(answer);
  if (answer[0]) {
    if (static_cast<DWORD>(lstrlenA(answer)) >= size) return FALSE;
    lstrcpyA(path, answer);
    return TRUE;
  }
  return FindMonitorInConfigManager(path, size);
}

void GetWindowsMonitorDescription(LPSTR buffer, int length) {
  if (length <= 0) return;
  LoadModuleString(IDS_UNKNOWN_MONITOR, buffer, length);
  char devicePath[kMonitorKeyPathSize];
  if (!FindMonitorDeviceKey(devicePath, sizeof(devicePath))) return;
  HKEY hClass;
  if (!OpenMonitorClassKey(devicePath, &hClass)) return;
  char description[256];
  if (ReadRegistryString(hClass, "DriverDesc", description, sizeof(description))) lstrcpynA(buffer, description, length);
  RegCloseKey(hClass);
}

int MonitorAcceptsWidth(LONG displayWidth) {
  char devicePath[kMonitorKeyPathSize];
  if (!FindMonitorDeviceKey(devicePath, sizeof(devicePath))) return 1;
  char hardwareId[80];
  if (!ReadKeyString(HKEY_LOCAL_MACHINE, devicePath, "HardwareID", hardwareId, sizeof(hardwareId))) return 1;
  if (strstr(hardwareId, "PNP")) {
    if (!driver::ReadMonitorAnswersDdc()) return 1;
    return driver::ReadModeSuitsPnpMonitor() ? 1 : 0;
  }
  HKEY hClass;
  if (!OpenMonitorClassKey(devicePath, &hClass)) return 1;
  char maxResolution[80];
  BOOL read = ReadRegistryString(hClass, "MaxResolution", maxResolution, sizeof(maxResolution));
  RegCloseKey(hClass);
  int width = 0;
  int height = 0;
  if (!read || sscanf(maxResolution, "%d,%d", &width, &height) < 1) return 1;
  return width >= displayWidth ? 1 : 0;
}

void StartMonitorTypeAssistant(HWND hwndSheet) {
  if (g_hAssistant) return;  // one walk at a time
  DWORD threadId;
  HANDLE hThread = CreateThread(NULL, 0, MonitorTypeAssistant, hwndSheet, CREATE_SUSPENDED, &threadId);
  if (!hThread) return;
  InterlockedExchange(&g_hAssistant, reinterpret_cast<LONG>(hThread));
  ResumeThread(hThread);
}

// The thread is waited for after it is told to end, so none of this module's code can still be running when
// the module is unloaded after the page.
void StopMonitorTypeAssistant() {
  HANDLE hThread = reinterpret_cast<HANDLE>(InterlockedExchange(&g_hAssistant, 0));
  if (!hThread) return;
  TerminateThread(hThread, 0);
  WaitForSingleObject(hThread, 5000);
  CloseHandle(hThread);
}

BOOL MonitorTypeAssistantRunning() { return g_hAssistant != 0; }
