/*
 * Runs the driver's modal dialogs from the resource module. The Options dialog edits a copy of the
 * settings: WM_INITDIALOG copies g_cadSettings into it and sets the controls, each button click
 * changes the copy, and only OK writes it back, moving the SpyGlass window and asking for a full
 * redraw where the new choices need it. Cancel, Esc and the close box drop the copy. The About box
 * shows free physical memory and the display lists' byte count, grouped by thousands. Every call
 * into the rest of the driver goes through g_cadDialogLinks and is skipped when its link is null.
 */
#include "dialogs.h"

#include <windows.h>

#include "cad_resource_ids.h"
#include "settings.h"

// Zero until DllMain fills the links, so each use checks its link first.
CadDialogLinks g_cadDialogLinks = {};

namespace {

// The Options dialog's choices until OK stores them (one dialog at a time: it is modal).
CadSettings s_options;

// A handle that no longer names a window counts as no SpyGlass.
HWND SpyGlassWindow() {
  HWND spyGlass = g_cadDialogLinks.spyGlassWindow ? g_cadDialogLinks.spyGlassWindow() : nullptr;
  return spyGlass && IsWindow(spyGlass) ? spyGlass : nullptr;
}

// Flips the copy and sets the check mark from it, so the control shows the copy's state; TRUE
// marks the click as handled.
BOOL Toggle(HWND hDlg, int id, BOOL* copy) {
  *copy = !*copy;
  CheckDlgButton(hDlg, id, *copy ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void FillOptions(HWND hDlg) {
  s_options = g_cadSettings;
  CheckDlgButton(hDlg, IDC_OPT_ON_TOP, s_options.onTop ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(hDlg, IDC_OPT_AUTO_UPDATE, s_options.autoUpdate ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(hDlg, IDC_OPT_AUTO_CLEAN, s_options.autoCleanUp ? BST_CHECKED : BST_UNCHECKED);
  CheckRadioButton(hDlg, IDC_OPT_ZOOM_CURRENT, IDC_OPT_ZOOM_WINDOW,
                   s_options.spyGlassZoom == CAD_ZOOM_WINDOW ? IDC_OPT_ZOOM_WINDOW : IDC_OPT_ZOOM_CURRENT);
  // The animation choice is not in the shipped template; these find no control there.
  if (g_cadSmoothPossible) {
    CheckRadioButton(hDlg, IDC_OPT_STANDARD, IDC_OPT_SMOOTH,
                     s_options.animation == CAD_ANIMATION_SMOOTH ? IDC_OPT_SMOOTH : IDC_OPT_STANDARD);
  } else {
    HWND smooth = GetDlgItem(hDlg, IDC_OPT_SMOOTH);
    if (smooth) EnableWindow(smooth, FALSE);
    CheckRadioButton(hDlg, IDC_OPT_STANDARD, IDC_OPT_SMOOTH, IDC_OPT_STANDARD);
  }
  SetFocus(hDlg);
}

// Uses the stored SpyGlass rectangle; the window is shown again only when it leaves the topmost
// band.
void MoveSpyGlassOnTop(HWND spyGlass, BOOL onTop) {
  const RECT& kept = g_cadSettings.spyGlass;
  UINT flags = SWP_FRAMECHANGED | (onTop ? 0 : SWP_SHOWWINDOW);
  SetWindowPos(spyGlass, onTop ? HWND_TOPMOST : HWND_NOTOPMOST, kept.left, kept.top, kept.right - kept.left,
               kept.bottom - kept.top, flags);
}

// The Change notice comes first, while g_cadSettings still holds the old list size. The on-top
// move must also come before the copying below, because it compares the old setting with the new
// one.
void StoreOptions(HWND hDlg) {
  if (s_options.displayListSize != g_cadSettings.displayListSize)
    DialogBoxParamA(g_cadResources, "CHANGE", hDlg, ChangeDlgProc, 0);
  HWND spyGlass = SpyGlassWindow();
  if (s_options.onTop != g_cadSettings.onTop && spyGlass) MoveSpyGlassOnTop(spyGlass, s_options.onTop);
  g_cadSettings.onTop = s_options.onTop;
  g_cadSettings.autoUpdate = s_options.autoUpdate;
  g_cadSettings.autoCleanUp = s_options.autoCleanUp;
  g_cadSettings.spyGlassZoom = s_options.spyGlassZoom;
  g_cadSettings.displayListSize = s_options.displayListSize;
  g_cadSettings.animation = g_cadSmoothPossible ? s_options.animation : CAD_ANIMATION_STANDARD;
  EndDialog(hDlg, IDOK);
  // Erasing now removes primitives from the lists, so what was erased by overdrawing in the background
  // colour must go: AutoCAD redraws everything.
  if (g_cadSettings.autoCleanUp && g_cadDialogLinks.anyViewportHasBackgroundPrimitives &&
      g_cadDialogLinks.anyViewportHasBackgroundPrimitives()) {
    if (g_cadDialogLinks.forceRedrawAll) g_cadDialogLinks.forceRedrawAll();
    if (spyGlass) SendMessageA(spyGlass, WM_PAINT, 0, 0);
  }
}

// Any other id gives FALSE, so the dialog manager handles it.
BOOL OptionsCommand(HWND hDlg, int id) {
  switch (id) {
    case IDC_OPT_STANDARD:
      s_options.animation = CAD_ANIMATION_STANDARD;
      return TRUE;
    case IDC_OPT_SMOOTH:
      if (g_cadSmoothPossible) s_options.animation = CAD_ANIMATION_SMOOTH;
      return TRUE;
    case IDC_OPT_AUTO_CLEAN:
      return Toggle(hDlg, id, &s_options.autoCleanUp);
    case IDC_OPT_ON_TOP:
      return Toggle(hDlg, id, &s_options.onTop);
    case IDC_OPT_AUTO_UPDATE:
      return Toggle(hDlg, id, &s_options.autoUpdate);
    case IDC_OPT_ZOOM_CURRENT:
      s_options.spyGlassZoom = CAD_ZOOM_CURRENT;
      return TRUE;
    case IDC_OPT_ZOOM_WINDOW:
      s_options.spyGlassZoom = CAD_ZOOM_WINDOW;
      return TRUE;
    case IDC_OPT_OK:
      StoreOptions(hDlg);
      return TRUE;
    case IDC_OPT_CANCEL:
    case IDCANCEL:  // Esc and the close box
      EndDialog(hDlg, IDCANCEL);
      return TRUE;
  }
  return FALSE;
}

// "1,000,100": groups of three digits, every group after the first padded with zeros.
void GroupThousands(DWORD number, char* out) {
  char digits[16];
  wsprintfA(digits, "%lu", number);
  int length = lstrlenA(digits), at = 0;
  // For 1000100 (7 digits) a comma goes before digits 1 and 4, where 6 and 3 digits remain, giving
  // 1,000,100. A DWORD needs at most 14 bytes here, which fits in the 24-byte buffer.
  for (int i = 0; i < length; ++i) {
    if (i > 0 && (length - i) % 3 == 0) out[at++] = ',';
    out[at++] = digits[i];
  }
  out[at] = '\0';
}

// The unit text with the grouped number where its one conversion ("%d", "%ld") stands.
CadText FormatGrouped(UINT unitString, DWORD number) {
  CadText unit = LoadCadText(unitString);
  char grouped[24];
  GroupThousands(number, grouped);
  const char* conversion = unit.text;
  while (*conversion && *conversion != '%') ++conversion;
  // A unit text without '%' is shown unchanged, without the number.
  if (!*conversion) return unit;
  const char* after = conversion + 1;
  if (*after == 'l') ++after;
  if (*after == 'd') ++after;
  CadText text = {};
  // For "%ld Kb free" with 2048: the prefix is 0 characters, then "2,048" follows, then " Kb free"
  // from after the conversion.
  int prefix = static_cast<int>(conversion - unit.text);
  lstrcpynA(text.text, unit.text, prefix + 1);
  lstrcpynA(text.text + prefix, grouped, sizeof text.text - prefix);
  int used = lstrlenA(text.text);
  lstrcpynA(text.text + used, after, sizeof text.text - used);
  return text;
}

void FillAbout(HWND hDlg) {
  MEMORYSTATUS memory = {};
  memory.dwLength = sizeof memory;
  GlobalMemoryStatus(&memory);
  // dwAvailPhys counts bytes; dividing by 1024 gives the kilobytes that string 225 expects.
  SetDlgItemTextA(hDlg, IDC_ABOUT_MEMORY, FormatFreeKilobytes(static_cast<DWORD>(memory.dwAvailPhys / 1024)).text);
  // With no link the list size reads 0 bytes.
  DWORD bytes = g_cadDialogLinks.displayListBytes ? g_cadDialogLinks.displayListBytes() : 0;
  SetDlgItemTextA(hDlg, IDC_ABOUT_LIST_SIZE, FormatDisplayListBytes(bytes).text);
}

}  // namespace

CadText FormatDisplayListBytes(DWORD bytes) { return FormatGrouped(IDS_CAD_BYTES, bytes); }

CadText FormatFreeKilobytes(DWORD kilobytes) { return FormatGrouped(IDS_CAD_KB, kilobytes); }

extern "C" INT_PTR CALLBACK OptionsDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      FillOptions(hDlg);
      return FALSE;  // the focus is given already
    case WM_COMMAND:
      return HIWORD(wParam) == BN_CLICKED && OptionsCommand(hDlg, LOWORD(wParam));
  }
  return FALSE;
}

extern "C" INT_PTR CALLBACK AboutDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      FillAbout(hDlg);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_ABOUT_OK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(hDlg, IDOK);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

extern "C" INT_PTR CALLBACK ChangeDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
  // The Change box only informs: OK, Enter and Esc all close it with IDOK.
  if (msg == WM_COMMAND && (LOWORD(wParam) == IDC_CHANGE_OK || LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(hDlg, IDOK);
    return 1;
  }
  return 0;
}

INT_PTR ShowOptionsDialog(HWND owner) {
  // Gives -1 without the resource module, the same value DialogBoxParam gives when it fails.
  if (!g_cadResources) return -1;
  return DialogBoxParamA(g_cadResources, "OPTIONS", owner, OptionsDlgProc, 0);
}

INT_PTR ShowAboutDialog(HWND owner) {
  if (!g_cadResources) return -1;
  return DialogBoxParamA(g_cadResources, "ABOUT", owner, AboutDlgProc, 0);
}
