// The display schemes kept under "Schemes": parsing their values, recognising
// the one in force and telling what a switch to one of them involves. The
// pure forms take texts and display states so they are tested without a
// registry or an adapter.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "driver_escape.h"

namespace tshift {

inline constexpr char kDeskforgeKey[] = "SOFTWARE\\Orvane\\Deskforge";
inline constexpr char kSchemesKey[] = "SOFTWARE\\Orvane\\Deskforge\\Schemes";
inline constexpr char kCurrentSettingsKey[] = "SOFTWARE\\Orvane\\Deskforge\\Current Settings";
inline constexpr int kValueBytes = 256;
inline constexpr int kNameLength = 256;
inline constexpr LONG kDefaultFontSize = 96;
inline constexpr LONG kLargeFontsAbove = 108;

struct Scheme {
  std::string name;
  LONG displayWidth, displayHeight;
  LONG desktopWidth, desktopHeight;
  LONG lockDisplay;
  LONG fontSize;
  LONG bitsPerPixel;
  LONG offscreenUsage;
};

// A scheme's value texts as read; null for a value that is missing.
struct SchemeTexts {
  const char* displayResolution;
  const char* desktopResolution;
  const char* lockDisplay;
  const char* fontSize;
  const char* bitsPerPixel;
  const char* offscreenUsage;
};

// "%d,%d" with both numbers positive; false otherwise.
bool ParseSize(const char* text, LONG& width, LONG& height);
// A whole decimal number; false for an empty or partly numeric text.
bool ParseNumber(const char* text, LONG& value);
// "2D" 1, "Z" 2, "3D" 3, anything else (a missing value too) 0; exact and case-sensitive.
LONG ParseOffscreenUsage(const char* text);

// A scheme from its texts. Display resolution and depth are required; a
// missing desktop resolution is the display's, a missing lock 0, a missing
// font size 96. A required value missing, or any value present but malformed,
// gives false: such a scheme cannot be recognised or set safely.
bool SchemeFromTexts(const char* name, const SchemeTexts& texts, Scheme& scheme);

// Index of the first scheme whose display and desktop sizes, depth, off-screen
// usage and font size all equal the state's; -1 when none.
int FindSchemeInForce(const std::vector<Scheme>& schemes, const driver::DisplayState& state);
// The same scheme in a rebuilt list: same name and every field equal; -1 when gone.
int FindSameScheme(const std::vector<Scheme>& schemes, const Scheme& wanted);

enum class SwitchKind {
  None,         // the scheme is in force already
  DisplayOnly,  // a new display size inside the same desktop
  Full,         // a Windows mode change (desktop, depth) and/or new fonts
};
struct SwitchPlan {
  SwitchKind kind;
  bool depthChanges;
  bool depthOnTheFly;    // the depth changes through the driver without a restart
  bool restartQuestion;  // the fonts change, or the depth does and cannot on the fly
};
// What a switch from state `current` to `target` involves. Every field that
// can be set is compared: a change of off-screen usage alone or of the display
// height alone is a change too.
SwitchPlan PlanSwitch(const driver::DisplayState& current, const Scheme& target, bool onTheFlyDepth);

// ---- Fonts ----

struct FontEntry {
  const char* name;
  const char* file;
};
struct FontSet {
  const char* fontsFon;
  const char* fixedFon;
  const char* oemFon;
  FontEntry entries[5];
};
// Large fonts above 108 dots per inch, small otherwise.
const FontSet& FontSetFor(LONG fontSize);
const FontSet& OtherFontSet(LONG fontSize);

// ---- Texts ----

inline constexpr int kTipLength = 64;  // 63 characters and the NUL
// "OVX TrayShift - " and as much of the name as fits in 63 characters.
void FormatTip(const char* schemeName, char (&tip)[kTipLength]);

// The navigator's program path from the monitor folder: the text from the
// first "\\MON" (any case) on is replaced by `tail`. False when there is no
// "\\MON" or the result (with its NUL) would not fit `size`.
bool DeriveNavigatorPath(const char* monitorFolder, const char* tail, char* path, int size);
// The command line for WinExec: the path, quoted when it contains a blank.
// False when it would not fit `size`.
bool QuoteCommand(const char* path, char* command, int size);

// ---- The registry ----

// Every scheme under "Schemes" in enumeration order, each asked of the driver
// (0xC4D8ACEE); refused, unreadable or malformed schemes are left out.
std::vector<Scheme> LoadSchemes();
// A REG_SZ value into `text` (always terminated, also when stored without a
// NUL); false when missing or not text.
bool ReadText(HKEY key, const char* name, char* text, int size);
// A REG_SZ value with its NUL.
bool WriteText(HKEY key, const char* name, const char* text);

}  // namespace tshift
