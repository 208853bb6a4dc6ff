// Switching the display to a scheme: the warnings, the restart question, the
// confirmation with its undo, the on-the-fly depth change, the fonts and the
// restart. The questions go through SwitchUi so the procedure runs the same
// with the program's dialogs and with a test's answers.
#pragma once

#include <windows.h>

#include "feature_library.h"
#include "schemes.h"

namespace tshift {

// Bit 15 of a restart answer: SHIFT was held when the user chose to restart.
inline constexpr INT_PTR kRestartWithShift = 0x8000;

struct SwitchUi {
  void* context;
  // Dialog 3000: 0 declined, -1 the dialog could not be shown, else 1 (| kRestartWithShift).
  INT_PTR (*AskRestart)(void* context);
  // Dialog 104: non-zero keeps the change.
  INT_PTR (*Confirm)(void* context);
  // A message box with string `id` (warning 2035, undo notice 2036, failure 2040).
  void (*Notify)(void* context, UINT id);
};

struct SwitchEnvironment {
  const SwitchUi* ui;
  const features::FeatureLibrary* library;  // SetZoomFactor and NotifyChange
  bool onTheFlyDepth;
};

enum class SwitchOutcome {
  NothingToDo,
  Declined,      // the restart question was refused or could not be asked
  Switched,      // the change stands (a restart may follow)
  Undone,        // the confirmation was refused or timed out: the previous state is back
  Failed,        // the mode change failed: what had been written was put back
};

// Warnings are on unless "Current Settings" "WarnWhenSwitching" is "0".
bool WarningsOn();
// Writes the font set for `fontSize` into HKEY_CURRENT_CONFIG "Display\\Settings" and "Display\\Fonts".
void ApplyFontSize(LONG fontSize);
SwitchOutcome SwitchToScheme(const Scheme& scheme, const SwitchEnvironment& env);

}  // namespace tshift
