// The driver's user settings and their file, "mview.ini" in AutoCAD's current
// folder, section "[ORVANE]": read when the driver first opens, written back
// when it closes.
#pragma once

#include <windows.h>

#include <string>

enum CadAnimation { CAD_ANIMATION_STANDARD = 0, CAD_ANIMATION_SMOOTH = 1 };
enum CadSpyGlassZoom { CAD_ZOOM_CURRENT = 0, CAD_ZOOM_WINDOW = 1 };

struct CadSettings {
  RECT spyGlass;  // screen pixels; kept when the SpyGlass is destroyed or moved by the Options dialog
  BOOL enabled;   // open the SpyGlass at start-up
  BOOL minimized;
  BOOL onTop;           // SpyGlass topmost
  BOOL autoUpdate;      // repaint the SpyGlass when AutoCAD switches viewport
  BOOL autoCleanUp;     // erase by removing from the display lists
  int displayListSize;  // display-list coordinate width: 32 or 16
  int animation;        // CadAnimation
  int spyGlassZoom;     // CadSpyGlassZoom
};

// The process's settings, and whether the adapter can animate smoothly (the hardware start-up decides it
// before the settings are loaded).
extern CadSettings g_cadSettings;
extern BOOL g_cadSmoothPossible;

#define CAD_SETTINGS_FILE "mview.ini"
#define CAD_SETTINGS_SECTION "[ORVANE]"

CadSettings DefaultCadSettings(BOOL smoothPossible);

// Applies the "[ORVANE]" section of a settings file's text over `settings`. Only the section's own lines
// count: the scan ends at the next section or the end of the text. Values out of range, unknown or longer
// than 79 characters leave their setting alone.
void ApplyCadSettingsText(const char* text, DWORD length, int screenWidth, int screenHeight, BOOL smoothPossible,
                          CadSettings* settings);

// The section as the driver writes it: CR LF, "[ORVANE]", then one line per setting, each ending in CR LF.
std::string FormatCadSettingsSection(const CadSettings& settings);

// The settings file after a save: `previous` with its "[ORVANE]" section's settings lines replaced (every
// other section and line kept as it was); the section is appended when there is none.
std::string MergeCadSettingsFile(const std::string& previous, const CadSettings& settings);

// Defaults, then "mview.ini" of the current folder; sets g_cadSettings and g_cadSmoothPossible.
void LoadCadSettings(BOOL smoothPossible);
// Writes g_cadSettings to "mview.ini". The new file is written beside the old one and takes its place only
// once complete, so a failed save leaves the previous file; returns 0 then.
BOOL SaveCadSettings();
