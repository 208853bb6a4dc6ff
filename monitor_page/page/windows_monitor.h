// The monitor that Windows itself recorded for the display: its description, whether it takes a display width,
// and the assistant that walks the Display control panel to Windows' monitor-type dialog when none is recorded.
#pragma once

#include <windows.h>

inline constexpr DWORD kMonitorKeyPathSize = 1024;

// The monitor's device key under HKEY_LOCAL_MACHINE: the driver's answer, else the first configuration manager
// entry whose hardware key names a monitor ("Enum\\" + that key). FALSE when neither gives one.
BOOL FindMonitorDeviceKey(LPSTR path, DWORD size);
// The recorded monitor's "DriverDesc", cut to the buffer; string 44 of the resource module when there is none.
void GetWindowsMonitorDescription(LPSTR buffer, int length);
// 1 when the recorded monitor takes the display width (also when nothing can be learnt), else 0.
int MonitorAcceptsWidth(LONG displayWidth);
// Starts the assistant thread on the property sheet; the page stops it with StopMonitorTypeAssistant.
void StartMonitorTypeAssistant(HWND hwndSheet);
// Terminates the assistant if it still runs and closes its handle.
void StopMonitorTypeAssistant();
// TRUE while the assistant thread runs.
BOOL MonitorTypeAssistantRunning();

// A REG_SZ value read with room for the terminating NUL (values may be stored without one) and terminated at
// the length read. FALSE when the value is missing, no text or does not fit.
BOOL ReadRegistryString(HKEY hKey, LPCSTR valueName, LPSTR buffer, DWORD size);
