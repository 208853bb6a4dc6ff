// The adapter scans what it is told to: OVX.INF's timing for the current mode when the source is the mode file
// (0xC4D8ACE7 with 0, or at boot after a confirmed database monitor), its built-in timing otherwise.
#include <host/adapter.h>
#include <host_testing/station_fixture.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using host::adapter::Config;
using host::adapter::TimingOrigin;

// SetUp creates this folder and points the registry path value at it, so the adapter looks for the
// mode file there.
constexpr char kFolder[] = "C:\\MON";
constexpr char kModeFile[] = "C:\\MON\\OVX.INF";

struct Mode {
  WORD width, height, depthMask, zoomMask;
  DWORD clockKHz;
  WORD hFront, hSync, hBack, vFront, vSync, vBack;
};

// 1024 x 768 at 60 and 75 Hz for 8 bpp and zoom 1, 1024 x 768 at 85 Hz for 16 bpp only, 800 x 600 at 72 Hz
// for every depth and zoom, and a 1024 x 768 timing above the board's clock limit.
const Mode kModes[] = {
    {1024, 768, 1, 1, 65000, 24, 136, 160, 3, 6, 29},
    {1024, 768, 1, 1, 78750, 16, 96, 176, 1, 3, 28},
    {1024, 768, 2, 7, 94500, 48, 96, 208, 1, 3, 36},
    {800, 600, 15, 7, 50000, 56, 120, 64, 37, 6, 23},
    {1024, 768, 15, 7, 250000, 16, 96, 176, 1, 3, 28},
};

// Only the low 16 bits are stored, least significant byte first. Wider values must be split by the
// caller, as the clock is.
void Put16(std::string& bytes, size_t at, DWORD value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8 & 0xFF);
}

// No terminator is copied. The file is built zero-filled, so a text shorter than its slot ends in
// zeros.
void PutText(std::string& bytes, size_t at, const std::string& text) { std::memcpy(&bytes[at], text.data(), text.size()); }

// An OVX.INF with one board record, laid out as the mode file is: header, board record, mode records.
std::string ModeFileFor(WORD boardId, const std::string& boardName) {
  // With five modes the file is 48 + 108 + 5 × 48 = 396 bytes. The board record starts at 48 and
  // the mode records start at 156.
  const size_t header = 48, board = 108, mode = 48, count = sizeof(kModes) / sizeof(kModes[0]);
  std::string bytes(header + board + count * mode, '\0');
  PutText(bytes, 0, "Orvane OVX INF file");
  Put16(bytes, 32, 200);
  Put16(bytes, 40, header);
  // The file holds one board record, so the three slots after the one pointing at it are filled
  // with 0xFFFF.
  for (int slot = 1; slot < 4; ++slot) Put16(bytes, 40 + 2 * slot, 0xFFFF);
  Put16(bytes, header, boardId);
  PutText(bytes, header + 4, boardName);
  PutText(bytes, header + 36, "Penwick.PW-17M");
  // The board record ends with its mode count and the file offset of its first mode record.
  Put16(bytes, header + 104, count);
  Put16(bytes, header + 106, header + board);
  for (size_t i = 0; i < count; ++i) {
    const Mode& m = kModes[i];
    size_t at = header + board + i * mode;
    Put16(bytes, at, m.width);
    Put16(bytes, at + 2, m.height);
    Put16(bytes, at + 10, m.depthMask);
    Put16(bytes, at + 12, m.zoomMask);
    // The kHz clock spans two 16-bit fields. 78750 = 65536 + 13214, so it is stored as low 13214
    // and high 1.
    Put16(bytes, at + 16, m.clockKHz & 0xFFFF);
    Put16(bytes, at + 18, m.clockKHz >> 16);
    // These 14 fields follow the timing block's order after the clock: the horizontal display,
    // front porch, sync and back porch, a zero, then the same four for the vertical, followed by
    // zeros.
    const WORD fields[14] = {m.width, m.hFront, m.hSync, m.hBack, 0, m.height, m.vFront, m.vSync, m.vBack, 0, 0, 0, 0, 0};
    for (int f = 0; f < 14; ++f) Put16(bytes, at + 20 + 2 * f, fields[f]);
  }
  return bytes;
}

class ModeFileTimingTest : public host::testing::StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    ASSERT_TRUE(CreateDirectoryA(kFolder, nullptr));
    SetDeskforgeText("OVXINFpath", kFolder);
  }
  static void SetDeskforgeText(const char* name, const char* text) {
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvane\\Deskforge", 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &key, nullptr));
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), std::strlen(text));
    RegCloseKey(key);
  }
  // 0xC4D8ACE7 as the utilities send it.
  static void UseSource(DWORD source) {
    // The escape code is written least significant byte first, followed by the source as a 32-bit
    // word. The answer is not checked.
    BYTE in[8] = {0xE7, 0xAC, 0xD8, 0xC4, static_cast<BYTE>(source), 0, 0, 0};
    DWORD answer = 0;
    HDC dc = GetDC(NULL);
    ExtEscape(dc, 0x8008, sizeof(in), reinterpret_cast<LPCSTR>(in), sizeof(answer), reinterpret_cast<LPSTR>(&answer));
    ReleaseDC(NULL, dc);
  }
  static void Configure(int width, int height, int bpp, int zoom) {
    // Starting from the current configuration keeps the boards and other settings. Display and
    // desktop are set to the same size.
    Config c = host::adapter::CurrentConfig();
    c.displayWidth = c.desktopWidth = width;
    c.displayHeight = c.desktopHeight = height;
    c.bitsPerPixel = bpp;
    c.zoom = zoom;
    std::string error;
    ASSERT_TRUE(host::adapter::Configure(c, &error)) << error;
  }
};

// At 8 bpp and zoom 1, both 1024 × 768 records for 8 bpp qualify, and the test expects the faster,
// 78750. The 250000 record matches too but is above the board's clock limit, so it is not chosen.
// At zoom 2 no usable 1024 × 768 record remains, so the built-in 65000 is scanned.
TEST_F(ModeFileTimingTest, TheSourceDecidesWhatIsScanned) {
  const host::adapter::Board board;
  struct Case {
    const char* name;
    bool file;           // OVX.INF is there
    WORD boardId;        // of its entry
    int width, height, bpp, zoom;
    DWORD source;
    TimingOrigin origin;
    DWORD clockKHz;  // of the timing in force
  } cases[] = {
      {"the fastest 1024 x 768 of the file", true, board.boardId, 1024, 768, 8, 1, 0, TimingOrigin::ModeFile, 78750},
      {"built-in timings when told so", true, board.boardId, 1024, 768, 8, 1, 1, TimingOrigin::BuiltIn, 65000},
      {"the depth mask is honoured", true, board.boardId, 1024, 768, 16, 1, 0, TimingOrigin::ModeFile, 94500},
      {"no record for the zoom: built-in", true, board.boardId, 1024, 768, 8, 2, 0, TimingOrigin::BuiltIn, 65000},
      {"another size of the file", true, board.boardId, 800, 600, 32, 4, 0, TimingOrigin::ModeFile, 50000},
      {"another board's entry: built-in", true, WORD(board.boardId + 1), 1024, 768, 8, 1, 0, TimingOrigin::BuiltIn,
       65000},
      {"no file: built-in", false, board.boardId, 1024, 768, 8, 1, 0, TimingOrigin::BuiltIn, 65000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileA(kModeFile);
    if (c.file) WriteStationFile(kModeFile, ModeFileFor(c.boardId, board.name));
    Configure(c.width, c.height, c.bpp, c.zoom);
    UseSource(c.source);
    host::adapter::State state = host::adapter::CurrentState();
    EXPECT_EQ(state.timingSource, c.source);
    EXPECT_EQ(state.timingOrigin, c.origin);
    EXPECT_EQ(state.timing[0], c.clockKHz);
    EXPECT_EQ(state.timing[1], static_cast<DWORD>(c.width));
    // The monitor name from the file's board record is reported only while the file's timing is in
    // force. Otherwise it is empty.
    EXPECT_EQ(state.timingMonitor, c.origin == TimingOrigin::ModeFile ? "Penwick.PW-17M" : "");
  }
}

// Once the file is the source, a mode change through ChangeDisplaySettings picks the file's record
// for the new size: 50000 for 800 × 600, not a built-in timing.
TEST_F(ModeFileTimingTest, AModeChangeOnTheModeFileTakesTheFilesTimingOfTheNewSize) {
  WriteStationFile(kModeFile, ModeFileFor(host::adapter::Board{}.boardId, host::adapter::Board{}.name));
  UseSource(0);
  ASSERT_EQ(host::adapter::CurrentState().timing[0], 78750u);
  DEVMODEA mode{};
  mode.dmSize = sizeof(mode);
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
  mode.dmPelsWidth = 800, mode.dmPelsHeight = 600, mode.dmBitsPerPel = 8;
  ASSERT_EQ(ChangeDisplaySettingsA(&mode, 0), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(host::adapter::CurrentState().timingOrigin, TimingOrigin::ModeFile);
  EXPECT_EQ(host::adapter::CurrentState().timing[0], 50000u);
}

// The file alone is not enough at boot. Only after the override value is set to "1" does the next
// boot select source 0, scan the file's 78750 timing and record the file's path.
TEST_F(ModeFileTimingTest, AConfirmedDatabaseMonitorIsScannedFromBoot) {
  WriteStationFile(kModeFile, ModeFileFor(host::adapter::Board{}.boardId, host::adapter::Board{}.name));
  Reboot();
  EXPECT_EQ(host::adapter::CurrentState().timingOrigin, TimingOrigin::BuiltIn) << "no database monitor confirmed";
  SetDeskforgeText("OVXINFOverride", "1");
  Reboot();
  host::adapter::State state = host::adapter::CurrentState();
  EXPECT_EQ(state.timingSource, 0u);
  EXPECT_EQ(state.timingOrigin, TimingOrigin::ModeFile);
  EXPECT_EQ(state.timing[0], 78750u);
  EXPECT_EQ(state.timingFile, std::string(kModeFile));
}

}  // namespace
