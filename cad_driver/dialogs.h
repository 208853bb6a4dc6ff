// The driver's Options, About and Change dialogs (templates "OPTIONS", "ABOUT" and "CHANGE" of ADIRES32.DLL).
// Their procedures are exported by the driver module under these names.
#pragma once

#include <windows.h>

#include "message_text.h"

// What the dialogs need from the rest of the driver, filled in at start; a missing link means "nothing":
// no SpyGlass window, an empty display list, no background-colour primitives.
struct CadDialogLinks {
  HWND (*spyGlassWindow)();                      // the SpyGlass window, or NULL
  DWORD (*displayListBytes)();                   // the display lists' byte counter
  BOOL (*anyViewportHasBackgroundPrimitives)();  // a viewport with a non-zero number draws in the background colour
  void (*forceRedrawAll)();                      // invalidate the display lists and make "'redrawall " pending
};
extern CadDialogLinks g_cadDialogLinks;

extern "C" {
INT_PTR CALLBACK OptionsDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AboutDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ChangeDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
}

// Modal, from the resource module: the Options dialog (owner: the SpyGlass window) answers IDOK when its
// choices were stored, IDCANCEL otherwise; -1 when the template cannot be loaded.
INT_PTR ShowOptionsDialog(HWND owner);
INT_PTR ShowAboutDialog(HWND owner);

// The About box's lines: the number grouped by thousands ("1,000,100") in the unit text of string 232
// ("%d bytes") or 225 ("%ld Kb free").
CadText FormatDisplayListBytes(DWORD bytes);
CadText FormatFreeKilobytes(DWORD kilobytes);
