// The driver's user-visible texts: strings of its resource module ADIRES32.DLL by number, with built-in
// English fallbacks for the texts needed when the module itself is missing.
#pragma once

#include <windows.h>

#define CAD_RESOURCE_MODULE "ADIRES32.DLL"
#define CAD_TEXT_LENGTH 255

// The resource module's handle while the driver holds it; NULL when it could not be loaded.
extern HINSTANCE g_cadResources;

// At driver start: loads the resource module; when it is missing, beeps (MessageBeep(0)) and carries on
// with the fallback texts. Returns the handle.
HINSTANCE OpenCadResources();
// At driver end: frees the resource module.
void CloseCadResources();

// One text, held by value so a message and its caption can be looked up in one call's arguments:
//   MessageBoxA(owner, LoadCadText(207).text, LoadCadText(218).text, MB_OK | MB_ICONEXCLAMATION);
struct CadText {
  char text[CAD_TEXT_LENGTH + 1];
};

// String `number` of the resource module. Without the module: 212 "Warning", 211 "DLL containing messages
// not found !", any other number "*********". A number the module lacks reads as an empty text.
CadText LoadCadText(UINT number);
