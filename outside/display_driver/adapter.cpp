// The virtual OVX adapter: its mode, visible origin, gamma ramp, fault
// switches and device log, and its place in the station's life.
//
// Mode rules:
// - A mode can be shown when its depth is 8, 16, 24 or 32 bits, its zoom 1, 2
//   or 4, its display size a standard resolution that the active board has a
//   built-in timing for, its desktop at least as large as the display, and
//   desktop plus off-screen buffers fit the video memory.
// - After a full mode change (ChangeDisplaySettingsA, or the on-the-fly depth
//   change 0xC4D8ACD7) the display size is HKLM "SOFTWARE\Orvane\Deskforge\Current Settings"
//   "Display Resolution" ("W,H") when that is a resolution
//   the adapter scans and it fits the new desktop; otherwise the display is as
//   large as the desktop. Zoom and off-screen usage stay; the origin is clamped.
// - Every mode change restarts the timing state from the timing source: the
//   mode file's timing for the mode when the source is the mode file and
//   OVX.INF has one (mode_file_timing.cpp), else the display size's preferred
//   built-in timing (60 Hz when listed). Choosing source 0 or 1 (0xC4D8ACE7)
//   restarts it the same way; at boot the source is the mode file when
//   "OVXINFOverride" is "1".
#include <host/station.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "adapter_model.h"

namespace host::adapter {

// The single shared model, built on first use. The functions below lock model.lock around their
// reads and writes of it.
Model& TheModel() {
  static Model model;
  return model;
}

// Listeners are copied under the lock and then called without it. The Notifications object in each
// function is declared before its lock_guard, so this destructor runs after the guard has
// released. Each listener gets each event, in the order the events were added.
Notifications::~Notifications() {
  if (events_.empty()) return;
  std::vector<Listener> listeners;
  {
    std::lock_guard guard(TheModel().lock);
    for (auto& [id, listener] : TheModel().listeners) listeners.push_back(listener);
  }
  for (Event event : events_)
    for (auto& listener : listeners) listener(event);
}

// Duplicates are dropped, so one operation that clamps the origin twice reports Panned once.
void Notifications::Add(Event event) {
  if (std::find(events_.begin(), events_.end(), event) == events_.end()) events_.push_back(event);
}

namespace {

// Rounds up: 24 bits give 3 bytes and 8 bits give 1.
int BytesPerPixel(int bitsPerPixel) { return (bitsPerPixel + 7) / 8; }

bool ValidDepth(int bpp) { return bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32; }
bool ValidZoom(int zoom) { return zoom == 1 || zoom == 2 || zoom == 4; }

// Off-screen usage reserves memory beside the desktop: "2D" a cache as large
// as the display, "Z" a 16-bit depth buffer, "3D" both a back buffer and depth.
DWORD OffscreenBytes(int usage, int displayWidth, int displayHeight, int bpp) {
  // At 1024 x 768 and 32 bits, usage 3 needs 786432 * 4 + 786432 * 2 = 4718592 bytes.
  DWORD display = static_cast<DWORD>(displayWidth) * displayHeight;
  switch (usage) {
    case 1:
      return display * BytesPerPixel(bpp);
    case 2:
      return display * 2;
    case 3:
      return display * BytesPerPixel(bpp) + display * 2;
    default:
      return 0;
  }
}

// Multiplying by 257 spreads 0..255 over 0..65535 with both bytes equal: 128 becomes 0x8080. Three
// channels of 256 entries fill 768 words.
void IdentityRamp(Model& model) {
  for (int channel = 0; channel < 3; ++channel)
    for (int i = 0; i < 256; ++i) model.ramp[channel * 256 + i] = static_cast<WORD>(i * 257);
}

bool ReadDisplayResolutionSetting(int& width, int& height) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvane\\Deskforge\\Current Settings", 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return false;
  char text[64] = {};
  DWORD size = sizeof(text) - 1;
  DWORD type = 0;
  LONG status = RegQueryValueExA(key, "Display Resolution", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return false;
  char tail = 0;
  // The %c catches trailing text, so "800,600x" converts 3 items and is refused; only an exact
  // "W,H" gives 2.
  return std::sscanf(text, "%d,%d%c", &width, &height, &tail) == 2;
}

// Checks run in order, and the first failure's message goes into *error when error is not null.
bool ConsistentConfig(const Config& c, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (c.boards.empty()) return fail("the adapter needs at least one board");
  if (!ValidDepth(c.bitsPerPixel)) return fail("bits per pixel must be 8, 16, 24 or 32");
  if (!ValidZoom(c.zoom)) return fail("zoom must be 1, 2 or 4");
  if (c.offscreenUsage < 0 || c.offscreenUsage > 3) return fail("off-screen usage must be 0 to 3");
  if (c.fontDpi <= 0) return fail("font dpi must be positive");
  if (c.timingSource > 2) return fail("timing source must be 0, 1 or 2");
  if (!ModeSettable(c, c.displayWidth, c.displayHeight, c.desktopWidth, c.desktopHeight, c.bitsPerPixel,
                    c.offscreenUsage, c.zoom))
    return fail("the mode cannot be shown by this adapter (resolution, desktop or video memory)");
  return true;
}

// What the previous Windows session stored (CDS_UPDATEREGISTRY, the on-the-fly
// depth change, font installation) takes effect when the station boots.
void ApplyRegistryModeAtBoot(Model& model) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_CONFIG, "Display\\Settings", 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  auto readNumbers = [&](const char* name, int& a, int* b) {
    char text[64] = {};
    DWORD size = sizeof(text) - 1, type = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
      return false;
    return b ? std::sscanf(text, "%d,%d", &a, b) == 2 : std::sscanf(text, "%d", &a) == 1;
  };
  Config& c = model.config;
  int width = c.desktopWidth, height = c.desktopHeight, bpp = c.bitsPerPixel, dpi = c.fontDpi;
  readNumbers("Resolution", width, &height);
  readNumbers("BitsPerPixel", bpp, nullptr);
  if (readNumbers("DPILogicalX", dpi, nullptr) && dpi > 0) c.fontDpi = dpi;
  RegCloseKey(key);
  Notifications ignored;
  if (width != c.desktopWidth || height != c.desktopHeight || bpp != c.bitsPerPixel)
    ApplyFullModeChange(model, width, height, bpp, false, ignored);
}

void BootAdapter() {
  Model& model = TheModel();
  std::lock_guard guard(model.lock);
  // The default is set first, so a file that can't be read or fails ConsistentConfig leaves the
  // default in place.
  model.config = Config{};
  std::string path = StationConfigPath();
  std::error_code error;
  if (std::filesystem::exists(path, error)) {
    Config fromFile;
    std::string why;
    if (ReadConfigFile(path, fromFile, &why) && ConsistentConfig(fromFile, &why))
      model.config = fromFile;
    else
      std::fprintf(stderr, "adapter: %s: %s; the default adapter is used\n", path.c_str(), why.c_str());
  }
  model.modeChangeDepth = 0;
  model.restartRequests = 0;
  model.faults = Faults{};
  model.refusedProbe = {};
  model.log.clear();
  model.openDCs = 0;
  model.gammaMode = GammaMode::Full;
  // Listeners added before a boot are dropped.
  model.listeners.clear();
  IdentityRamp(model);
  ClampOrigin(model.config);
  // This must come before ResetTimingState, which reads the source. ApplyRegistryModeAtBoot may
  // then reset the timing again through a mode change.
  if (ModeFileConfirmedInRegistry()) model.config.timingSource = 0;
  ResetTimingState(model);
  ApplyRegistryModeAtBoot(model);
}

// After the registry, before the window manager.
const bool kRegistered = [] {
  RegisterStationHook(StationStage::Adapter, BootAdapter, [] {});
  return true;
}();

}  // namespace

// The active board is the first with bit 0 of its flags set, or else the first board. The result
// is 0 only when there are no boards, which ConsistentConfig rejects.
DWORD ActiveBoardClockMHz(const Config& config) {
  for (const Board& board : config.boards)
    if (board.flags & 1) return board.maxPixelClockMHz;
  return config.boards.empty() ? 0 : config.boards.front().maxPixelClockMHz;
}

bool ModeSettable(const Config& hardware, int displayWidth, int displayHeight, int desktopWidth, int desktopHeight,
                  int bitsPerPixel, int offscreenUsage, int zoom) {
  if (!ValidDepth(bitsPerPixel) || !ValidZoom(zoom) || offscreenUsage < 0 || offscreenUsage > 3) return false;
  // The display size must have at least one timing at the active board's pixel clock.
  if (TimingsFor(displayWidth, displayHeight, ActiveBoardClockMHz(hardware)).empty()) return false;
  if (desktopWidth < displayWidth || desktopHeight < displayHeight || desktopWidth > 4096 || desktopHeight > 4096)
    return false;
  // Desktop 1024 x 768 at 16 bits (1572864) plus an 800 x 600 cache for usage 1 (960000) needs
  // 2532864 bytes of video memory.
  unsigned long long bytes = 1ull * desktopWidth * desktopHeight * BytesPerPixel(bitsPerPixel) +
                             OffscreenBytes(offscreenUsage, displayWidth, displayHeight, bitsPerPixel);
  return bytes <= hardware.videoMemory;
}

bool ClampOrigin(Config& c) {
  // The visible area is display / zoom. With desktop 1024 x 768, display 800 x 600 and zoom 2, the
  // origin may reach (624, 468). So (700, -5) becomes (624, 0), and the function returns true so
  // callers add Panned.
  int maxX = std::max(0, c.desktopWidth - c.displayWidth / c.zoom);
  int maxY = std::max(0, c.desktopHeight - c.displayHeight / c.zoom);
  int x = std::clamp(c.originX, 0, maxX), y = std::clamp(c.originY, 0, maxY);
  if (x == c.originX && y == c.originY) return false;
  c.originX = x;
  c.originY = y;
  return true;
}

void ResetTimingState(Model& model) {
  model.timingMonitor.clear();
  model.timingFile.clear();
  // Source 0 uses the mode file's timing when one loads. Any other case falls back to the
  // preferred built-in timing, or to zero words with origin None when there is none.
  if (model.config.timingSource == 0 && LoadModeFileTiming(model)) return;
  std::fill(std::begin(model.timing), std::end(model.timing), 0);
  model.timingOrigin = TimingOrigin::None;
  const Timing* timing =
      PreferredTiming(model.config.displayWidth, model.config.displayHeight, ActiveBoardClockMHz(model.config));
  if (!timing) return;
  TimingToWords(*timing, model.timing);
  model.timingOrigin = TimingOrigin::BuiltIn;
}

bool ApplyFullModeChange(Model& model, int desktopWidth, int desktopHeight, int bpp, bool test, Notifications& notes) {
  Config& c = model.config;
  // A setting of "800,600" on a 1024 x 768 desktop gives an 800 x 600 display. On a 640 x 480
  // desktop it is ignored and the display is 640 x 480.
  int displayWidth = desktopWidth, displayHeight = desktopHeight;
  int w = 0, h = 0;
  if (ReadDisplayResolutionSetting(w, h) && w > 0 && h > 0 && w <= desktopWidth && h <= desktopHeight &&
      IsStandardResolution(w, h)) {
    displayWidth = w;
    displayHeight = h;
  }
  if (!ModeSettable(c, displayWidth, displayHeight, desktopWidth, desktopHeight, bpp, c.offscreenUsage, c.zoom))
    return false;
  // A test run validates without touching the config.
  if (test) return true;
  // Computed before the assignments. An unchanged mode keeps its timing state and sends no events.
  bool changed = c.displayWidth != displayWidth || c.displayHeight != displayHeight || c.desktopWidth != desktopWidth ||
                 c.desktopHeight != desktopHeight || c.bitsPerPixel != bpp;
  c.displayWidth = displayWidth;
  c.displayHeight = displayHeight;
  c.desktopWidth = desktopWidth;
  c.desktopHeight = desktopHeight;
  c.bitsPerPixel = bpp;
  if (!changed) return true;
  if (ClampOrigin(c)) notes.Add(Event::Panned);
  ResetTimingState(model);
  notes.Add(Event::ModeChanged);
  return true;
}

bool ApplyDisplayResolution(Model& model, int displayWidth, int displayHeight, Notifications& notes) {
  Config& c = model.config;
  if (!ModeSettable(c, displayWidth, displayHeight, c.desktopWidth, c.desktopHeight, c.bitsPerPixel, c.offscreenUsage,
                    c.zoom))
    return false;
  // The same size succeeds without events or a timing reset.
  if (c.displayWidth == displayWidth && c.displayHeight == displayHeight) return true;
  c.displayWidth = displayWidth;
  c.displayHeight = displayHeight;
  if (ClampOrigin(c)) notes.Add(Event::Panned);
  ResetTimingState(model);
  notes.Add(Event::ModeChanged);
  return true;
}

// The origin moves to (x, y), clamped; a move is a pan.
void MoveOrigin(Config& c, int x, int y, Notifications& notes) {
  // Compared after clamping, so a move past the edge while already at that edge reports no pan.
  int oldX = c.originX, oldY = c.originY;
  c.originX = x;
  c.originY = y;
  ClampOrigin(c);
  if (c.originX != oldX || c.originY != oldY) notes.Add(Event::Panned);
}

// ---- Control API ----

bool Configure(const Config& config, std::string* error) {
  // Validated before locking, so a rejected config leaves the model untouched. An accepted one
  // always reports ModeChanged, even when it is identical.
  if (!ConsistentConfig(config, error)) return false;
  Notifications notes;
  Model& model = TheModel();
  std::lock_guard guard(model.lock);
  model.config = config;
  if (ClampOrigin(model.config)) notes.Add(Event::Panned);
  ResetTimingState(model);
  notes.Add(Event::ModeChanged);
  return true;
}

Config CurrentConfig() {
  std::lock_guard guard(TheModel().lock);
  return TheModel().config;
}

State CurrentState() {
  Model& model = TheModel();
  std::lock_guard guard(model.lock);
  const Config& c = model.config;
  // The visible size is display / zoom; the timing fields are copied in below.
  State s{c.displayWidth,
          c.displayHeight,
          c.desktopWidth,
          c.desktopHeight,
          c.bitsPerPixel,
          c.offscreenUsage,
          c.zoom,
          c.fontDpi,
          c.originX,
          c.originY,
          c.displayWidth / c.zoom,
          c.displayHeight / c.zoom,
          c.timingSource,
          {},
          model.modeChangeDepth,
          model.restartRequests};
  std::copy(std::begin(model.timing), std::end(model.timing), s.timing);
  s.timingOrigin = model.timingOrigin;
  s.timingMonitor = model.timingMonitor;
  s.timingFile = model.timingFile;
  return s;
}

// The timing is kept because the display size does not change. The origin is re-clamped because
// the visible area changes.
bool SetZoom(int zoom) {
  if (!ValidZoom(zoom)) return false;
  Notifications notes;
  Model& model = TheModel();
  std::lock_guard guard(model.lock);
  if (model.config.zoom == zoom) return true;
  model.config.zoom = zoom;
  if (ClampOrigin(model.config)) notes.Add(Event::Panned);
  notes.Add(Event::ModeChanged);
  return true;
}

void SetOrigin(int x, int y) {
  Notifications notes;
  Model& model = TheModel();
  std::lock_guard guard(model.lock);
  MoveOrigin(model.config, x, y, notes);
}

void OnCursorMoved(int x, int y) {
  Notifications notes;
  Model& model = TheModel();
  std::lock_guard guard(model.lock);
  Config& c = model.config;
  // Scrolls just far enough to bring the cursor into view. With a visible width of 400 and origin
  // 0, x = 450 gives origin 51, which puts the cursor in the last visible column.
  int visibleWidth = c.displayWidth / c.zoom, visibleHeight = c.displayHeight / c.zoom;
  int ox = c.originX, oy = c.originY;
  if (x < ox) ox = x;
  if (x >= ox + visibleWidth) ox = x - visibleWidth + 1;
  if (y < oy) oy = y;
  if (y >= oy + visibleHeight) oy = y - visibleHeight + 1;
  MoveOrigin(c, ox, oy, notes);
}

int AddListener(Listener listener) {
  std::lock_guard guard(TheModel().lock);
  // Ids come from a counter, so they increase and this file never reuses one.
  int id = TheModel().nextListener++;
  TheModel().listeners[id] = std::move(listener);
  return id;
}

void RemoveListener(int id) {
  std::lock_guard guard(TheModel().lock);
  TheModel().listeners.erase(id);
}

void SetFaults(const Faults& faults) {
  std::lock_guard guard(TheModel().lock);
  TheModel().faults = faults;
}

void RefuseProbedMode(int width, int height, int bitsPerPixel, int zoom) {
  std::lock_guard guard(TheModel().lock);
  TheModel().refusedProbe = {width, height, bitsPerPixel, zoom};
}

Faults CurrentFaults() {
  std::lock_guard guard(TheModel().lock);
  return TheModel().faults;
}

void ClearFaults() {
  SetFaults(Faults{});
  RefuseProbedMode(0, 0, 0, 0);
}

std::vector<LogEntry> DeviceLog() {
  std::lock_guard guard(TheModel().lock);
  return TheModel().log;
}

std::vector<LogEntry> EscapeLog() {
  std::vector<LogEntry> escapes;
  // Filters a copy taken under the lock, so the entries can be moved out of it.
  for (LogEntry& entry : DeviceLog())
    if (entry.kind == LogEntry::Escape) escapes.push_back(std::move(entry));
  return escapes;
}

void ClearDeviceLog() {
  std::lock_guard guard(TheModel().lock);
  TheModel().log.clear();
}

int OpenScreenDCs() {
  std::lock_guard guard(TheModel().lock);
  return TheModel().openDCs;
}

void SetGammaMode(GammaMode mode) {
  std::lock_guard guard(TheModel().lock);
  TheModel().gammaMode = mode;
}

std::vector<WORD> GammaRamp() {
  std::lock_guard guard(TheModel().lock);
  return std::vector<WORD>(std::begin(TheModel().ramp), std::end(TheModel().ramp));
}

// ---- Device side ----

void NoteGetDC(HWND window, HDC dc) {
  Model& model = TheModel();
  std::lock_guard guard(model.lock);
  // Only non-null DCs are counted, and the log records 1 or 0 as the result.
  if (dc) ++model.openDCs;
  model.log.push_back(LogEntry{LogEntry::GetDC, dc, window, 0, 0, {}, 0, 0, dc ? 1 : 0});
}

void NoteReleaseDC(HWND window, HDC dc, int result) {
  Model& model = TheModel();
  std::lock_guard guard(model.lock);
  // Only a non-zero release result lowers the count.
  if (result) --model.openDCs;
  model.log.push_back(LogEntry{LogEntry::ReleaseDC, dc, window, 0, 0, {}, 0, 0, result});
}

bool GetDCFaultActive() {
  std::lock_guard guard(TheModel().lock);
  return TheModel().faults.getDCFails;
}

bool DeviceGetGammaRamp(WORD* ramp) {
  Model& model = TheModel();
  std::lock_guard guard(model.lock);
  // A refusing adapter leaves the caller's 768-word buffer untouched. In the EightBit mode only
  // the high byte is returned, so 0x8080 reads as 0x80.
  if (model.gammaMode == GammaMode::Refuses) return false;
  for (int i = 0; i < 768; ++i)
    ramp[i] = model.gammaMode == GammaMode::EightBit ? static_cast<WORD>(model.ramp[i] >> 8) : model.ramp[i];
  return true;
}

bool DeviceSetGammaRamp(const WORD* ramp) {
  Model& model = TheModel();
  std::lock_guard guard(model.lock);
  // In the EightBit mode a written 0x1234 is stored as 0x1200.
  if (model.gammaMode == GammaMode::Refuses) return false;
  // An 8-bit DAC keeps the high byte of each entry.
  for (int i = 0; i < 768; ++i)
    model.ramp[i] = model.gammaMode == GammaMode::EightBit ? static_cast<WORD>(ramp[i] & 0xFF00) : ramp[i];
  return true;
}

LONG DeviceChangeMode(int desktopWidth, int desktopHeight, int bitsPerPixel, bool test) {
  Notifications notes;
  Model& model = TheModel();
  std::lock_guard guard(model.lock);
  Config& c = model.config;
  // The dry run comes first, so an impossible mode reports BADMODE even while modeSetFails is set.
  if (!ApplyFullModeChange(model, desktopWidth, desktopHeight, bitsPerPixel, true, notes)) return DISP_CHANGE_BADMODE;
  if (test) return DISP_CHANGE_SUCCESSFUL;
  if (model.faults.modeSetFails) return DISP_CHANGE_FAILED;
  // Windows 95 changes the colour depth only at the next start.
  if (bitsPerPixel != c.bitsPerPixel) return DISP_CHANGE_RESTART;
  ApplyFullModeChange(model, desktopWidth, desktopHeight, bitsPerPixel, false, notes);
  return DISP_CHANGE_SUCCESSFUL;
}

}  // namespace host::adapter
