// The entry points of a CAD display driver as the host calls them
// (docs/cad_driver_interface.md): every one is WINAPI (__stdcall), exported
// undecorated by name through the driver's .def file.
#pragma once

#include <windows.h>

namespace cadhost {

// DSADI(ignored, ignored): the address of the driver descriptor.
typedef const BYTE*(WINAPI* DsadiProc)(DWORD, DWORD);
// init_dsacad(ignored): the address of a new driver context.
typedef void*(WINAPI* InitDsacadProc)(DWORD);
// clsapp_dsacad(driver context).
typedef void(WINAPI* ClsappDsacadProc)(void*);
// The descriptor's configuration entry and dispatcher: (driver context,
// device record, request record), 16-bit result.
typedef WORD(WINAPI* DriverEntryProc)(void*, BYTE*, BYTE*);

inline constexpr char kDsadiName[] = "DSADI";
inline constexpr char kInitName[] = "init_dsacad";
inline constexpr char kCloseAppName[] = "clsapp_dsacad";

// Descriptor fields the host reads.
inline constexpr DWORD kDescriptorConfigEntry = 410;
inline constexpr DWORD kDescriptorDispatcher = 414;
inline constexpr DWORD kDescriptorKind = 418;  // 96
inline constexpr DWORD kDescriptorSize = 488;

// The device record the host owns: as large as the last field the driver uses, rounded up.
inline constexpr DWORD kDeviceRecordSize = 256;

}  // namespace cadhost
