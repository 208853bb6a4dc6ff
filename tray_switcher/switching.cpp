/*
 * Switches the display to a Scheme. SwitchToScheme reads the warning setting and the current
 * driver state, plans the switch, and asks about a restart when the plan needs one. It then saves
 * and overwrites the resolution and lock values in "Current Settings" and writes the target's
 * fonts. A display-only switch goes through the driver, and any other switch through a desktop
 * mode change. A failure, or a change the user does not confirm, puts back the saved values and
 * the previous fonts, and the user is told through the environment's callbacks.
 */
#include <windows.h>

#include "switching.h"

#include <cstdio>

#include "m_tshift_ids.h"

namespace tshift {

namespace {

constexpr char kSettingsClass[] = "OrvClass";
constexpr char kDisplaySettingsKey[] = "Display\\Settings";
constexpr char kDisplayFontsKey[] = "Display\\Fonts";
constexpr DWORD kModeFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;

HKEY OpenCurrentSettings() {
  HKEY key = NULL;
  // RegCreateKeyExA takes a writable class string, so a local copy is used. The static_assert
  // keeps it the same length as kSettingsClass.
  char className[] = "OrvClass";
  static_assert(sizeof className == sizeof kSettingsClass);
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kCurrentSettingsKey, 0, className, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                      NULL, &key, NULL) != ERROR_SUCCESS)
    return NULL;
  return key;
}

// Example: 800 and 600 give "800,600", the form ParseSize reads back.
void FormatSize(LONG width, LONG height, char (&text)[32]) { std::snprintf(text, sizeof text, "%ld,%ld", width, height); }

// What "Current Settings" held before a switch wrote to it.
struct SavedSettings {
  bool hadResolution, hadLock;
  char resolution[kValueBytes];
  char lock[kValueBytes];
};

// A value that did not exist before the switch is deleted rather than written back empty.
void PutBack(HKEY key, const char* name, bool had, const char* text) {
  if (had)
    WriteText(key, name, text);
  else
    RegDeleteValueA(key, name);
}

// When the key cannot be opened, nothing is written and both flags stay false.
SavedSettings WriteSchemeSettings(const Scheme& s) {
  SavedSettings saved{};
  HKEY key = OpenCurrentSettings();
  if (!key) return saved;
  saved.hadResolution = ReadText(key, "Display Resolution", saved.resolution, kValueBytes);
  saved.hadLock = ReadText(key, "Lock Display", saved.lock, kValueBytes);
  char size[32];
  FormatSize(s.displayWidth, s.displayHeight, size);
  WriteText(key, "Display Resolution", size);
  // Any nonzero lock is stored as "1".
  WriteText(key, "Lock Display", s.lockDisplay ? "1" : "0");
  RegCloseKey(key);
  return saved;
}

void RestoreSettings(const SavedSettings& saved) {
  HKEY key = OpenCurrentSettings();
  if (!key) return;
  PutBack(key, "Display Resolution", saved.hadResolution, saved.resolution);
  PutBack(key, "Lock Display", saved.hadLock, saved.lock);
  RegCloseKey(key);
}

void WriteDepthSetting(LONG bitsPerPixel) {
  HKEY key;
  if (RegCreateKeyExA(HKEY_CURRENT_CONFIG, kDisplaySettingsKey, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                      NULL, &key, NULL) != ERROR_SUCCESS)
    return;
  char text[16];
  std::snprintf(text, sizeof text, "%ld", bitsPerPixel);
  WriteText(key, "BitsPerPixel", text);
  RegCloseKey(key);
}

// The desktop mode change, bracketed for the driver. A depth change on the fly
// counts only when the driver says it made it; a refused depth is not stored
// for the next start.
LONG ChangeDesktopMode(LONG width, LONG height, LONG bitsPerPixel, bool onTheFly) {
  // BeginModeChange and EndModeChange bracket both branches, so each change, on the fly or not, is
  // announced to the driver.
  driver::BeginModeChange();
  LONG result;
  if (onTheFly) {
    const bool done = driver::SwitchDepthOnTheFly(width, height, bitsPerPixel);
    if (done) WriteDepthSetting(bitsPerPixel);
    result = done ? DISP_CHANGE_SUCCESSFUL : DISP_CHANGE_FAILED;
  } else {
    DEVMODEA mode;
    ZeroMemory(&mode, sizeof mode);
    mode.dmSize = sizeof mode;
    mode.dmFields = kModeFields;
    mode.dmBitsPerPel = static_cast<DWORD>(bitsPerPixel);
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    // CDS_UPDATEREGISTRY also stores the mode. Failures come back as negative DISP_CHANGE codes,
    // which callers test with `< 0`.
    result = ChangeDisplaySettingsA(&mode, CDS_UPDATEREGISTRY);
  }
  driver::EndModeChange();
  return result;
}

void Notify(const SwitchEnvironment& env, UINT id) {
  // Does nothing when there is no ui or no Notify callback.
  if (env.ui && env.ui->Notify) env.ui->Notify(env.ui->context, id);
}

// Puts back what the switch wrote and tells the user.
SwitchOutcome Fail(const SwitchEnvironment& env, const SavedSettings& saved, const driver::DisplayState& before) {
  RestoreSettings(saved);
  // The fonts go back to the DPI in force before the switch, because SwitchToScheme writes the
  // target's fonts before changing the mode.
  ApplyFontSize(before.fontDpi);
  OutputDebugStringA("ChangeDisplaySettings failed!\n\r");
  Notify(env, IDS_TSHIFT_SWITCH_FAILED);
  return SwitchOutcome::Failed;
}

SwitchOutcome SwitchDisplayOnly(const Scheme& s, const driver::DisplayState& c, const SavedSettings& saved,
                                bool warnings, const SwitchEnvironment& env) {
  // The warning comes before the change, and the confirmation after it.
  if (warnings) Notify(env, IDS_TSHIFT_SWITCH_WARNING);
  if (!driver::SetDisplayResolution(s.displayWidth, s.displayHeight)) return Fail(env, saved, c);
  if (env.library && env.library->SetZoomFactor) env.library->SetZoomFactor(1);
  // Without warnings the new size stands unconfirmed.
  if (!warnings || env.ui->Confirm(env.ui->context)) return SwitchOutcome::Switched;
  RestoreSettings(saved);
  // Undoing returns to the previous display size, and the library is then told of the change.
  driver::SetDisplayResolution(c.displayWidth, c.displayHeight);
  if (env.library && env.library->NotifyChange) env.library->NotifyChange();
  Notify(env, IDS_TSHIFT_UNDONE);
  return SwitchOutcome::Undone;
}

void Restart(INT_PTR restartAnswer) {
  // The answer from the restart question is tested for the shifted flag. With it the machine
  // reboots, and otherwise the driver is asked for the restart.
  if (restartAnswer & kRestartWithShift)
    ExitWindowsEx(EWX_REBOOT, 0);
  else
    driver::RequestRestart();
}

}  // namespace

// Warnings are on unless "WarnWhenSwitching" is exactly "0". A missing key or value leaves them
// on.
bool WarningsOn() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kCurrentSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return true;
  char text[kValueBytes];
  const bool off = ReadText(key, "WarnWhenSwitching", text, kValueBytes) && lstrcmpA(text, "0") == 0;
  RegCloseKey(key);
  return !off;
}

// Both keys are needed. If the second cannot be opened, the first is closed and nothing is
// written.
void ApplyFontSize(LONG fontSize) {
  HKEY settings, fonts;
  if (RegCreateKeyExA(HKEY_CURRENT_CONFIG, kDisplaySettingsKey, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL,
                      &settings, NULL) != ERROR_SUCCESS)
    return;
  if (RegCreateKeyExA(HKEY_CURRENT_CONFIG, kDisplayFontsKey, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL,
                      &fonts, NULL) != ERROR_SUCCESS) {
    RegCloseKey(settings);
    return;
  }
  const FontSet& set = FontSetFor(fontSize);
  const FontSet& other = OtherFontSet(fontSize);
  WriteText(settings, "fonts.fon", set.fontsFon);
  WriteText(settings, "fixedfon.fon", set.fixedFon);
  WriteText(settings, "oemfonts.fon", set.oemFon);
  // The other set's entries are removed first, so only one font set is listed afterwards.
  for (const FontEntry& entry : other.entries) RegDeleteValueA(fonts, entry.name);
  for (const FontEntry& entry : set.entries) WriteText(fonts, entry.name, entry.file);
  char dpi[16];
  std::snprintf(dpi, sizeof dpi, "%ld", fontSize);
  // All four DPI values get the same number, for example "120" for large fonts.
  for (const char* name : {"DPILogicalX", "DPILogicalY", "DPIPhysicalX", "DPIPhysicalY"}) WriteText(settings, name, dpi);
  RegCloseKey(fonts);
  RegCloseKey(settings);
}

SwitchOutcome SwitchToScheme(const Scheme& s, const SwitchEnvironment& env) {
  const bool warnings = WarningsOn();
  const driver::DisplayState c = driver::ReadDisplayState();
  const SwitchPlan plan = PlanSwitch(c, s, env.onTheFlyDepth);
  if (plan.kind == SwitchKind::None) return SwitchOutcome::NothingToDo;

  INT_PTR restart = 0;
  if (plan.restartQuestion) {
    // -1 (the dialog could not be shown) is a failure like a refusal, never a request.
    restart = env.ui->AskRestart(env.ui->context);
    // A refusal returns before anything is written, so no settings need putting back.
    if (restart <= 0) return SwitchOutcome::Declined;
  }
  const SavedSettings saved = WriteSchemeSettings(s);
  // The fonts are written before any mode change and put back on failure or undo.
  ApplyFontSize(s.fontSize);
  if (plan.kind == SwitchKind::DisplayOnly) return SwitchDisplayOnly(s, c, saved, warnings, env);

  // No confirmation is asked when the depth changes and can only take effect through a restart.
  const bool confirm = warnings && (!plan.depthChanges || env.onTheFlyDepth);
  if (confirm) Notify(env, IDS_TSHIFT_SWITCH_WARNING);
  LONG result = ChangeDesktopMode(s.desktopWidth, s.desktopHeight, s.bitsPerPixel, plan.depthOnTheFly);
  // A failed change puts the saved settings and the previous fonts back. DISP_CHANGE_RESTART is
  // positive and continues.
  if (result < 0) return Fail(env, saved, c);

  SwitchOutcome outcome = SwitchOutcome::Switched;
  if (confirm && !env.ui->Confirm(env.ui->context)) {
    RestoreSettings(saved);
    ApplyFontSize(c.fontDpi);
    // The undo returns to the previous desktop and depth by the same route as the change, on the
    // fly or through Windows.
    result = ChangeDesktopMode(c.desktopWidth, c.desktopHeight, c.bitsPerPixel, plan.depthOnTheFly);
    Notify(env, IDS_TSHIFT_UNDONE);
    outcome = SwitchOutcome::Undone;
  }
  // A restart happens when Windows requires one or the user asked for it, even after an undo.
  if (result == DISP_CHANGE_RESTART || restart)
    Restart(restart);
  else if (result < 0)
    OutputDebugStringA("ChangeDisplaySettings failed!\n\r");
  return outcome;
}

}  // namespace tshift
