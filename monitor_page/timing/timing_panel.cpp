// The timing adjustment panel: fields, derivations, the eight adjustment buttons, undo and restore, the refresh
// pick list, collapse and expand, and the keys of accelerator table 0x72.
#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <cstring>

#include "bitmap_button.h"
#include "driver_escape.h"
#include "m_mon_ids.h"
#include "timing_panel.h"

namespace {

// Runs a modeless timing adjustment dialog over a caller-owned TIMING_PANEL whose pTiming is the
// working timing block. RunTimingPanel creates the dialog and pumps its own message loop until
// fDone is set, and TimingPanelProc routes commands, spin notifications and owner-draw requests to
// the helpers here. Every change that alters the working timing first pushes a snapshot onto
// panel->undo, then sends the timing to the driver and refills the fields from it. The nGuard
// counter is raised around programmatic writes so that the edit and list notifications they raise
// are ignored. Edits typed into fields only change the display until Apply folds them into the
// timing.
constexpr char kVesaSuffix[] = " (VESA)";
// OnRefreshPicked copies a list entry only when its text is at most 20 characters, so a 21-byte
// buffer always fits it with its terminator. A longer entry leaves the text empty, which reads as
// rate 0 and undoes the pick.
constexpr int kRefreshTextMax = 20;

// The index of an entry in kAdjustButtons is also its row in panel->hButtonBitmaps, used by
// LoadButtonBitmaps and OnDrawItem.
struct ADJUST_BUTTON {
  int id;
  int normalBitmap;
  int disabledBitmap;
};

// Each button id is cast straight to Adjustment by UpdateAdjustButtons and OnAdjustButton.
// OnCommand treats every id from IDC_ADJUST_MOVE_UP through IDC_ADJUST_SHORTER as one of these
// buttons, so all eight ids must lie in that range.
const ADJUST_BUTTON kAdjustButtons[kAdjustButtonCount] = {
    {IDC_ADJUST_MOVE_UP, IDB_MOVE_UP, IDB_MOVE_UP_DISABLED},
    {IDC_ADJUST_MOVE_RIGHT, IDB_MOVE_RIGHT, IDB_MOVE_RIGHT_DISABLED},
    {IDC_ADJUST_MOVE_LEFT, IDB_MOVE_LEFT, IDB_MOVE_LEFT_DISABLED},
    {IDC_ADJUST_MOVE_DOWN, IDB_MOVE_DOWN, IDB_MOVE_DOWN_DISABLED},
    {IDC_ADJUST_TALLER, IDB_TALLER, IDB_TALLER_DISABLED},
    {IDC_ADJUST_NARROWER, IDB_NARROWER, IDB_NARROWER_DISABLED},
    {IDC_ADJUST_WIDER, IDB_WIDER, IDB_WIDER_DISABLED},
    {IDC_ADJUST_SHORTER, IDB_SHORTER, IDB_SHORTER_DISABLED},
};

// Fields disabled in the collapsed panel; the read-only ones stay disabled when it expands.
const int kCollapsedFields[] = {IDC_ADJUST_V_FRONT_PORCH, IDC_ADJUST_V_BACK_PORCH, IDC_ADJUST_V_SYNC,
                                IDC_ADJUST_V_DISPLAY,     IDC_ADJUST_V_SYNC_POSITIVE, IDC_ADJUST_H_FRONT_PORCH,
                                IDC_ADJUST_H_BACK_PORCH,  IDC_ADJUST_H_SYNC,        IDC_ADJUST_H_DISPLAY,
                                IDC_ADJUST_H_SYNC_POSITIVE, IDC_ADJUST_PIXEL_CLOCK, IDC_ADJUST_REFRESH};

// Fields whose edit recomputes the rates from the clock.
const int kClockDerivedFields[] = {IDC_ADJUST_V_FRONT_PORCH, IDC_ADJUST_V_BACK_PORCH, IDC_ADJUST_V_DISPLAY,
                                   IDC_ADJUST_V_SYNC,        IDC_ADJUST_H_BACK_PORCH, IDC_ADJUST_H_SYNC,
                                   IDC_ADJUST_H_DISPLAY,     IDC_ADJUST_V_SYNC_POSITIVE, IDC_ADJUST_H_SYNC_POSITIVE,
                                   IDC_ADJUST_H_FRONT_PORCH, IDC_ADJUST_PIXEL_CLOCK};

// Controls that count as "a field" for the arrow keys.
const int kKeyFields[] = {IDC_ADJUST_V_FRONT_PORCH, IDC_ADJUST_V_BACK_PORCH, IDC_ADJUST_V_SYNC,
                          IDC_ADJUST_V_SYNC_POSITIVE, IDC_ADJUST_H_BACK_PORCH, IDC_ADJUST_H_FRONT_PORCH,
                          IDC_ADJUST_H_DISPLAY,     IDC_ADJUST_V_DISPLAY,    IDC_ADJUST_H_SYNC,
                          IDC_ADJUST_H_SYNC_POSITIVE, IDC_ADJUST_PIXEL_CLOCK, IDC_ADJUST_REFRESH,
                          IDC_ADJUST_LINE_RATE};

// This is the whole tab order while collapsed. MoveFocus appends kFocusOrderExpandedTail to it
// when the panel is expanded.
const int kFocusOrderCollapsed[] = {IDOK,
                                    IDCANCEL,
                                    IDC_ADJUST_UNDO,
                                    IDC_ADJUST_RESTORE,
                                    IDC_ADJUST_DETAILS,
                                    IDC_ADJUST_MOVE_UP,
                                    IDC_ADJUST_MOVE_RIGHT,
                                    IDC_ADJUST_MOVE_DOWN,
                                    IDC_ADJUST_MOVE_LEFT,
                                    IDC_ADJUST_TALLER,
                                    IDC_ADJUST_NARROWER,
                                    IDC_ADJUST_SHORTER,
                                    IDC_ADJUST_WIDER,
                                    IDC_ADJUST_REFRESH_LIST};
// Collapse disables most of these controls, and MoveFocus skips disabled ones in any case.
const int kFocusOrderExpandedTail[] = {IDC_ADJUST_PIXEL_CLOCK,   IDC_ADJUST_REFRESH,         IDC_ADJUST_V_FRONT_PORCH,
                                       IDC_ADJUST_V_BACK_PORCH,  IDC_ADJUST_V_SYNC,          IDC_ADJUST_V_SYNC_POSITIVE,
                                       IDC_ADJUST_LINE_RATE,     IDC_ADJUST_H_FRONT_PORCH,   IDC_ADJUST_H_BACK_PORCH,
                                       IDC_ADJUST_H_SYNC,        IDC_ADJUST_H_SYNC_POSITIVE, IDC_ADJUST_APPLY};

// The stepped spins and the field each steps.
struct SPIN_FIELD {
  // A spinId of 0 means no up-down notification maps to the entry. OnSpin skips such entries and
  // OnInitPanel gives them no range.
  int spinId;
  int fieldId;
  // This is the TimingField handed to StepField, which decides how the step changes this field and
  // its related fields.
  TimingField field;
};
// Matched by spinId in OnSpin and by fieldId in StepFocusedField. A key field missing from this
// table, such as the display sizes or the sync checkboxes, gets no keyboard step.
const SPIN_FIELD kSteppedFields[] = {
    {IDC_ADJUST_H_FRONT_PORCH_SPIN, IDC_ADJUST_H_FRONT_PORCH, TimingField::kHFrontPorch},
    {IDC_ADJUST_H_BACK_PORCH_SPIN, IDC_ADJUST_H_BACK_PORCH, TimingField::kHBackPorch},
    {IDC_ADJUST_H_SYNC_SPIN, IDC_ADJUST_H_SYNC, TimingField::kHSync},
    {IDC_ADJUST_PIXEL_CLOCK_SPIN, IDC_ADJUST_PIXEL_CLOCK, TimingField::kPixelClock},
    {IDC_ADJUST_REFRESH_SPIN, IDC_ADJUST_REFRESH, TimingField::kRefresh},
    {IDC_ADJUST_LINE_RATE_SPIN, IDC_ADJUST_LINE_RATE, TimingField::kLineRate},
    // Keyboard steps only: the vertical spins are plain up-down controls.
    {0, IDC_ADJUST_V_FRONT_PORCH, TimingField::kVFrontPorch},
    {0, IDC_ADJUST_V_BACK_PORCH, TimingField::kVBackPorch},
    {0, IDC_ADJUST_V_SYNC, TimingField::kVSync},
};

// Linear search over a fixed id table, with N deduced from the array.
template <size_t N>
bool Contains(const int (&ids)[N], int id) {
  for (int each : ids)
    if (each == id) return true;
  return false;
}

// Returns the pointer stored by OnInitPanel. It is null before WM_INITDIALOG and after WM_DESTROY
// clears it.
TIMING_PANEL* PanelOf(HWND hwndDlg) { return reinterpret_cast<TIMING_PANEL*>(GetWindowLongA(hwndDlg, DWL_USER)); }

HWND Item(HWND hwndDlg, int id) { return GetDlgItem(hwndDlg, id); }

void EnableItem(HWND hwndDlg, int id, BOOL enable) { EnableWindow(Item(hwndDlg, id), enable); }

TimingContext ContextOf(const TIMING_PANEL* panel) { return TimingContext{panel->zoom, panel->maxPixelClockMHz}; }

// The driver reads need a zoom of at least 1, so a zoom of 0 is passed as 1 and 2 stays 2.
LONG ZoomOrOne(const TIMING_PANEL* panel) { return panel->zoom ? panel->zoom : 1; }

// A signed read in which empty or non-numeric text counts as 0 rather than as an error, so a blank
// field takes part in derivations as zero.
LONG FieldValue(HWND hwndDlg, int id) {
  BOOL ok = FALSE;
  int value = static_cast<int>(GetDlgItemInt(hwndDlg, id, &ok, TRUE));
  return ok ? value : 0;
}

BOOL IsChecked(HWND hwndDlg, int id) { return IsDlgButtonChecked(hwndDlg, id) == BST_CHECKED; }

// Snapshot of the fields as they are on screen, not of pTiming. Derivation, stepping and Apply all
// start from it, so unapplied edits are included.
TimingFields ReadFields(HWND hwndDlg) {
  TimingFields fields{};
  fields.pixelClock = FieldValue(hwndDlg, IDC_ADJUST_PIXEL_CLOCK);
  fields.hDisp = FieldValue(hwndDlg, IDC_ADJUST_H_DISPLAY);
  fields.hFrontPorch = FieldValue(hwndDlg, IDC_ADJUST_H_FRONT_PORCH);
  fields.hSync = FieldValue(hwndDlg, IDC_ADJUST_H_SYNC);
  fields.hBackPorch = FieldValue(hwndDlg, IDC_ADJUST_H_BACK_PORCH);
  fields.vDisp = FieldValue(hwndDlg, IDC_ADJUST_V_DISPLAY);
  fields.vFrontPorch = FieldValue(hwndDlg, IDC_ADJUST_V_FRONT_PORCH);
  fields.vSync = FieldValue(hwndDlg, IDC_ADJUST_V_SYNC);
  fields.vBackPorch = FieldValue(hwndDlg, IDC_ADJUST_V_BACK_PORCH);
  fields.refresh = FieldValue(hwndDlg, IDC_ADJUST_REFRESH);
  fields.lineRate = FieldValue(hwndDlg, IDC_ADJUST_LINE_RATE);
  fields.hSyncChecked = IsChecked(hwndDlg, IDC_ADJUST_H_SYNC_POSITIVE) != FALSE;
  fields.vSyncChecked = IsChecked(hwndDlg, IDC_ADJUST_V_SYNC_POSITIVE) != FALSE;
  return fields;
}

// Writes fields with the edit reactions held off, so that a derived update never sets off another one.
void WriteFields(TIMING_PANEL* panel, const TimingFields& fields) {
  HWND hwndDlg = panel->hwnd;
  // This is a counter, not a flag, so a guarded write nested inside another guarded section does
  // not end the outer guard early. Each SetDlgItemInt raises EN_CHANGE at once, and OnFieldEdited
  // returns while the counter is above zero.
  ++panel->nGuard;
  SetDlgItemInt(hwndDlg, IDC_ADJUST_PIXEL_CLOCK, fields.pixelClock, TRUE);
  SetDlgItemInt(hwndDlg, IDC_ADJUST_H_DISPLAY, fields.hDisp, TRUE);
  SetDlgItemInt(hwndDlg, IDC_ADJUST_H_FRONT_PORCH, fields.hFrontPorch, TRUE);
  SetDlgItemInt(hwndDlg, IDC_ADJUST_H_SYNC, fields.hSync, TRUE);
  SetDlgItemInt(hwndDlg, IDC_ADJUST_H_BACK_PORCH, fields.hBackPorch, TRUE);
  SetDlgItemInt(hwndDlg, IDC_ADJUST_V_DISPLAY, fields.vDisp, TRUE);
  SetDlgItemInt(hwndDlg, IDC_ADJUST_V_FRONT_PORCH, fields.vFrontPorch, TRUE);
  SetDlgItemInt(hwndDlg, IDC_ADJUST_V_SYNC, fields.vSync, TRUE);
  SetDlgItemInt(hwndDlg, IDC_ADJUST_V_BACK_PORCH, fields.vBackPorch, TRUE);
  SetDlgItemInt(hwndDlg, IDC_ADJUST_REFRESH, fields.refresh, TRUE);
  SetDlgItemInt(hwndDlg, IDC_ADJUST_LINE_RATE, fields.lineRate, TRUE);
  CheckDlgButton(hwndDlg, IDC_ADJUST_H_SYNC_POSITIVE, fields.hSyncChecked ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(hwndDlg, IDC_ADJUST_V_SYNC_POSITIVE, fields.vSyncChecked ? BST_CHECKED : BST_UNCHECKED);
  --panel->nGuard;
}

// Used after each change to the working timing, so the fields show pTiming scaled by the current
// zoom.
void FillFieldsFromTiming(TIMING_PANEL* panel) { WriteFields(panel, FieldsFromTiming(*panel->pTiming, panel->zoom)); }

// Enables each adjustment button exactly when its adjustment is possible; a focused button that loses its
// enabled state hands the focus to Restore.
void UpdateAdjustButtons(TIMING_PANEL* panel) {
  HWND hwndDlg = panel->hwnd;
  for (const ADJUST_BUTTON& button : kAdjustButtons) {
    HWND control = Item(hwndDlg, button.id);
    // The button id doubles as the Adjustment code, and the check runs against the current working
    // timing.
    BOOL possible = IsAdjustmentPossible(*panel->pTiming, static_cast<Adjustment>(button.id), ContextOf(panel));
    // Focus moves before EnableWindow so that it is never left on a button that is being disabled.
    if (!possible && GetFocus() == control) SetFocus(Item(hwndDlg, IDC_ADJUST_RESTORE));
    EnableWindow(control, possible);
  }
}

// The snapshot is taken before the change. The stack has no size limit, and its front stays the
// timing from before the first change, which Restore and Cancel return to.
void PushUndo(TIMING_PANEL* panel) {
  panel->undo.push_back(*panel->pTiming);
  EnableItem(panel->hwnd, IDC_ADJUST_UNDO, TRUE);
}

HWND RefreshList(HWND hwndDlg) { return Item(hwndDlg, IDC_ADJUST_REFRESH_LIST); }

// Each entry is the rate's text plus the suffix, such as "60 (VESA)", with the plain rate kept as
// item data. PreselectRefresh compares by item data, while OnRefreshPicked parses the text with
// atol, which stops at the blank.
void FillRefreshList(TIMING_PANEL* panel) {
  HWND list = RefreshList(panel->hwnd);
  SendMessageA(list, CB_RESETCONTENT, 0, 0);
  driver::RefreshRates rates =
      driver::ReadRefreshRates(panel->width, panel->height, panel->bitsPerPixel, ZoomOrOne(panel));
  for (int i = 0; i < rates.count; ++i) {
    char text[32];
    wsprintfA(text, "%lu%s", static_cast<unsigned long>(rates.rates[i]), kVesaSuffix);
    LRESULT index = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // CB_ADDSTRING returns a negative index on failure, and item data is attached only to an entry
    // that was added.
    if (index >= 0) SendMessageA(list, CB_SETITEMDATA, index, static_cast<LPARAM>(rates.rates[i]));
  }
}

TimingBlock BuiltInTiming(const TIMING_PANEL* panel, LONG refresh) {
  return driver::ReadBuiltInTiming(panel->width, panel->height, panel->bitsPerPixel, ZoomOrOne(panel), refresh);
}

// Selects the rate whose built-in timing equals the working timing (the last equal one wins).
void PreselectRefresh(TIMING_PANEL* panel) {
  HWND list = RefreshList(panel->hwnd);
  int count = static_cast<int>(SendMessageA(list, CB_GETCOUNT, 0, 0));
  int match = -1;
  for (int i = 0; i < count; ++i) {
    LONG refresh = static_cast<LONG>(SendMessageA(list, CB_GETITEMDATA, i, 0));
    // Makes one driver read per list entry and compares the whole timing block, not only the
    // refresh rate.
    if (BuiltInTiming(panel, refresh) == *panel->pTiming) match = i;
  }
  // Guarded so that OnCommand drops any selection notice the list raises for this programmatic
  // pick.
  ++panel->nGuard;
  // With no match, the list keeps whatever selection it had. Callers that want it cleared call
  // ClearRefreshSelection first.
  if (match >= 0) SendMessageA(list, CB_SETCURSEL, match, 0);
  --panel->nGuard;
}

void ClearRefreshSelection(TIMING_PANEL* panel) {
  ++panel->nGuard;
  // A -1 index clears the selection, leaving the combo box empty.
  SendMessageA(RefreshList(panel->hwnd), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  --panel->nGuard;
}

// The common end of every command that changed the working timing.
void TimingChanged(TIMING_PANEL* panel) {
  // The driver is programmed before the fields are refilled. Apply is then disabled because the
  // fields match pTiming again, and the buttons are re-checked against the new timing.
  SendTimingToDriver(*panel->pTiming);
  FillFieldsFromTiming(panel);
  EnableItem(panel->hwnd, IDC_ADJUST_APPLY, FALSE);
  UpdateAdjustButtons(panel);
}

void OnAdjustButton(TIMING_PANEL* panel, int id) {
  // Order matters: the stale rate selection is cleared, the snapshot is taken before AdjustTiming
  // writes pTiming, and the selection is then re-matched against the adjusted timing.
  ClearRefreshSelection(panel);
  PushUndo(panel);
  AdjustTiming(*panel->pTiming, static_cast<Adjustment>(id), ContextOf(panel));
  PreselectRefresh(panel);
  TimingChanged(panel);
}

void OnUndo(TIMING_PANEL* panel) {
  // Pops one snapshot. When the stack empties, focus goes to Restore before Undo is disabled, so
  // it is not left on a disabled button.
  if (panel->undo.empty()) return;
  *panel->pTiming = panel->undo.back();
  panel->undo.pop_back();
  PreselectRefresh(panel);
  if (panel->undo.empty()) {
    SetFocus(Item(panel->hwnd, IDC_ADJUST_RESTORE));
    EnableItem(panel->hwnd, IDC_ADJUST_UNDO, FALSE);
  }
  TimingChanged(panel);
}

void OnRestore(TIMING_PANEL* panel) {
  // Goes back to the oldest snapshot and drops the whole history, and does nothing while there is
  // no history.
  if (panel->undo.empty()) return;
  *panel->pTiming = panel->undo.front();
  panel->undo.clear();
  ClearRefreshSelection(panel);
  PreselectRefresh(panel);
  EnableItem(panel->hwnd, IDC_ADJUST_UNDO, FALSE);
  TimingChanged(panel);
}

// A block counts as zero when it equals a value-initialised TimingBlock.
bool IsZeroTiming(const TimingBlock& timing) { return timing == TimingBlock{}; }

void OnRefreshPicked(TIMING_PANEL* panel) {
  HWND list = RefreshList(panel->hwnd);
  char text[kRefreshTextMax + 1] = "";
  LRESULT selection = SendMessageA(list, CB_GETCURSEL, 0, 0);
  if (selection >= 0 && SendMessageA(list, CB_GETLBTEXTLEN, selection, 0) <= kRefreshTextMax)
    SendMessageA(list, CB_GETLBTEXT, selection, reinterpret_cast<LPARAM>(text));
  // atol reads the leading number, so "75 (VESA)" gives 75. No selection or over-long text gives
  // 0, and no driver read is made for it.
  LONG refresh = text[0] ? atol(text) : 0;
  // A driver that has no timing for the rate answers zeros: the working timing stays as it is.
  TimingBlock builtIn = refresh > 0 ? BuiltInTiming(panel, refresh) : TimingBlock{};
  // On a refused rate the list is re-matched to the working timing and no undo entry is added.
  if (IsZeroTiming(builtIn)) {
    PreselectRefresh(panel);
    return;
  }
  PushUndo(panel);
  *panel->pTiming = builtIn;
  TimingChanged(panel);
}

void ShowLimitWarning(HWND hwndDlg, const std::string& texts) {
  MessageBeep(MB_ICONEXCLAMATION);
  // Modal box owned by the panel, shown after the exclamation beep.
  MessageBoxA(hwndDlg, texts.c_str(), kLimitWarningTitle, MB_ICONEXCLAMATION | MB_OK);
}

void OnApply(TIMING_PANEL* panel) {
  HWND hwndDlg = panel->hwnd;
  ClearRefreshSelection(panel);
  // The snapshot is taken before ApplyFields writes the edited fields into pTiming.
  PushUndo(panel);
  ApplyOutcome outcome = ApplyFields(ReadFields(hwndDlg), ContextOf(panel), *panel->pTiming);
  // On refusal the driver is not programmed and the fields are not refilled, so the user's typed
  // values stay on screen next to the warning.
  if (!outcome.applied) {
    ShowLimitWarning(hwndDlg, outcome.warning);
  } else {
    SendTimingToDriver(*panel->pTiming);
    FillFieldsFromTiming(panel);
    SetFocus(Item(hwndDlg, IDC_ADJUST_RESTORE));
  }
  PreselectRefresh(panel);
  // Apply is disabled on both paths, so only a new edit or step enables it again.
  EnableItem(hwndDlg, IDC_ADJUST_APPLY, FALSE);
}

// Keeps the caption up to its first blank and appends the suffix, so "Details <<" becomes "Details
// >>". At most 59 characters are read, leaving room in the 64-byte buffer for the 3-character
// suffix and the terminator.
void SetDetailsText(HWND hwndDlg, const char* suffix) {
  char text[64] = "";
  GetDlgItemTextA(hwndDlg, IDC_ADJUST_DETAILS, text, sizeof(text) - 4);
  char* blank = strchr(text, ' ');
  if (blank) *blank = '\0';
  lstrcatA(text, suffix);
  SetDlgItemTextA(hwndDlg, IDC_ADJUST_DETAILS, text);
}

void Collapse(TIMING_PANEL* panel) {
  HWND hwndDlg = panel->hwnd;
  // The full-size rectangle is saved before shrinking, and Expand restores it. This is only
  // correct while the panel is expanded, which OnInitPanel and OnCommand's toggle ensure.
  GetWindowRect(hwndDlg, &panel->rcFull);
  RECT mark;
  GetWindowRect(Item(hwndDlg, IDC_ADJUST_COLLAPSE_MARK), &mark);
  // Width is kept, and the height runs down to the bottom of the mark control. For example, a top
  // of 100 and a mark bottom of 340 give a height of 240.
  SetWindowPos(hwndDlg, NULL, 0, 0, panel->rcFull.right - panel->rcFull.left, mark.bottom - panel->rcFull.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (int id : kCollapsedFields) EnableItem(hwndDlg, id, FALSE);
  SetDetailsText(hwndDlg, " >>");
  panel->fCollapsed = TRUE;
}

void Expand(TIMING_PANEL* panel) {
  HWND hwndDlg = panel->hwnd;
  SetWindowPos(hwndDlg, NULL, 0, 0, panel->rcFull.right - panel->rcFull.left,
               panel->rcFull.bottom - panel->rcFull.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (int id : kCollapsedFields)
    if (id != IDC_ADJUST_V_DISPLAY && id != IDC_ADJUST_H_DISPLAY) EnableItem(hwndDlg, id, TRUE);
  SetDetailsText(hwndDlg, " <<");
  panel->fCollapsed = FALSE;
}

// Moves the focus along the panel's fixed order, skipping disabled controls and wrapping.
void MoveFocus(TIMING_PANEL* panel, bool forward) {
  HWND hwndDlg = panel->hwnd;
  // Sized for both lists together, since the expanded order fills all of it.
  int order[sizeof(kFocusOrderCollapsed) / sizeof(int) + sizeof(kFocusOrderExpandedTail) / sizeof(int)];
  int count = 0;
  for (int id : kFocusOrderCollapsed) order[count++] = id;
  if (!panel->fCollapsed)
    for (int id : kFocusOrderExpandedTail) order[count++] = id;
  int current = -1;
  HWND focus = GetFocus();
  for (int i = 0; i < count; ++i)
    if (Item(hwndDlg, order[i]) == focus) current = i;
  // When the focus is outside the order, forward starts at index 0 and backward at the last index.
  // With 14 entries, current -1 becomes 13 going forward, and (13 + 1) % 14 gives 0.
  if (current < 0) current = forward ? count - 1 : 0;
  // At most count steps are tried, the last landing on the current control again. If nothing in
  // the order is enabled and visible, the focus does not move.
  for (int step = 1; step <= count; ++step) {
    int index = forward ? (current + step) % count : (current - step + count) % count;
    HWND candidate = Item(hwndDlg, order[index]);
    if (candidate && IsWindowEnabled(candidate) && IsWindowVisible(candidate)) {
      SetFocus(candidate);
      // Controls that accept a text selection get all their text selected, as tabbing into them
      // would do.
      if (SendMessageA(candidate, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageA(candidate, EM_SETSEL, 0, -1);
      return;
    }
  }
}

int FocusedFieldId(HWND hwndDlg) {
  HWND focus = GetFocus();
  // Only a direct child of the panel that is listed in kKeyFields counts as a field. Any other
  // focus returns 0, and the arrow key then presses a button.
  if (!focus || GetParent(focus) != hwndDlg) return 0;
  int id = GetDlgCtrlID(focus);
  return Contains(kKeyFields, id) ? id : 0;
}

// Only fields listed in kSteppedFields step. The result is written under the guard and Apply is
// enabled, but the driver is not reprogrammed until Apply.
void StepFocusedField(TIMING_PANEL* panel, int fieldId, StepDirection direction, StepSource source) {
  for (const SPIN_FIELD& stepped : kSteppedFields) {
    if (stepped.fieldId != fieldId) continue;
    StepOutcome outcome = StepField(ReadFields(panel->hwnd), stepped.field, direction, source, ContextOf(panel));
    if (outcome.beep) MessageBeep(MB_ICONEXCLAMATION);
    WriteFields(panel, outcome.fields);
    EnableItem(panel->hwnd, IDC_ADJUST_APPLY, TRUE);
    ClearRefreshSelection(panel);
    return;
  }
}

// Focuses a button and performs it; a disabled button is neither focused nor performed.
void PressButton(TIMING_PANEL* panel, int id) {
  HWND button = Item(panel->hwnd, id);
  if (!button || !IsWindowEnabled(button)) return;
  SetFocus(button);
  // Sent synchronously with BN_CLICKED and the button's handle, so OnCommand handles it exactly as
  // a mouse click.
  SendMessageA(panel->hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

struct KEY_COMMAND {
  int command;
  int buttonId;  // pressed when the focus is not on a field
  int fieldAction;  // 0 select the text, 1 step up, -1 step down
};
// On a field, Left, Right, Narrower and Wider only select its text. Up and Taller step the field
// up, and Down and Shorter step it down. Off a field, each key presses its button.
const KEY_COMMAND kArrowKeys[] = {
    {ID_KEY_LEFT, IDC_ADJUST_MOVE_LEFT, 0},      {ID_KEY_RIGHT, IDC_ADJUST_MOVE_RIGHT, 0},
    {ID_KEY_NARROWER, IDC_ADJUST_NARROWER, 0},   {ID_KEY_WIDER, IDC_ADJUST_WIDER, 0},
    {ID_KEY_UP, IDC_ADJUST_MOVE_UP, 1},          {ID_KEY_TALLER, IDC_ADJUST_TALLER, 1},
    {ID_KEY_DOWN, IDC_ADJUST_MOVE_DOWN, -1},     {ID_KEY_SHORTER, IDC_ADJUST_SHORTER, -1},
};

void EndPanel(TIMING_PANEL* panel, bool keep) {
  // Cancelling restores the oldest snapshot, the timing from before the first change. Keeping
  // leaves pTiming as adjusted. Either way the history is dropped.
  if (!keep && !panel->undo.empty()) *panel->pTiming = panel->undo.front();
  panel->undo.clear();
  panel->fDone = TRUE;
  // fDone ends the loop in RunTimingPanel, and DestroyWindow brings WM_DESTROY, which frees the
  // bitmaps.
  DestroyWindow(panel->hwnd);
}

// Returns true for every accelerator command it knows, including ID_KEY_NOTHING, so OnCommand does
// not treat it as a control id.
bool OnKeyCommand(TIMING_PANEL* panel, int command) {
  for (const KEY_COMMAND& key : kArrowKeys) {
    if (key.command != command) continue;
    int fieldId = FocusedFieldId(panel->hwnd);
    if (!fieldId)
      PressButton(panel, key.buttonId);
    else if (key.fieldAction == 0)
      SendMessageA(Item(panel->hwnd, fieldId), EM_SETSEL, 0, -1);
    else
      StepFocusedField(panel, fieldId, key.fieldAction > 0 ? StepDirection::kUp : StepDirection::kDown,
                       StepSource::kKeyboard);
    return true;
  }
  switch (command) {
    case ID_KEY_RESTORE: PressButton(panel, IDC_ADJUST_RESTORE); return true;
    case ID_KEY_UNDO: PressButton(panel, IDC_ADJUST_UNDO); return true;
    case ID_KEY_APPLY: PressButton(panel, IDC_ADJUST_APPLY); return true;
    case ID_KEY_DETAILS: PressButton(panel, IDC_ADJUST_DETAILS); return true;
    case ID_KEY_NEXT_CONTROL: MoveFocus(panel, true); return true;
    case ID_KEY_PREVIOUS_CONTROL: MoveFocus(panel, false); return true;
    case ID_KEY_OK:
    case ID_KEY_OK_ALTERNATE: EndPanel(panel, true); return true;
    case ID_KEY_CANCEL:
    case ID_KEY_CLOSE: EndPanel(panel, false); return true;
    case ID_KEY_NOTHING: return true;
  }
  return false;
}

void OnFieldEdited(TIMING_PANEL* panel, int id) {
  // Guarded writes from WriteFields, PreselectRefresh, initialisation and this function's own
  // updates end here.
  if (panel->nGuard > 0) return;
  HWND hwndDlg = panel->hwnd;
  TimingFields fields = ReadFields(hwndDlg);
  EnableItem(hwndDlg, IDC_ADJUST_APPLY, TRUE);
  // Refresh and line rate each drive the other derived values. Any other field derives from the
  // pixel clock and also clears the rate selection, since the timing no longer matches a listed
  // rate.
  if (id == IDC_ADJUST_REFRESH)
    DeriveFromRefresh(fields);
  else if (id == IDC_ADJUST_LINE_RATE)
    DeriveFromLineRate(fields);
  else {
    ClearRefreshSelection(panel);
    DeriveFromPixelClock(fields);
  }
  ++panel->nGuard;
  // The edited field itself is not rewritten, so the user's typing and caret in it are left alone.
  if (id != IDC_ADJUST_PIXEL_CLOCK) SetDlgItemInt(hwndDlg, IDC_ADJUST_PIXEL_CLOCK, fields.pixelClock, TRUE);
  if (id != IDC_ADJUST_REFRESH) SetDlgItemInt(hwndDlg, IDC_ADJUST_REFRESH, fields.refresh, TRUE);
  if (id != IDC_ADJUST_LINE_RATE) SetDlgItemInt(hwndDlg, IDC_ADJUST_LINE_RATE, fields.lineRate, TRUE);
  --panel->nGuard;
}

BOOL OnCommand(TIMING_PANEL* panel, int id, int code) {
  if (id >= IDC_ADJUST_MOVE_UP && id <= IDC_ADJUST_SHORTER) {
    if (code == BN_CLICKED) OnAdjustButton(panel, id);
    // Any other notification from an adjustment button is swallowed.
    return TRUE;
  }
  // Accelerator ids are tried before control ids, so an accelerator command never reaches the
  // switch below.
  if (OnKeyCommand(panel, id)) return TRUE;
  switch (id) {
    case IDOK: EndPanel(panel, true); return TRUE;
    case IDCANCEL: EndPanel(panel, false); return TRUE;
    case IDC_ADJUST_UNDO: OnUndo(panel); return TRUE;
    case IDC_ADJUST_RESTORE: OnRestore(panel); return TRUE;
    case IDC_ADJUST_APPLY: OnApply(panel); return TRUE;
    case IDC_ADJUST_DETAILS:
      if (panel->fCollapsed) Expand(panel); else Collapse(panel);
      return TRUE;
    case IDC_ADJUST_REFRESH_LIST:
      // Programmatic selection changes made under the guard do not load a built-in timing.
      if (code == CBN_SELCHANGE && panel->nGuard == 0) OnRefreshPicked(panel);
      return TRUE;
    case IDC_ADJUST_V_SYNC_POSITIVE:
    case IDC_ADJUST_H_SYNC_POSITIVE:
      if (code == BN_CLICKED) OnFieldEdited(panel, id);
      return TRUE;
  }
  // EN_CHANGE from any clock-derived field, refresh or line rate re-derives the rates. Other edit
  // notifications fall through unhandled.
  if (code == EN_CHANGE && (Contains(kClockDerivedFields, id) || id == IDC_ADJUST_REFRESH || id == IDC_ADJUST_LINE_RATE)) {
    OnFieldEdited(panel, id);
    return TRUE;
  }
  return FALSE;
}

BOOL OnSpin(TIMING_PANEL* panel, const NMUPDOWN* spin) {
  for (const SPIN_FIELD& stepped : kSteppedFields) {
    if (stepped.spinId == 0 || stepped.spinId != static_cast<int>(spin->hdr.idFrom)) continue;
    // The up arrow gives a positive delta on these spins; "up" adds.
    StepDirection direction = spin->iDelta > 0 ? StepDirection::kUp : StepDirection::kDown;
    StepOutcome outcome = StepField(ReadFields(panel->hwnd), stepped.field, direction, StepSource::kSpin,
                                    ContextOf(panel));
    if (outcome.beep) MessageBeep(MB_ICONEXCLAMATION);
    WriteFields(panel, outcome.fields);
    EnableItem(panel->hwnd, IDC_ADJUST_APPLY, TRUE);
    ClearRefreshSelection(panel);
    // A nonzero UDN_DELTAPOS result stops the up-down from moving its own position, so its value
    // never drifts from the field.
    return TRUE;  // the panel set the value itself
  }
  // The vertical up-downs have spinId 0 here, so they are left to act normally within the ranges
  // set in OnInitPanel.
  return FALSE;
}

void LoadButtonBitmaps(TIMING_PANEL* panel) {
  for (int i = 0; i < kAdjustButtonCount; ++i) {
    // Column 0 holds the normal bitmap and column 1 the disabled one, both loaded from hResources
    // and freed on WM_DESTROY.
    panel->hButtonBitmaps[i][0] = LoadBitmapA(panel->hResources, MAKEINTRESOURCEA(kAdjustButtons[i].normalBitmap));
    panel->hButtonBitmaps[i][1] =
        LoadBitmapA(panel->hResources, MAKEINTRESOURCEA(kAdjustButtons[i].disabledBitmap));
  }
}

void FreeButtonBitmaps(TIMING_PANEL* panel) {
  for (auto& pair : panel->hButtonBitmaps)
    for (HBITMAP& bitmap : pair) {
      // Each handle is nulled after deletion, so a second call does nothing.
      if (bitmap) DeleteObject(bitmap);
      bitmap = NULL;
    }
}

BOOL OnDrawItem(TIMING_PANEL* panel, const DRAWITEMSTRUCT* item) {
  for (int i = 0; i < kAdjustButtonCount; ++i)
    if (static_cast<int>(item->CtlID) == kAdjustButtons[i].id)
      return DrawBitmapButton(item, panel->hButtonBitmaps[i][0], panel->hButtonBitmaps[i][1]);
  return FALSE;
}

// Centres the panel on the visible part of the screen, kept on the desktop.
void CentreOnVisibleScreen(HWND hwndDlg) {
  driver::DisplayState state = driver::ReadDisplayState();
  driver::VisibleOrigin origin = driver::ReadVisibleOrigin();
  RECT rect;
  GetWindowRect(hwndDlg, &rect);
  LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
  // The zoom becomes a shift: zoom 2 gives 1 and zoom 4 gives 2. For example, a 1280-wide display
  // at zoom 2 leaves 640 visible.
  LONG shift = state.zoom >> 1;
  // With origin 0, 640 visible and a 300-wide panel, x is 0 + (640 - 300) / 2 = 170.
  LONG x = origin.x + ((state.displayWidth >> shift) - width) / 2;
  LONG y = origin.y + ((state.displayHeight >> shift) - height) / 2;
  if (x + width > state.desktopWidth) x = state.desktopWidth - width - 1;
  if (y + height > state.desktopHeight) y = state.desktopHeight - height;
  // The top-left clamps come last, so a panel larger than the desktop keeps its top-left corner on
  // screen.
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  SetWindowPos(hwndDlg, NULL, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Centres the panel on an area and the cursor on the screen, passing the corners first when zoomed, so that the
// zoomed view pans over the picture's middle.
void CentreOnTimingScreen(TIMING_PANEL* panel) {
  LONG w = panel->width, h = panel->height;
  RECT area = {0, 0, w, h};
  // At zoom 2 the view shows half of each dimension, so the area is the middle half. At w = 800
  // that is 200 to 600. Zoom 4 uses the middle quarter, 300 to 500, and any other zoom centres on
  // the whole screen.
  if (panel->zoom == 2) {
    SetCursorPos(w / 4, h / 4);
    SetCursorPos(3 * w / 4, 3 * h / 4);
    area = {w / 4, h / 4, w / 4 + w / 2, h / 4 + h / 2};
  } else if (panel->zoom == 4) {
    SetCursorPos(3 * w / 8, 3 * h / 8);
    SetCursorPos(5 * w / 8, 5 * h / 8);
    area = {3 * w / 8, 3 * h / 8, 3 * w / 8 + w / 4, 3 * h / 8 + h / 4};
  }
  // The cursor ends in the middle of the screen in every case.
  SetCursorPos(w / 2, h / 2);
  RECT rect;
  GetWindowRect(panel->hwnd, &rect);
  LONG x = area.left + ((area.right - area.left) - (rect.right - rect.left)) / 2;
  LONG y = area.top + ((area.bottom - area.top) - (rect.bottom - rect.top)) / 2;
  SetWindowPos(panel->hwnd, NULL, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void OnInitPanel(HWND hwndDlg, TIMING_PANEL* panel) {
  SetWindowLongA(hwndDlg, DWL_USER, reinterpret_cast<LONG>(panel));
  panel->hwnd = hwndDlg;
  panel->fCollapsed = TRUE;
  panel->fDone = FALSE;
  // The guard starts at 1 so that every field write and list selection during setup is ignored,
  // and it is cleared only at the end.
  panel->nGuard = 1;
  panel->undo.clear();
  panel->fieldStep = HorizontalFieldStep(panel->zoom);
  LoadButtonBitmaps(panel);
  // The low word of UDM_SETRANGE is the maximum and the high word the minimum, so the porch spins
  // run from 1 to 96 and the sync spin from 1 to 200.
  SendDlgItemMessageA(hwndDlg, IDC_ADJUST_V_FRONT_PORCH_SPIN, UDM_SETRANGE, 0, MAKELPARAM(96, 1));
  SendDlgItemMessageA(hwndDlg, IDC_ADJUST_V_BACK_PORCH_SPIN, UDM_SETRANGE, 0, MAKELPARAM(96, 1));
  SendDlgItemMessageA(hwndDlg, IDC_ADJUST_V_SYNC_SPIN, UDM_SETRANGE, 0, MAKELPARAM(200, 1));
  // The stepped spins only report their direction; a rising range makes the up arrow ask for a positive step.
  for (const SPIN_FIELD& stepped : kSteppedFields)
    if (stepped.spinId) SendDlgItemMessageA(hwndDlg, stepped.spinId, UDM_SETRANGE, 0, MAKELPARAM(0x7FFF, 0));
  FillRefreshList(panel);
  EnableItem(hwndDlg, IDC_ADJUST_UNDO, FALSE);
  UpdateAdjustButtons(panel);
  // The display sizes are read-only from the start, and Expand keeps them that way.
  EnableItem(hwndDlg, IDC_ADJUST_V_DISPLAY, FALSE);
  EnableItem(hwndDlg, IDC_ADJUST_H_DISPLAY, FALSE);
  PreselectRefresh(panel);
  FillFieldsFromTiming(panel);
  EnableItem(hwndDlg, IDC_ADJUST_APPLY, FALSE);
  // Centring comes first, then Collapse shrinks the panel without moving it, and
  // CentreOnTimingScreen finally places it using the collapsed size.
  CentreOnVisibleScreen(hwndDlg);
  Collapse(panel);
  CentreOnTimingScreen(panel);
  panel->nGuard = 0;
}

}  // namespace

// Refuses a block with a zero clock or a zero total, returning FALSE without calling the driver.
// The callers in this document ignore the result.
BOOL SendTimingToDriver(const TimingBlock& timing) {
  if (timing.pixelClock == 0 || HorizontalTotal(timing) == 0 || VerticalTotal(timing) == 0) return FALSE;
  driver::ProgramTiming(timing);
  return TRUE;
}

INT_PTR CALLBACK TimingPanelProc(HWND hwndDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG) {
    // lParam carries the panel pointer passed to CreateDialogParamA by RunTimingPanel.
    OnInitPanel(hwndDlg, reinterpret_cast<TIMING_PANEL*>(lParam));
    return TRUE;
  }
  TIMING_PANEL* panel = PanelOf(hwndDlg);
  // Messages arriving before WM_INITDIALOG or after WM_DESTROY find no panel and get default
  // handling.
  if (!panel) return FALSE;
  switch (uMsg) {
    case WM_COMMAND:
      return OnCommand(panel, LOWORD(wParam), HIWORD(wParam));
    case WM_NOTIFY: {
      const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->code != UDN_DELTAPOS) return FALSE;
      BOOL handled = OnSpin(panel, reinterpret_cast<const NMUPDOWN*>(lParam));
      // The handled flag is also stored as the message result, which is where the up-down reads
      // the value of UDN_DELTAPOS.
      SetWindowLongA(hwndDlg, DWL_MSGRESULT, handled);
      return handled;
    }
    case WM_DRAWITEM:
      return OnDrawItem(panel, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    case WM_CLOSE:
      EndPanel(panel, false);
      return TRUE;
    case WM_DESTROY:
      FreeButtonBitmaps(panel);
      // fDone is set here as well, so destruction by any route ends RunTimingPanel's loop, and
      // clearing DWL_USER stops later messages from using the panel.
      panel->fDone = TRUE;
      SetWindowLongA(hwndDlg, DWL_USER, 0);
      return FALSE;
  }
  return FALSE;
}

// Returns once the panel has ended, leaving in pTiming either the adjusted timing or, after a
// cancel, the oldest snapshot.
void RunTimingPanel(HWND hwndOwner, TIMING_PANEL* panel) {
  panel->fDone = FALSE;
  HWND hwndPanel = CreateDialogParamA(panel->hResources, MAKEINTRESOURCEA(IDD_TIMING_PANEL), hwndOwner,
                                      TimingPanelProc, reinterpret_cast<LPARAM>(panel));
  // If creation fails the function returns at once, leaving pTiming untouched.
  if (!hwndPanel) return;
  // The pattern is a topmost window; the panel must stay above it.
  SetWindowPos(hwndPanel, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ShowWindow(hwndPanel, SW_SHOW);
  HACCEL keys = LoadAcceleratorsA(panel->hResources, MAKEINTRESOURCEA(IDR_TIMING_PANEL_KEYS));
  MSG msg;
  while (!panel->fDone) {
    BOOL got = GetMessageA(&msg, NULL, 0, 0);
    // A return of 0 means WM_QUIT and -1 means an error. Either one cancels the panel if it still
    // exists.
    if (got == 0 || got == -1) {
      // The outer loop must see the quit too; the panel ends as Cancel ends it.
      if (IsWindow(hwndPanel)) EndPanel(panel, false);
      // The quit is posted again with its exit code, because this loop consumed the original.
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    // Accelerators are translated against the panel before IsDialogMessageA can take the arrow and
    // Tab keys, so they reach OnCommand as key commands.
    if (keys && TranslateAcceleratorA(hwndPanel, keys, &msg)) continue;
    // IsWindow is checked because an earlier message may already have destroyed the panel.
    if (IsWindow(hwndPanel) && IsDialogMessageA(hwndPanel, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}
