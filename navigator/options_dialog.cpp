// The options dialog: snap to corner, flow snap, the snap corner and the
// shown items, edited on a copy and saved on OK.
#include <windows.h>

#include "m_pvue_ids.h"
#include "navigator_program.h"

namespace {

// Alias for the program-wide navigator; its settings are read when the dialog opens and are
// overwritten only by OK.
NavigatorProgram& g = g_navigator;

// The copy the dialog edits (one dialog at a time).
struct OptionsCopy {
  BOOL snapTo;
  BOOL flowSnap;
  int snapCorner;
  int showItems;
};
// OnInitDialog fills this and each click changes it; Cancel drops it, and OK copies it field by
// field into g.settings.
OptionsCopy s_copy;

// The index order is the corner value. MarkCorner marks entry i for corner i, and the click
// handler turns an id back into 0 to 3 by subtracting the first id, so these ids must stay
// consecutive in this order.
const int kCornerButtons[] = {IDC_PVUE_UPPER_LEFT, IDC_PVUE_UPPER_RIGHT, IDC_PVUE_LOWER_LEFT, IDC_PVUE_LOWER_RIGHT};

void MarkCorner(HWND dialog, int corner) {
  // The chosen corner shows as an "x" caption rather than a check, and a corner outside 0 to 3
  // leaves all four blank.
  for (int i = 0; i < 4; ++i) SetDlgItemTextA(dialog, kCornerButtons[i], i == corner ? "x" : "");
}

void EnableSnapControls(HWND dialog, BOOL enable) {
  EnableWindow(GetDlgItem(dialog, IDC_PVUE_FLOW_SNAP), enable);
  for (int id : kCornerButtons) EnableWindow(GetDlgItem(dialog, id), enable);
}

int ShowItemsButton(int showItems) {
  if (showItems == NAV_SHOW_DESKTOP) return IDC_PVUE_SHOW_DESKTOP;
  if (showItems == NAV_SHOW_TOOLBAR) return IDC_PVUE_SHOW_TOOLBAR;
  return IDC_PVUE_SHOW_BOTH;
}

void OnInitDialog(HWND dialog) {
  s_copy = {g.settings.snapTo, g.settings.flowSnap, g.settings.snapCorner, g.settings.showItems};
  // Flow snap counts only while snapping is on, so the copy clears it before the boxes are set.
  if (!s_copy.snapTo) s_copy.flowSnap = FALSE;
  // The boxes show what OK would save.
  CheckDlgButton(dialog, IDC_PVUE_SNAP, s_copy.snapTo ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_PVUE_FLOW_SNAP, s_copy.flowSnap ? BST_CHECKED : BST_UNCHECKED);
  MarkCorner(dialog, s_copy.snapCorner);
  CheckRadioButton(dialog, IDC_PVUE_SHOW_DESKTOP, IDC_PVUE_SHOW_BOTH, ShowItemsButton(s_copy.showItems));
  if (!s_copy.snapTo) EnableSnapControls(dialog, FALSE);
}

void OnSnap(HWND dialog) {
  s_copy.snapTo = !s_copy.snapTo;
  if (!s_copy.snapTo) {
    s_copy.flowSnap = FALSE;
    CheckDlgButton(dialog, IDC_PVUE_FLOW_SNAP, BST_UNCHECKED);
  }
  EnableSnapControls(dialog, s_copy.snapTo);
}

// The result bits for the caller are 1 when the shown items changed and 2 when snapping was
// switched, so both give 3. The settings are replaced before saving, so a failed save keeps the
// new values in memory and only shows the error.
void OnOK(HWND dialog) {
  INT_PTR result = 0;
  if (s_copy.showItems != g.settings.showItems) result |= 1;
  if (s_copy.snapTo != g.settings.snapTo) result |= 2;
  g.settings.snapTo = s_copy.snapTo;
  g.settings.flowSnap = s_copy.flowSnap;
  g.settings.snapCorner = s_copy.snapCorner;
  g.settings.showItems = s_copy.showItems;
  if (!SaveOptions(g.settings)) ShowNavigatorError(dialog, IDS_PVUE_SAVE_FAILED);
  EndDialog(dialog, result);
}

}  // namespace

INT_PTR CALLBACK OptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog(dialog);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      // Only button clicks are handled here; other notifications fall through to FALSE for default
      // handling.
      if (HIWORD(wParam) != BN_CLICKED) break;
      switch (id) {
        case IDC_PVUE_SNAP:
          OnSnap(dialog);
          return TRUE;
        case IDC_PVUE_FLOW_SNAP:
          s_copy.flowSnap = !s_copy.flowSnap;
          return TRUE;
        case IDC_PVUE_UPPER_LEFT:
        case IDC_PVUE_UPPER_RIGHT:
        case IDC_PVUE_LOWER_LEFT:
        case IDC_PVUE_LOWER_RIGHT:
          s_copy.snapCorner = id - IDC_PVUE_UPPER_LEFT;
          MarkCorner(dialog, s_copy.snapCorner);
          return TRUE;
        case IDC_PVUE_SHOW_DESKTOP:
        case IDC_PVUE_SHOW_TOOLBAR:
        case IDC_PVUE_SHOW_BOTH:
          // Maps desktop, toolbar and both to 1, 2 and 3, which relies on the three ids being
          // consecutive in that order, as the CheckRadioButton range at init also does.
          s_copy.showItems = id - IDC_PVUE_SHOW_DESKTOP + 1;
          return TRUE;
        case IDOK:
          OnOK(dialog);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
      }
      break;
    }
  }
  return FALSE;
}
