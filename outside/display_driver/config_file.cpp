// Adapter files and named presets: which adapter a station has.
#include <host/station.h>

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "adapter_model.h"

namespace host::adapter {
namespace {

// Strips spaces, tabs and carriage returns from both ends; a line of only those becomes empty,
// which ReadConfigFile then skips like a blank line.
std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// A whole unsigned number, decimal or 0x hexadecimal, at most `limit`.
bool ParseNumber(const std::string& text, unsigned long limit, unsigned long& value) {
  // strtoul would accept a leading sign and wrap "-1" to the largest value, so signs are refused
  // before parsing.
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  errno = 0;
  char* end = nullptr;
  // Base 0 reads "0x10" as 16 and also reads a leading 0 as octal, so "010" gives 8; `end` must
  // reach the terminator, so "12abc" fails.
  unsigned long parsed = std::strtoul(text.c_str(), &end, 0);
  if (errno != 0 || *end != '\0' || parsed > limit) return false;
  value = parsed;
  return true;
}

bool ParseInt(const std::string& text, int& value) {
  unsigned long parsed;
  // The limit keeps the cast below non-negative: "2147483648" fails instead of wrapping to a
  // negative int.
  if (!ParseNumber(text, 0x7FFFFFFF, parsed)) return false;
  value = static_cast<int>(parsed);
  return true;
}

// Splits at the first separator and trims both halves, so "800 x 600" gives 800 and 600; with no
// separator, or a half that fails ParseInt, the pair fails, though `a` may already have been
// written.
bool ParsePair(const std::string& text, char separator, int& a, int& b) {
  size_t at = text.find(separator);
  return at != std::string::npos && ParseInt(Trim(text.substr(0, at)), a) && ParseInt(Trim(text.substr(at + 1)), b);
}

// Only the exact texts "0" and "1" count; "true" or "01" fail.
bool ParseFlag(const std::string& text, bool& value) {
  if (text != "0" && text != "1") return false;
  value = text == "1";
  return true;
}

// "MIN-MAX", both whole numbers, MIN not above MAX.
bool ParseRange(const std::string& text, DWORD& low, DWORD& high) {
  int a = 0, b = 0;
  // ParseInt refuses signs, so the '-' is always the separator: "31000-32000" gives 31000 and
  // 32000, while "71-59" fails.
  if (!ParsePair(text, '-', a, b) || a > b) return false;
  low = static_cast<DWORD>(a);
  high = static_cast<DWORD>(b);
  return true;
}

bool SetMonitorKey(MonitorLimits& m, const std::string& key, const std::string& value) {
  if (key == "monitor_line_rate_hz") return ParseRange(value, m.minLineRateHz, m.maxLineRateHz);
  if (key == "monitor_refresh_hz") return ParseRange(value, m.minRefreshHz, m.maxRefreshHz);
  if (key == "monitor_sync") {
    if (value != "any" && value != "negative") return false;
    m.negativeSyncOnly = value == "negative";
    return true;
  }
  // False here covers both an unknown key and a known key with a bad value; SetModeKey then tries
  // the key against its own names.
  return false;
}

bool SetModeKey(Config& c, const std::string& key, const std::string& value) {
  unsigned long number = 0;
  if (SetMonitorKey(c.monitor, key, value)) return true;
  if (key == "display") return ParsePair(value, 'x', c.displayWidth, c.displayHeight);
  if (key == "desktop") return ParsePair(value, 'x', c.desktopWidth, c.desktopHeight);
  if (key == "origin") return ParsePair(value, ',', c.originX, c.originY);
  if (key == "bits_per_pixel") return ParseInt(value, c.bitsPerPixel);
  if (key == "offscreen_usage") return ParseInt(value, c.offscreenUsage);
  if (key == "zoom") return ParseInt(value, c.zoom);
  if (key == "font_dpi") return ParseInt(value, c.fontDpi);
  // The comma expression stores the number only after the parse succeeds, then yields true; a
  // failed parse leaves the field as it was.
  if (key == "video_memory") return ParseNumber(value, 0xFFFFFFFF, number) && (c.videoMemory = number, true);
  if (key == "version") return ParseNumber(value, 0xFFFFFFFF, number) && (c.version = number, true);
  // The limit of 2 admits the same three sources, 0 to 2, that the timing-source escape accepts.
  if (key == "timing_source") return ParseNumber(value, 2, number) && (c.timingSource = number, true);
  if (key == "on_the_fly_depth") return ParseFlag(value, c.onTheFlyDepth);
  if (key == "monitor_ddc") return ParseFlag(value, c.monitorAnswersDdc);
  if (key == "mode_suits_pnp_monitor") return ParseFlag(value, c.modeSuitsPnpMonitor);
  if (key == "monitor_device_key") return c.monitorDeviceKey = value, true;
  return false;
}

bool SetBoardKey(Board& b, const std::string& key, const std::string& value) {
  unsigned long number = 0;
  if (key == "flags") return ParseNumber(value, 0xFFFFFFFF, number) && (b.flags = number, true);
  // Identifiers are limited to 16 bits and the clock to 0xFFFF MHz; a larger value fails the line.
  if (key == "device_id") return ParseNumber(value, 0xFFFF, number) && (b.deviceId = number, true);
  if (key == "board_id") return ParseNumber(value, 0xFFFF, number) && (b.boardId = number, true);
  if (key == "max_pixel_clock_mhz") return ParseNumber(value, 0xFFFF, number) && (b.maxPixelClockMHz = number, true);
  if (key == "name") return b.name = value, true;
  return false;
}

// Board and version numbers are written as "0x..." so ParseNumber reads them back through base 0.
std::string Hex(unsigned long value) {
  std::ostringstream text;
  text << "0x" << std::hex << std::uppercase << value;
  return text.str();
}

}  // namespace

// Must name the same presets Preset accepts; UseConfig prints this list when a name is neither a
// preset nor a file.
std::vector<std::string> PresetNames() {
  return {"default", "panning", "zoomed", "two-boards", "pnp-monitor", "exact-version", "old-driver", "fixed-monitor", "wide-monitor"};
}

// Each preset starts from a default Config and changes a few fields; an unknown name yields
// nullopt, which UseConfig then treats as a file path.
std::optional<Config> Preset(const std::string& name) {
  Config c;
  if (name == "default") return c;
  if (name == "panning") {
    c.desktopWidth = 1600;
    c.desktopHeight = 1200;
    return c;
  }
  if (name == "zoomed") {
    c.displayWidth = c.desktopWidth = 1280;
    c.displayHeight = c.desktopHeight = 1024;
    c.zoom = 2;
    return c;
  }
  if (name == "two-boards") {
    c.boards = {Board{0, 0x519, 0x0201, 135, "Orvane OVX 2000"}, Board{}};
    return c;
  }
  if (name == "pnp-monitor") {
    c.monitorDeviceKey = "Enum\\MONITOR\\ORV0417\\0001";
    c.monitorAnswersDdc = true;
    return c;
  }
  if (name == "exact-version") {
    c.version = 0x30008;
    c.onTheFlyDepth = false;
    return c;
  }
  if (name == "old-driver") {
    c.version = 0x30007;
    c.onTheFlyDepth = false;
    return c;
  }
  // A fixed-frequency monitor of the 640 x 480 kind: about 31.5 kHz, negative syncs.
  if (name == "fixed-monitor") {
    c.displayWidth = c.desktopWidth = 640;
    c.displayHeight = c.desktopHeight = 480;
    c.monitor = MonitorLimits{31000, 32000, 59, 71, true};
    return c;
  }
  if (name == "wide-monitor") {
    c.monitor = MonitorLimits{30000, 110000, 50, 160, false};
    return c;
  }
  return std::nullopt;
}

bool ReadConfigFile(const std::string& hostPath, Config& config, std::string* error) {
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + hostPath;
    return false;
  }
  // Parsing into a local Config means a file that fails at any line leaves the caller's config
  // untouched; it is assigned only at the end.
  Config c;
  bool sawBoard = false;
  std::string line;
  // `number` counts every line read, blank and comment lines too, so an error names the file's
  // real line.
  for (int number = 1; std::getline(in, line); ++number) {
    auto fail = [&](const std::string& why) {
      if (error) *error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    if (line == "[board]") {
      // The first "[board]" drops the default boards so the file's boards replace them instead of
      // adding to them; each later section appends one.
      if (!sawBoard) c.boards.clear();
      sawBoard = true;
      c.boards.emplace_back();
      continue;
    }
    size_t equals = line.find('=');
    if (equals == std::string::npos) return fail("expected \"key = value\" or \"[board]\"");
    std::string key = Trim(line.substr(0, equals)), value = Trim(line.substr(equals + 1));
    // Once a board section has begun, every later key goes to the last board, so mode keys must
    // come before the first "[board]".
    bool ok = sawBoard ? SetBoardKey(c.boards.back(), key, value) : SetModeKey(c, key, value);
    if (!ok) return fail("unknown key or bad value: " + key + " = " + value);
  }
  config = c;
  return true;
}

bool WriteConfigFile(const std::string& hostPath, const Config& c) {
  std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
  // The keys and formats match what ReadConfigFile accepts, so a written file reads back to the
  // same Config, except that text values lose any surrounding blanks through Trim.
  out << "# The station's OVX adapter\n"
      << "display = " << c.displayWidth << "x" << c.displayHeight << "\n"
      << "desktop = " << c.desktopWidth << "x" << c.desktopHeight << "\n"
      << "bits_per_pixel = " << c.bitsPerPixel << "\n"
      << "offscreen_usage = " << c.offscreenUsage << "\n"
      << "zoom = " << c.zoom << "\n"
      << "font_dpi = " << c.fontDpi << "\n"
      << "origin = " << c.originX << "," << c.originY << "\n"
      << "video_memory = " << c.videoMemory << "\n"
      << "on_the_fly_depth = " << (c.onTheFlyDepth ? 1 : 0) << "\n"
      << "version = " << Hex(c.version) << "\n"
      << "timing_source = " << c.timingSource << "\n"
      << "monitor_device_key = " << c.monitorDeviceKey << "\n"
      << "monitor_ddc = " << (c.monitorAnswersDdc ? 1 : 0) << "\n"
      << "mode_suits_pnp_monitor = " << (c.modeSuitsPnpMonitor ? 1 : 0) << "\n"
      << "monitor_line_rate_hz = " << c.monitor.minLineRateHz << "-" << c.monitor.maxLineRateHz << "\n"
      << "monitor_refresh_hz = " << c.monitor.minRefreshHz << "-" << c.monitor.maxRefreshHz << "\n"
      << "monitor_sync = " << (c.monitor.negativeSyncOnly ? "negative" : "any") << "\n";
  // A Config with no boards writes no "[board]" section, and reading that file back leaves the
  // boards a default Config has.
  for (const Board& b : c.boards)
    out << "\n[board]\n"
        << "flags = " << Hex(b.flags) << "\n"
        << "device_id = " << Hex(b.deviceId) << "\n"
        << "board_id = " << Hex(b.boardId) << "\n"
        << "max_pixel_clock_mhz = " << b.maxPixelClockMHz << "\n"
        << "name = " << b.name << "\n";
  // Flushing before checking lets the stream's state report a failed write as well as a failed
  // open.
  out.flush();
  return static_cast<bool>(out);
}

std::string StationConfigPath() {
  return (std::filesystem::path(CurrentStationConfig().root) / "adapter.ini").string();
}

namespace {

// Opens the key, creating it and any missing parents, writes one REG_SZ value, and closes the key
// whether or not the write worked.
bool SetRegistryText(HKEY root, const char* path, const char* name, const char* text) {
  HKEY key;
  DWORD disposition;
  if (RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) != ERROR_SUCCESS)
    return false;
  bool written = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                static_cast<DWORD>(std::strlen(text))) == ERROR_SUCCESS;
  RegCloseKey(key);
  return written;
}

// What Windows 95 records for a plug-and-play monitor it detected through DDC: the device key the driver names
// and the monitor class key its "Driver" value points to.
bool WritePlugAndPlayMonitorKeys(const std::string& deviceKey) {
  const char* device = deviceKey.c_str();
  const char kClassKey[] = "System\\CurrentControlSet\\Services\\Class\\MONITOR\\0001";
  // The writes run in order and stop at the first failure; values already written stay in the
  // registry.
  return SetRegistryText(HKEY_LOCAL_MACHINE, device, "Class", "Monitor") &&
         SetRegistryText(HKEY_LOCAL_MACHINE, device, "DeviceDesc", "Orvane OVX 1788 Plug and Play Monitor") &&
         SetRegistryText(HKEY_LOCAL_MACHINE, device, "HardwareID", "Monitor\\ORV0417,*PNP09FF") &&
         SetRegistryText(HKEY_LOCAL_MACHINE, device, "Mfg", "Orvane") &&
         SetRegistryText(HKEY_LOCAL_MACHINE, device, "Driver", "MONITOR\\0001") &&
         SetRegistryText(HKEY_LOCAL_MACHINE, kClassKey, "DriverDesc", "Orvane OVX 1788 Plug and Play Monitor") &&
         SetRegistryText(HKEY_LOCAL_MACHINE, kClassKey, "MaxResolution", "1600,1200") &&
         SetRegistryText(HKEY_LOCAL_MACHINE, kClassKey, "ProviderName", "Orvane") &&
         SetRegistryText(HKEY_LOCAL_MACHINE, kClassKey, "DPMS", "1");
}

}  // namespace

bool UseConfig(const std::string& presetOrFile, std::string* error) {
  Config config;
  std::error_code missing;
  // Presets are tried first, so a file whose path equals a preset name is never read.
  if (auto preset = Preset(presetOrFile)) {
    config = *preset;
  } else if (!std::filesystem::exists(presetOrFile, missing)) {
    if (error) {
      *error = "no adapter preset or file named \"" + presetOrFile + "\" (presets:";
      for (const std::string& name : PresetNames()) *error += " " + name;
      *error += ")";
    }
    return false;
  } else if (!ReadConfigFile(presetOrFile, config, error)) {
    return false;
  }
  // Configure must accept the settings before anything is written, so a rejected configuration
  // leaves the station's file as it was.
  if (!Configure(config, error)) return false;
  if (!WriteConfigFile(StationConfigPath(), config)) {
    if (error) *error = "cannot write " + StationConfigPath();
    return false;
  }
  // The preset stands for a monitor Windows found by itself: its keys are in the registry too.
  if (presetOrFile == "pnp-monitor" && !WritePlugAndPlayMonitorKeys(config.monitorDeviceKey)) {
    if (error) *error = "cannot write the monitor's registry keys";
    return false;
  }
  return true;
}

}  // namespace host::adapter
