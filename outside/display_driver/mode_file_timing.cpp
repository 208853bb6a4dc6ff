// The driver's side of the mode file: when its timing source is the mode file, the timing of the current mode
// comes from OVX.INF in the monitor folder (HKLM "SOFTWARE\Orvane\Deskforge" "OVXINFpath"), from the entry of
// the active board. The driver has its own reader, as the real driver has; it knows the file's layout, not the
// utilities' code.
//
// A mode record serves the current mode when its width and height are the display size and its depth and zoom
// masks hold the current depth and zoom. Among those the highest refresh the board can scan is taken (a monitor
// database lists what the monitor can show; the driver shows the best of it). A missing or damaged file, or one
// without such a record, leaves the built-in timing in force.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "adapter_model.h"

namespace host::adapter {
namespace {

constexpr char kDeskforgeKey[] = "SOFTWARE\\Orvane\\Deskforge";
constexpr char kDefaultFolder[] = "c:\\Program Files\\Orvane OVX Deskforge\\Mon";
constexpr char kSignature[] = "Orvane OVX INF file";
constexpr size_t kHeaderSize = 48, kBoardRecordSize = 108, kModeRecordSize = 48;
constexpr size_t kSlotsAt = 40, kBoardNameAt = 4, kMonitorNameAt = 36, kModeCountAt = 104, kModeOffsetAt = 106;
constexpr WORD kEmptySlot = 0xFFFF;
constexpr DWORD kLargestFile = 1 << 20;

bool ReadDeskforgeText(const char* name, std::string& text) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDeskforgeKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  char value[260] = {};
  DWORD size = sizeof(value) - 1, type = 0;
  LONG status = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return false;
  value[std::min<DWORD>(size, sizeof(value) - 1)] = '\0';
  text = value;
  return true;
}

bool ReadWholeFile(const std::string& path, std::vector<BYTE>& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD size = GetFileSize(file, nullptr);
  bool ok = size != INVALID_FILE_SIZE && size <= kLargestFile;
  if (ok) {
    bytes.resize(size);
    DWORD read = 0;
    ok = size == 0 || (ReadFile(file, bytes.data(), size, &read, nullptr) && read == size);
  }
  CloseHandle(file);
  return ok;
}

WORD Word16(const std::vector<BYTE>& bytes, size_t at) { return static_cast<WORD>(bytes[at] | bytes[at + 1] << 8); }
DWORD Word32(const std::vector<BYTE>& bytes, size_t at) { return Word16(bytes, at) | DWORD(Word16(bytes, at + 2)) << 16; }

// A fixed text field, up to its first NUL and at most `size` - 1 characters, as the name fields are kept.
std::string TextField(const std::vector<BYTE>& bytes, size_t at, size_t size) {
  const char* text = reinterpret_cast<const char*>(bytes.data() + at);
  return std::string(text, strnlen(text, size - 1));
}

const Board* ActiveBoard(const Config& c) {
  for (const Board& board : c.boards)
    if (board.flags & 1) return &board;
  return c.boards.empty() ? nullptr : &c.boards.front();
}

DWORD DepthBit(int bpp) { return bpp == 8 ? 1 : bpp == 16 ? 2 : bpp == 24 ? 4 : bpp == 32 ? 8 : 0; }

DWORD RefreshOf(const DWORD t[kTimingWords]) {
  unsigned long long total = 1ull * (t[1] + t[2] + t[3] + t[4]) * (t[6] + t[7] + t[8] + t[9]);
  return total ? static_cast<DWORD>(t[0] * 1000ull / total) : 0;
}

bool StartsWithSignature(const std::vector<BYTE>& bytes) {
  for (size_t i = 0; i + 1 < sizeof(kSignature); ++i)
    if (std::tolower(bytes[i]) != std::tolower(static_cast<unsigned char>(kSignature[i]))) return false;
  return true;
}

// The board record of the active board in the file, or 0.
size_t FindBoardRecord(const std::vector<BYTE>& bytes, const Board& board) {
  std::string name = board.name.substr(0, std::min<size_t>(board.name.size(), 31));
  for (int slot = 0; slot < 4; ++slot) {
    WORD at = Word16(bytes, kSlotsAt + 2 * slot);
    if (at == kEmptySlot || at < kHeaderSize || at + kBoardRecordSize > bytes.size()) continue;
    if (Word16(bytes, at) == board.boardId && TextField(bytes, at + kBoardNameAt, 32) == name) return at;
  }
  return 0;
}

}  // namespace

bool LoadModeFileTiming(Model& model) {
  const Config& c = model.config;
  std::string folder = kDefaultFolder;
  ReadDeskforgeText("OVXINFpath", folder);
  std::string path = folder + "\\OVX.INF";
  std::vector<BYTE> bytes;
  if (!ReadWholeFile(path, bytes) || bytes.size() < kHeaderSize) return false;
  if (!StartsWithSignature(bytes)) return false;
  const Board* board = ActiveBoard(c);
  if (!board) return false;
  size_t record = FindBoardRecord(bytes, *board);
  if (!record) return false;

  const DWORD depth = DepthBit(c.bitsPerPixel), zoom = static_cast<DWORD>(c.zoom);
  const DWORD clockLimitKHz = board->maxPixelClockMHz * 1000u;
  size_t first = Word16(bytes, record + kModeOffsetAt), count = Word16(bytes, record + kModeCountAt);
  DWORD best[kTimingWords] = {};
  DWORD bestRefresh = 0;
  bool found = false;
  for (size_t i = 0; i < count; ++i) {
    size_t at = first + i * kModeRecordSize;
    if (at + kModeRecordSize > bytes.size()) break;
    if (Word16(bytes, at) != static_cast<WORD>(c.displayWidth) || Word16(bytes, at + 2) != static_cast<WORD>(c.displayHeight))
      continue;
    if (!(Word16(bytes, at + 10) & depth) || !(Word16(bytes, at + 12) & zoom)) continue;
    DWORD words[kTimingWords];
    words[0] = Word32(bytes, at + 16);
    for (int w = 1; w < kTimingWords; ++w) words[w] = Word16(bytes, at + 20 + 2 * (w - 1));
    if (words[0] == 0 || words[0] > clockLimitKHz) continue;
    DWORD refresh = RefreshOf(words);
    if (found && refresh <= bestRefresh) continue;
    std::copy(std::begin(words), std::end(words), best);
    bestRefresh = refresh;
    found = true;
  }
  if (!found) return false;
  std::copy(std::begin(best), std::end(best), model.timing);
  model.timingOrigin = TimingOrigin::ModeFile;
  model.timingMonitor = TextField(bytes, record + kMonitorNameAt, 64);
  model.timingFile = path;
  return true;
}

// At boot the driver uses the mode file when the Monitor page's last confirmed choice was a database monitor.
bool ModeFileConfirmedInRegistry() {
  std::string value;
  return ReadDeskforgeText("OVXINFOverride", value) && std::atoi(value.c_str()) == 1;
}

}  // namespace host::adapter
