/*
 * Reads the display schemes kept in the registry, checks each with the driver, and turns their
 * value texts into Scheme records. These records are matched against the driver's display state to
 * find the scheme in force or the same scheme after a reload. PlanSwitch compares the same fields
 * to decide what a switch involves. The same code also provides the font sets and the path and
 * registry helpers. The parsing and planning functions need neither registry nor adapter, while
 * LoadSchemes, ReadText and WriteText use the registry directly.
 */
#include <windows.h>

#include "schemes.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tshift {

// Takes only a decimal text that strtol consumes to its end. "96" gives 96; "" or a null pointer
// fails, and "12a" fails because end stops at 'a'. On failure `value` is left untouched.
bool ParseNumber(const char* text, LONG& value) {
  if (!text || !*text) return false;
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  if (end == text || *end != '\0') return false;
  value = parsed;
  return true;
}

// Splits at the first comma and parses each side as a whole number. "640,480" gives 640 and 480.
// "640,480,1" fails because "480,1" is not a whole number, and "0,480" fails the positive check.
bool ParseSize(const char* text, LONG& width, LONG& height) {
  if (!text) return false;
  const char* comma = std::strchr(text, ',');
  if (!comma) return false;
  char first[kValueBytes];
  const size_t length = static_cast<size_t>(comma - text);
  // A first part of 256 characters or more cannot be copied with its NUL into `first`, so it is
  // refused.
  if (length >= sizeof first) return false;
  std::memcpy(first, text, length);
  first[length] = '\0';
  LONG w = 0, h = 0;
  // The outputs are written only when both parts are valid and positive, so a failed parse never
  // changes `width` or `height`.
  if (!ParseNumber(first, w) || !ParseNumber(comma + 1, h) || w <= 0 || h <= 0) return false;
  width = w;
  height = h;
  return true;
}

LONG ParseOffscreenUsage(const char* text) {
  if (!text) return driver::kOffscreenNone;
  if (std::strcmp(text, "2D") == 0) return driver::kOffscreen2D;
  if (std::strcmp(text, "Z") == 0) return driver::kOffscreenZ;
  if (std::strcmp(text, "3D") == 0) return driver::kOffscreen3D;
  return driver::kOffscreenNone;
}

// Resets `scheme` first, so fields without a value, such as lockDisplay, are 0. It then fills the
// required values and the defaults before parsing the optional ones over them.
bool SchemeFromTexts(const char* name, const SchemeTexts& t, Scheme& s) {
  s = Scheme{};
  s.name = name ? name : "";
  if (!ParseSize(t.displayResolution, s.displayWidth, s.displayHeight)) return false;
  if (!ParseNumber(t.bitsPerPixel, s.bitsPerPixel)) return false;
  // The desktop starts equal to the display, so a scheme without "Desktop Resolution" has its
  // desktop exactly the size of its display.
  s.desktopWidth = s.displayWidth;
  s.desktopHeight = s.displayHeight;
  if (t.desktopResolution && !ParseSize(t.desktopResolution, s.desktopWidth, s.desktopHeight)) return false;
  if (t.lockDisplay && !ParseNumber(t.lockDisplay, s.lockDisplay)) return false;
  s.fontSize = kDefaultFontSize;
  // A font size that is present must parse and be positive. "0" or "-96" rejects the whole scheme.
  if (t.fontSize && (!ParseNumber(t.fontSize, s.fontSize) || s.fontSize <= 0)) return false;
  s.offscreenUsage = ParseOffscreenUsage(t.offscreenUsage);
  return true;
}

namespace {

// The name and lockDisplay are not compared, because the driver state has no such fields. Two
// schemes differing only in those both match, and the first one in the list wins.
bool Matches(const Scheme& s, const driver::DisplayState& c) {
  return s.displayWidth == c.displayWidth && s.displayHeight == c.displayHeight && s.desktopWidth == c.desktopWidth &&
         s.desktopHeight == c.desktopHeight && s.bitsPerPixel == c.bitsPerPixel &&
         s.offscreenUsage == c.offscreenUsage && s.fontSize == c.fontDpi;
}

// Unlike Matches, this also compares the name and lockDisplay, so a renamed scheme counts as gone.
bool SameFields(const Scheme& a, const Scheme& b) {
  return a.name == b.name && a.displayWidth == b.displayWidth && a.displayHeight == b.displayHeight &&
         a.desktopWidth == b.desktopWidth && a.desktopHeight == b.desktopHeight && a.lockDisplay == b.lockDisplay &&
         a.fontSize == b.fontSize && a.bitsPerPixel == b.bitsPerPixel && a.offscreenUsage == b.offscreenUsage;
}

}  // namespace

int FindSchemeInForce(const std::vector<Scheme>& schemes, const driver::DisplayState& state) {
  for (size_t i = 0; i < schemes.size(); ++i)
    if (Matches(schemes[i], state)) return static_cast<int>(i);
  return -1;
}

int FindSameScheme(const std::vector<Scheme>& schemes, const Scheme& wanted) {
  for (size_t i = 0; i < schemes.size(); ++i)
    if (SameFields(schemes[i], wanted)) return static_cast<int>(i);
  return -1;
}

// Example: a desktop of 1024,768 showing 800,600, with a target of 640,480 on the same desktop,
// depth, fonts and usage, gives DisplayOnly with no restart question. A depth change from 8 to 16
// without on-the-fly support gives Full, with restartQuestion true and depthOnTheFly false.
SwitchPlan PlanSwitch(const driver::DisplayState& c, const Scheme& s, bool onTheFlyDepth) {
  SwitchPlan plan{};
  const bool sameDesktop = s.desktopWidth == c.desktopWidth && s.desktopHeight == c.desktopHeight;
  const bool sameDisplay = s.displayWidth == c.displayWidth && s.displayHeight == c.displayHeight;
  const bool sameFonts = s.fontSize == c.fontDpi;
  const bool sameUsage = s.offscreenUsage == c.offscreenUsage;
  plan.depthChanges = s.bitsPerPixel != c.bitsPerPixel;
  if (sameDesktop && sameDisplay && sameFonts && sameUsage && !plan.depthChanges) {
    plan.kind = SwitchKind::None;
    return plan;
  }
  // A font change always asks for a restart. A depth change asks only when the driver cannot
  // change the depth on the fly.
  plan.restartQuestion = !sameFonts || (plan.depthChanges && !onTheFlyDepth);
  plan.depthOnTheFly = plan.depthChanges && onTheFlyDepth;
  plan.kind = (sameDesktop && sameFonts && sameUsage && !plan.depthChanges) ? SwitchKind::DisplayOnly
                                                                             : SwitchKind::Full;
  return plan;
}

namespace {

const FontSet kSmallFonts = {
    "vgasys.fon",
    "vgafix.fon",
    "vgaoem.fon",
    {{"Courier 10,12,15 (VGA res)", "coure.fon"},
     {"MS Sans Serif 8,10,12,14,18,24 (VGA res)", "sserife.fon"},
     {"MS Serif 8,10,12,14,18,24 (VGA res)", "serife.fon"},
     {"Small Fonts (VGA res)", "smalle.fon"},
     {"Symbol 8,10,12,14,18,24 (VGA res)", "symbole.fon"}}};

const FontSet kLargeFonts = {
    "8514sys.fon",
    "8514fix.fon",
    "8514oem.fon",
    {{"Courier 10,12,15 (8514/a res)", "courf.fon"},
     {"MS Sans Serif 8,10,12,14,18,24 (8514/a res)", "sseriff.fon"},
     {"MS Serif 8,10,12,14,18,24 (8514/a res)", "seriff.fon"},
     {"Small Fonts (8514/a res)", "smallf.fon"},
     {"Symbol 8,10,12,14,18,24 (8514/a res)", "symbolf.fon"}}};

}  // namespace

// A size of 108 gives small fonts and 120 gives large ones. OtherFontSet always returns the
// opposite set, so ApplyFontSize can remove that set's entries.
const FontSet& FontSetFor(LONG fontSize) { return fontSize > kLargeFontsAbove ? kLargeFonts : kSmallFonts; }
const FontSet& OtherFontSet(LONG fontSize) { return fontSize > kLargeFontsAbove ? kSmallFonts : kLargeFonts; }

void FormatTip(const char* schemeName, char (&tip)[kTipLength]) {
  // snprintf truncates to the 63 characters the tip buffer holds and always terminates it.
  std::snprintf(tip, sizeof tip, "OVX TrayShift - %s", schemeName ? schemeName : "");
}

namespace {

// Reads exactly three characters. The only caller guarantees they exist.
bool IsMon(const char* text) {
  return std::toupper(static_cast<unsigned char>(text[0])) == 'M' &&
         std::toupper(static_cast<unsigned char>(text[1])) == 'O' &&
         std::toupper(static_cast<unsigned char>(text[2])) == 'N';
}

}  // namespace

bool DeriveNavigatorPath(const char* monitorFolder, const char* tail, char* path, int size) {
  if (!monitorFolder || size <= 0) return false;
  const size_t length = std::strlen(monitorFolder);
  // `i + 4 <= length` keeps the backslash and the three letters after it inside the string.
  // Example: "C:\OVX\MONITORS" matches at i = 6. With tail "\NAV.EXE" the result is
  // "C:\OVX\NAV.EXE", which needs 6 + 8 + 1 = 15 bytes.
  for (size_t i = 0; i + 4 <= length; ++i) {
    if (monitorFolder[i] != '\\' || !IsMon(monitorFolder + i + 1)) continue;
    const size_t tailLength = std::strlen(tail);
    if (i + tailLength + 1 > static_cast<size_t>(size)) return false;
    // Copies the text before the backslash, then the tail with its own NUL, so the result is
    // terminated.
    std::memcpy(path, monitorFolder, i);
    std::memcpy(path + i, tail, tailLength + 1);
    return true;
  }
  return false;
}

bool QuoteCommand(const char* path, char* command, int size) {
  const size_t length = std::strlen(path);
  const bool quote = std::strchr(path, ' ') != nullptr;
  // The size counts the path, two quotes when a blank is present, and the NUL. "C:\Program
  // Files\nav.exe" has 24 characters and needs 27 bytes.
  if (length + (quote ? 2 : 0) + 1 > static_cast<size_t>(size)) return false;
  std::snprintf(command, static_cast<size_t>(size), quote ? "\"%s\"" : "%s", path);
  return true;
}

bool ReadText(HKEY key, const char* name, char* text, int size) {
  text[0] = '\0';
  // `bytes` goes in as the buffer size and comes back as the stored size. A value larger than the
  // buffer makes the query fail.
  DWORD type = 0, bytes = static_cast<DWORD>(size);
  if (RegQueryValueExA(key, name, NULL, &type, reinterpret_cast<BYTE*>(text), &bytes) != ERROR_SUCCESS) return false;
  // A value of another type is blanked as well, so the caller never sees its raw bytes.
  if (type != REG_SZ) {
    text[0] = '\0';
    return false;
  }
  // A text stored without its NUL fills the buffer exactly: the last character gives way.
  const DWORD end = bytes < static_cast<DWORD>(size) ? bytes : static_cast<DWORD>(size) - 1;
  // A value stored with its NUL has `bytes` counting that NUL, so text[bytes] lies after it and
  // still inside the buffer.
  text[end] = '\0';
  return true;
}

// As the system's settings are kept: with their length, without the terminating NUL.
bool WriteText(HKEY key, const char* name, const char* text) {
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                        static_cast<DWORD>(std::strlen(text))) == ERROR_SUCCESS;
}

namespace {

bool ReadScheme(HKEY schemes, const char* name, Scheme& scheme) {
  HKEY key;
  if (RegOpenKeyExA(schemes, name, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  // The six names are in the same order as the SchemeTexts members built from them below.
  // Reordering one list without the other would swap the values.
  char texts[6][kValueBytes];
  static const char* const kNames[6] = {"Display Resolution", "Desktop Resolution", "Lock Display",
                                        "Font Size",          "Bits per Pixel",     "Offscreen Usage"};
  const char* present[6];
  for (int i = 0; i < 6; ++i) present[i] = ReadText(key, kNames[i], texts[i], kValueBytes) ? texts[i] : nullptr;
  // The key is closed before parsing, because the texts are already copied into `texts`.
  RegCloseKey(key);
  const SchemeTexts t{present[0], present[1], present[2], present[3], present[4], present[5]};
  return SchemeFromTexts(name, t, scheme);
}

bool DriverCanSet(const Scheme& s) {
  const driver::ModeQuery query{s.displayWidth, s.displayHeight, s.desktopWidth,
                                s.desktopHeight, s.bitsPerPixel,  s.offscreenUsage, 1, 0};
  return driver::CanSetMode(query);
}

}  // namespace

// A missing "Schemes" key gives an empty list.
std::vector<Scheme> LoadSchemes() {
  std::vector<Scheme> list;
  HKEY schemes;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSchemesKey, 0, KEY_READ, &schemes) != ERROR_SUCCESS) return list;
  for (DWORD index = 0;; ++index) {
    char name[kNameLength + 1];
    // RegEnumKeyExA overwrites `length` with the name's length, so it is reset to the buffer size
    // on each pass.
    DWORD length = sizeof name;
    // The first index that fails, whatever the error, ends the enumeration.
    if (RegEnumKeyExA(schemes, index, name, &length, NULL, NULL, NULL, NULL) != ERROR_SUCCESS) break;
    Scheme scheme;
    // A scheme is kept only when it parses and the driver accepts its mode.
    if (ReadScheme(schemes, name, scheme) && DriverCanSet(scheme)) list.push_back(scheme);
  }
  RegCloseKey(schemes);
  return list;
}

}  // namespace tshift
