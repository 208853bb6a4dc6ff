/*
 * Reads the driver's settings from the text of an INI-style file and writes them back. Only the
 * lines after the first "[ORVANE]" header, up to the next header, are used. LoadCadSettings starts
 * from DefaultCadSettings and then applies the file's text through ApplyCadSettingsText. For each
 * line it strips leading blanks, upper-cases it, matches a key by prefix and checks the value's
 * range. SaveCadSettings reads the whole previous file and uses MergeCadSettingsFile to swap in
 * the lines FormatCadSettingsSection writes. It writes the result to a side file and only then
 * renames it into place, so a failed save leaves the previous file. Both paths work on the shared
 * g_cadSettings.
 */
#include "settings.h"

#include <windows.h>

#include <cstring>

// Holds the non-smooth defaults until LoadCadSettings replaces them with defaults for the real
// adapter and then the file's values.
CadSettings g_cadSettings = DefaultCadSettings(FALSE);
BOOL g_cadSmoothPossible = FALSE;

namespace {

// Caps both the bytes LoadCadSettings reads and the length ApplyCadSettingsText accepts; text past
// it is ignored.
constexpr DWORD kLargestSettingsText = 65535;
// A longer value skips the whole line; it is not cut to this length.
constexpr size_t kLongestValue = 79;
// Relative names, so they sit beside the settings file in the current folder: the complete new
// file, and the previous file while the swap runs.
const char kNewFile[] = "mview.new";
const char kOldFile[] = "mview.old";

// Indexes kKeys; KEY_COUNT doubles as "no key matched".
enum SettingKey {
  KEY_XPOS,
  KEY_YPOS,
  KEY_WIDTH,
  KEY_HEIGHT,
  KEY_ENABLED,
  KEY_MINIMIZED,
  KEY_ONTOP,
  KEY_AUTOUPDATE,
  KEY_AUTOCLEANUP,
  KEY_DISPLAYLISTSIZE,
  KEY_ANIMATION,
  KEY_SPYGLASSZOOM,
  KEY_COUNT
};

// In the order they are tried: no key is the start of a later one.
const char* const kKeys[KEY_COUNT] = {"XPOS",      "YPOS",        "WIDTH",      "HEIGHT",      "ENABLED",
                                      "MINIMIZED", "ONTOP",       "AUTOUPDATE", "AUTOCLEANUP", "DISPLAYLISTSIZE",
                                      "ANIMATION", "SPYGLASSZOOM"};

// Only space and tab count as blanks; CR and LF never reach here because LineAt splits on them.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// ASCII-only upper-casing, so other bytes pass through unchanged whatever the locale.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCase(std::string text) {
  for (char& c : text) c = Upper(c);
  return text;
}

// The lines of a text with their ends: a line ends at CR LF, CR or LF (kept with it), or at the end.
struct Line {
  size_t start;
  size_t length;  // without its end
  size_t next;    // where the following line starts
};

// Example: in "a\r\nb", a line from 0 gives {0, 1, 3}, because CR LF counts as one end, and a line
// from 3 gives {3, 1, 5}. "\n\r" makes two lines.
Line LineAt(const std::string& text, size_t start) {
  size_t end = text.find_first_of("\r\n", start);
  if (end == std::string::npos) return {start, text.size() - start, text.size()};
  size_t next = end + 1;
  if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
  return {start, end - start, next};
}

// The line's text from its first non-blank character, upper case.
std::string Content(const std::string& text, const Line& line) {
  // Only leading blanks are dropped here; ValueOf trims trailing ones.
  size_t at = line.start, end = line.start + line.length;
  while (at < end && IsBlank(text[at])) ++at;
  return UpperCase(text.substr(at, end - at));
}

// Any line whose first non-blank character is '[' ends a section, whatever follows it.
bool IsSectionHeader(const std::string& content) { return !content.empty() && content[0] == '['; }

// This is a prefix test on upper-cased text, so "[orvane]" and "[ORVANE] extra" both match.
bool IsOurSection(const std::string& content) {
  return content.compare(0, std::strlen(CAD_SETTINGS_SECTION), CAD_SETTINGS_SECTION) == 0;
}

// The key a settings line starts with, or KEY_COUNT.
int KeyOf(const std::string& content) {
  // The first key that is a prefix of the line wins. The separator is not checked, so "XPOS=12"
  // and "XPOS 12" both yield "12".
  for (int key = 0; key < KEY_COUNT; ++key)
    if (content.compare(0, std::strlen(kKeys[key]), kKeys[key]) == 0) return key;
  return KEY_COUNT;
}

// The value runs from one character after the key (the separator) to the end of the line.
std::string ValueOf(const std::string& content, int key) {
  // Example: "WIDTH=400" gives "400", but "WIDTH = 400" gives "= 400". That reads as 0 and is out
  // of range, so the width stays as it was.
  size_t at = std::strlen(kKeys[key]) + 1;
  // A key alone at the end of its line, or followed only by its separator, gives an empty value.
  if (at >= content.size()) return std::string();
  size_t end = content.size();
  while (end > at && IsBlank(content[end - 1])) --end;
  return content.substr(at, end - at);
}

// A decimal number as atol reads it: blanks, a sign, digits up to the first other character; held within
// the range of a 32-bit value.
long DecimalValue(const std::string& text) {
  size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  bool negative = false;
  // A sign with no digits after it reads as 0, as it does with atol.
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  long long value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    if (value <= 0x7FFFFFFF) value = value * 10 + (text[at] - '0');
  if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  return static_cast<long>(negative ? -value : value);
}

// Only exact "YES" or "NO" (after upper-casing) change the setting; "Y", "TRUE" or an empty value
// leave it alone.
void ApplyYesNo(const std::string& value, BOOL* setting) {
  if (value == "YES") *setting = TRUE;
  if (value == "NO") *setting = FALSE;
}

// The window is held as origin plus size while the section is applied, so XPOS and WIDTH may come
// in any order. It is turned back into a RECT at the end.
struct Placement {
  long xpos, ypos, width, height;
};

void ApplyValue(int key, const std::string& value, int screenWidth, int screenHeight, BOOL smoothPossible,
                Placement* placement, CadSettings* settings) {
  // Computed for every key, but only the four placement keys use the number.
  long number = DecimalValue(value);
  switch (key) {
    case KEY_XPOS:
      // Positions must lie strictly inside the screen. With a 1024-pixel-wide screen, 0 and 1024
      // are both refused and the old x is kept.
      if (number > 0 && number < screenWidth) placement->xpos = number;
      break;
    case KEY_YPOS:
      if (number > 0 && number < screenHeight) placement->ypos = number;
      break;
    case KEY_WIDTH:
      // Width must be 320 to the screen width and height 240 to the screen height, both inclusive;
      // the lower bounds match DefaultCadSettings' 320 by 240.
      if (number > 319 && number <= screenWidth) placement->width = number;
      break;
    case KEY_HEIGHT:
      if (number > 239 && number <= screenHeight) placement->height = number;
      break;
    case KEY_ENABLED:
      ApplyYesNo(value, &settings->enabled);
      break;
    case KEY_MINIMIZED:
      ApplyYesNo(value, &settings->minimized);
      break;
    case KEY_ONTOP:
      ApplyYesNo(value, &settings->onTop);
      break;
    case KEY_AUTOUPDATE:
      ApplyYesNo(value, &settings->autoUpdate);
      break;
    case KEY_AUTOCLEANUP:
      ApplyYesNo(value, &settings->autoCleanUp);
      break;
    case KEY_DISPLAYLISTSIZE:
      break;  // read, not applied: the coordinate width stays 32 (the Options dialog offers no choice)
    case KEY_ANIMATION:
      // SMOOTH is accepted only when the adapter can do it; otherwise the value already in place
      // stays.
      if (value == "SMOOTH" && smoothPossible) settings->animation = CAD_ANIMATION_SMOOTH;
      if (value == "STANDARD") settings->animation = CAD_ANIMATION_STANDARD;
      break;
    case KEY_SPYGLASSZOOM:
      if (value == "WINDOW") settings->spyGlassZoom = CAD_ZOOM_WINDOW;
      if (value == "CURRENT") settings->spyGlassZoom = CAD_ZOOM_CURRENT;
      break;
  }
}

// Where the first "[ORVANE]" header line starts, or npos.
size_t FindOurSection(const std::string& text) {
  // Returns the start of the header line itself, including any leading blanks, which lets
  // MergeCadSettingsFile cut the text exactly there.
  for (size_t at = 0; at < text.size();) {
    Line line = LineAt(text, at);
    if (IsOurSection(Content(text, line))) return at;
    at = line.next;
  }
  return std::string::npos;
}

// The whole file, or false when it exists but cannot be read (a missing file is an empty text).
bool ReadWholeFile(const char* name, std::string* text) {
  text->clear();
  HFILE file = _lopen(name, OF_READ | OF_SHARE_DENY_NONE);
  // A missing file gives an empty text and true, so a save simply creates it. A file that exists
  // but cannot be opened gives false, so SaveCadSettings leaves it untouched.
  if (file == HFILE_ERROR) return GetFileAttributesA(name) == INVALID_FILE_ATTRIBUTES;
  // The size comes from seeking to the end and then back to the start; either seek failing makes
  // the read fail.
  LONG size = _llseek(file, 0, FILE_END);
  bool ok = size >= 0 && _llseek(file, 0, FILE_BEGIN) == 0;
  if (ok) {
    text->resize(static_cast<size_t>(size));
    // A short read counts as a failure.
    ok = size == 0 || _lread(file, text->data(), static_cast<UINT>(size)) == static_cast<UINT>(size);
  }
  _lclose(file);
  return ok;
}

bool WriteWholeFile(const char* name, const std::string& text) {
  OFSTRUCT of = {};
  of.cBytes = sizeof of;
  // OF_CREATE makes the file new or empties an existing one.
  HFILE file = OpenFile(name, &of, OF_CREATE | OF_WRITE);
  if (file == HFILE_ERROR) return false;
  bool ok = text.empty() || _lwrite(file, text.data(), static_cast<UINT>(text.size())) == text.size();
  // A failed close also counts as failure. The partial file is then deleted, so no incomplete new
  // file is left for ReplaceSettingsFile.
  if (_lclose(file) == HFILE_ERROR) ok = false;
  if (!ok) DeleteFileA(name);
  return ok;
}

bool Exists(const char* name) { return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES; }

// Puts the complete new file in the settings file's place; the old one is renamed aside first and comes
// back when the new one cannot take its place.
bool ReplaceSettingsFile() {
  // A leftover old file from an earlier save is removed, so renaming the current file to that name
  // can succeed.
  DeleteFileA(kOldFile);
  bool hadOld = Exists(CAD_SETTINGS_FILE);
  // If the current file cannot be moved aside, nothing has changed yet and the save fails.
  if (hadOld && !MoveFileA(CAD_SETTINGS_FILE, kOldFile)) return false;
  if (!MoveFileA(kNewFile, CAD_SETTINGS_FILE)) {
    // The old file is moved back so the settings file still exists after a failed rename.
    if (hadOld) MoveFileA(kOldFile, CAD_SETTINGS_FILE);
    return false;
  }
  if (hadOld) DeleteFileA(kOldFile);
  return true;
}

}  // namespace

CadSettings DefaultCadSettings(BOOL smoothPossible) {
  CadSettings settings = {};
  // A 320 by 240 window at the screen's origin: the smallest size ApplyValue accepts.
  settings.spyGlass = RECT{0, 0, 320, 240};
  settings.enabled = TRUE;
  settings.minimized = FALSE;
  settings.onTop = TRUE;
  settings.autoUpdate = TRUE;
  settings.autoCleanUp = TRUE;
  settings.displayListSize = 32;
  settings.animation = smoothPossible ? CAD_ANIMATION_SMOOTH : CAD_ANIMATION_STANDARD;
  settings.spyGlassZoom = CAD_ZOOM_CURRENT;
  return settings;
}

void ApplyCadSettingsText(const char* text, DWORD length, int screenWidth, int screenHeight, BOOL smoothPossible,
                          CadSettings* settings) {
  if (!text || !settings) return;
  // The copy is capped at kLargestSettingsText, and an embedded NUL cuts it short as well.
  std::string content(text, length > kLargestSettingsText ? kLargestSettingsText : length);
  content.resize(std::strlen(content.c_str()));  // the text ends at its first NUL
  size_t section = FindOurSection(content);
  if (section == std::string::npos) return;
  // Starts from the current rectangle, so any placement key missing from the file keeps its
  // current value.
  Placement placement = {settings->spyGlass.left, settings->spyGlass.top,
                         settings->spyGlass.right - settings->spyGlass.left,
                         settings->spyGlass.bottom - settings->spyGlass.top};
  // Scanning begins on the line after the header; any later "[ORVANE]" section is never reached
  // because the first header stops the loop.
  for (size_t at = LineAt(content, section).next; at < content.size();) {
    Line line = LineAt(content, at);
    at = line.next;
    std::string lineText = Content(content, line);
    if (IsSectionHeader(lineText)) break;
    int key = KeyOf(lineText);
    // Lines matching no key, such as blank lines or comments, are skipped.
    if (key == KEY_COUNT) continue;
    std::string value = ValueOf(lineText, key);
    if (value.size() > kLongestValue) continue;
    ApplyValue(key, value, screenWidth, screenHeight, smoothPossible, &placement, settings);
  }
  // Example: XPOS 100 and WIDTH 400 give left 100 and right 500.
  settings->spyGlass =
      RECT{placement.xpos, placement.ypos, placement.xpos + placement.width, placement.ypos + placement.height};
}

std::string FormatCadSettingsSection(const CadSettings& s) {
  char numbers[96];
  // At most eleven characters per number keeps the four lines well under 96 characters.
  wsprintfA(numbers, "xpos=%d\r\nypos=%d\r\nwidth=%d\r\nheight=%d\r\n", s.spyGlass.left, s.spyGlass.top,
            s.spyGlass.right - s.spyGlass.left, s.spyGlass.bottom - s.spyGlass.top);
  // The leading CR LF separates the section when it is appended. MergeCadSettingsFile drops it
  // (substr(2)) when replacing an existing section in place.
  std::string text = "\r\n" CAD_SETTINGS_SECTION "\r\n";
  text += numbers;
  text += s.enabled ? "Enabled=Yes\r\n" : "Enabled=No\r\n";
  text += s.minimized ? "Minimized=Yes\r\n" : "Minimized=No\r\n";
  text += s.onTop ? "Ontop=Yes\r\n" : "Ontop=No\r\n";
  text += s.autoUpdate ? "AutoUpdate=Yes\r\n" : "AutoUpdate=No\r\n";
  text += s.autoCleanUp ? "AutoCleanUp=Yes\r\n" : "AutoCleanUp=No\r\n";
  // Any value other than exactly 16 is written as 32.
  text += s.displayListSize == 16 ? "DisplayListSize=16\r\n" : "DisplayListSize=32\r\n";
  text += s.animation == CAD_ANIMATION_SMOOTH ? "Animation=Smooth\r\n" : "Animation=Standard\r\n";
  text += s.spyGlassZoom == CAD_ZOOM_WINDOW ? "SpyGlassZoom=Window\r\n" : "SpyGlassZoom=Current\r\n";
  return text;
}

std::string MergeCadSettingsFile(const std::string& previous, const CadSettings& settings) {
  std::string section = FormatCadSettingsSection(settings);
  size_t header = FindOurSection(previous);
  if (header == std::string::npos) {
    // An empty or missing file becomes just the section, starting with its CR LF.
    if (previous.empty()) return section;
    std::string text = previous;
    // An unterminated last line gets CR LF first, so the section's separating CR LF makes a blank
    // line and not a joined one.
    if (text.back() != '\n' && text.back() != '\r') text += "\r\n";
    return text + section;
  }
  // The section's header and settings lines give way to the new ones; its other lines follow them.
  std::string text = previous.substr(0, header) + section.substr(2);
  size_t at = LineAt(previous, header).next;
  while (at < previous.size()) {
    Line line = LineAt(previous, at);
    std::string lineText = Content(previous, line);
    if (IsSectionHeader(lineText)) break;
    // Lines with a known key are dropped, duplicates included, because the new section supplies
    // them. Other lines (blank, comments, unknown keys) follow the new settings in their old
    // order.
    if (KeyOf(lineText) == KEY_COUNT) {
      text += previous.substr(line.start, line.next - line.start);
      // An unterminated final line of the file gets CR LF, so the merged file always ends with a
      // line end.
      if (line.next == previous.size() && line.next == line.start + line.length) text += "\r\n";
    }
    at = line.next;
  }
  // From the next section header onward, or nothing if the section ran to the end of the text.
  return text + previous.substr(at);
}

void LoadCadSettings(BOOL smoothPossible) {
  // Recorded before anything else, so it holds even when the file is missing.
  g_cadSmoothPossible = smoothPossible;
  g_cadSettings = DefaultCadSettings(smoothPossible);
  HFILE file = _lopen(CAD_SETTINGS_FILE, OF_READ | OF_SHARE_DENY_NONE);
  if (file == HFILE_ERROR) return;
  std::string text(kLargestSettingsText, '\0');
  // A single read of at most kLargestSettingsText bytes; anything in the file past that is not
  // seen.
  UINT read = _lread(file, text.data(), kLargestSettingsText);
  _lclose(file);
  // _lread reports failure as HFILE_ERROR, compared here as a UINT.
  if (read == static_cast<UINT>(HFILE_ERROR)) return;
  // Primary screen size bounds the accepted position and size values.
  ApplyCadSettingsText(text.data(), read, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), smoothPossible,
                       &g_cadSettings);
}

BOOL SaveCadSettings() {
  std::string previous;
  // An unreadable existing file stops the save before anything is written.
  if (!ReadWholeFile(CAD_SETTINGS_FILE, &previous)) {
    OutputDebugStringA("DSORV32A: mview.ini cannot be read, so it is left as it is\n\r");
    return FALSE;
  }
  // A new file left by an earlier failed save is removed before writing.
  DeleteFileA(kNewFile);
  // ReplaceSettingsFile runs only after the merged text has been written completely.
  if (!WriteWholeFile(kNewFile, MergeCadSettingsFile(previous, g_cadSettings)) || !ReplaceSettingsFile()) {
    OutputDebugStringA("DSORV32A: mview.ini could not be written; the previous file is kept\n\r");
    return FALSE;
  }
  return TRUE;
}
