// Render requests on a device record whose drawing DC is a 24-bit DIB: the
// replies, the palette, polygons and scan lines, and records whose counts
// exceed their slots.
#include <host_testing/station_fixture.h>
#include <windows.h>

#include <cstring>

#include "hardware_path.h"
#include "message_text.h"

namespace cad_hw::testing {
namespace {

// Side of the square DIB in pixels; SetUp also writes it into the device record's width and height
// words, and the replies echo it back.
constexpr int kSize = 64;

// Each test renders into a 64 × 64 white 24-bit DIB selected into a memory DC, with a 256-entry
// palette whose entries 3 and 4 are set and a 172-byte device record that points at both.
class RenderTest : public host::testing::StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    OpenCadResources();  // the identification reply carries one of its texts
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = kSize;
    // A negative height makes the DIB top-down, so its first row in memory is the DC's top row.
    bmi.bmiHeader.biHeight = -kSize;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &bmi, DIB_RGB_COLORS, nullptr, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    // Starts every pixel white, which is what the tests read back wherever nothing was drawn.
    PatBlt(dc_, 0, 0, kSize, kSize, WHITENESS);
    // LOGPALETTE declares a single entry, so this local struct lays out the same header followed
    // by all 256 entries; 0x300 is the version CreatePalette expects.
    struct {
      WORD version, count;
      PALETTEENTRY entries[256];
    } lp = {0x300, 256, {}};
    // Entry 3 answers the colour query's palette rows, and entry 4, pure green, is what the
    // indexed polygon fills with.
    lp.entries[3] = {200, 100, 50, 0};
    lp.entries[4] = {0, 255, 0, 0};
    palette_ = CreatePalette(reinterpret_cast<LOGPALETTE*>(&lp));
    // Little-endian fields of the device record: the DC at 0, the palette at 56 and the background
    // colour at 64, which the colour query returns for index -5.
    PutDword(device_, 0, Handle(dc_));
    PutDword(device_, 56, Handle(palette_));
    PutDword(device_, 64, RGB(10, 20, 30));
    PutWord(device_, 84, kSize);
    PutWord(device_, 86, kSize);
    // The reply to request 75 gives the size divided by these words: 64 / 8 = 8 at offset 46 and
    // 64 / 16 = 4 at offset 48.
    PutWord(device_, 92, 8);
    PutWord(device_, 94, 16);
    // Positional start values; tests change bitsPerGun, work24 and the viewport fields by name
    // before running a request.
    info_ = {TRUE, 8, 256, 0, FALSE, 0, 0, 0, 0};
  }
  void TearDown() override {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
    DeleteObject(palette_);
    CloseCadResources();
    StationTest::TearDown();
  }
  // The record's handle slots are four bytes wide, so the handle is narrowed to its low 32 bits.
  template <class H>
  static DWORD Handle(H h) {
    return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(h));
  }
  // Stores byte by byte, low byte first, so any offset works whatever its alignment.
  static void PutWord(BYTE* at, UINT offset, WORD value) {
    at[offset] = LOBYTE(value);
    at[offset + 1] = HIBYTE(value);
  }
  static void PutDword(BYTE* at, UINT offset, DWORD value) {
    PutWord(at, offset, LOWORD(value));
    PutWord(at, offset + 2, HIWORD(value));
  }
  static WORD Word(const std::vector<BYTE>& r, UINT offset) { return static_cast<WORD>(r[offset] | r[offset + 1] << 8); }
  // A zero-filled record with the request code in its first word; its size is the room the driver
  // is told it has.
  std::vector<BYTE> Request(WORD code, UINT size) {
    std::vector<BYTE> r(size, 0);
    PutWord(r.data(), 0, code);
    return r;
  }
  // Passes the vector's length so the driver can refuse or clamp against the record's real size.
  BOOL Run(std::vector<BYTE>& r) { return CadRenderRequest(device_, r.data(), static_cast<UINT>(r.size()), &info_); }

  BYTE device_[172] = {};
  CadRenderInfo info_ = {};
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  HPALETTE palette_ = nullptr;
};

TEST_F(RenderTest, ColourQueryAnswersPaletteBackgroundAndXor) {
  struct Case {
    SHORT index;
    UINT bitsPerGun;
    WORD r, g, b;
  } cases[] = {
      {-1, 8, 256, 256, 256}, {3, 8, 200, 100, 50}, {3, 6, 50, 25, 12}, {-5, 8, 10, 20, 30}, {300, 8, 0, 0, 0},
  };
  // Row by row: -1 gives 256 for each gun; index 3 gives its palette entry at 8 bits and each gun
  // shifted right by 2 at 6 bits (200 → 50, 100 → 25, 50 → 12); -5 gives the background; 300, past
  // the palette, gives zeros.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    info_.bitsPerGun = c.bitsPerGun;
    // Ten bytes: the code, the signed index at 2 and the three reply words at 4, 6 and 8.
    auto r = Request(2016, 10);
    PutWord(r.data(), 2, static_cast<WORD>(c.index));
    ASSERT_TRUE(Run(r));
    EXPECT_EQ(Word(r, 4), c.r);
    EXPECT_EQ(Word(r, 6), c.g);
    EXPECT_EQ(Word(r, 8), c.b);
  }
}

TEST_F(RenderTest, IdentificationAndInitialisationReplies) {
  for (bool work24 : {false, true}) {
    info_.work24 = work24;
    // 86 bytes hold the whole reply, including the zero-terminated text that starts at 18.
    auto r = Request(2001, 86);
    ASSERT_TRUE(Run(r));
    EXPECT_EQ(Word(r, 2), work24 ? 0x0B50 : 0x0A50);
    EXPECT_EQ(Word(r, 4), kSize);
    EXPECT_EQ(Word(r, 12), work24 ? 0 : 256);
    EXPECT_EQ(Word(r, 14), 255);
    EXPECT_STREQ(reinterpret_cast<const char*>(&r[18]), "WIN ADI Combined Display/Render Driver");
    EXPECT_EQ(Word(r, 84), 1);
  }
  // Words 58, 60 and 66 come back from viewportNumber, viewportWidth and viewportY0; word 70
  // echoes the record's height.
  auto r = Request(75, 82);
  info_.viewportNumber = 2;
  info_.viewportFound = TRUE;
  info_.viewportWidth = 30;
  info_.viewportHeight = 20;
  info_.viewportX0 = 5;
  info_.viewportY0 = 7;
  ASSERT_TRUE(Run(r));
  EXPECT_EQ(Word(r, 4), kSize - 1);
  EXPECT_EQ(Word(r, 8), 0xA010);
  EXPECT_EQ(Word(r, 14), 8 | 0x800);
  EXPECT_EQ(Word(r, 16), 2) << "0x20000";
  EXPECT_EQ(Word(r, 46), kSize / 8);
  EXPECT_EQ(Word(r, 48), kSize / 16);
  EXPECT_EQ(Word(r, 58), 2);
  EXPECT_EQ(Word(r, 60), 30);
  EXPECT_EQ(Word(r, 66), 7);
  EXPECT_EQ(Word(r, 70), kSize);
  // Filling everything past the code with 0xEE shows which reply words the driver writes: 6 gets
  // 0x81 and 50 is cleared.
  auto zeros = Request(2057, 52);
  std::memset(zeros.data() + 2, 0xEE, 50);
  ASSERT_TRUE(Run(zeros));
  EXPECT_EQ(Word(zeros, 6), 0x81);
  EXPECT_EQ(Word(zeros, 50), 0);
  // Forty bytes cannot hold the text at 18 plus its terminator, so the request fails.
  auto tooShort = Request(2001, 40);
  EXPECT_FALSE(Run(tooShort)) << "no room for the reply";
  // Both match four-byte-aligned rows: 10 rounds up to 12, and 10 × 3 = 30 rounds up to 32.
  EXPECT_EQ(CadScanLineStride(10, FALSE), 12u);
  EXPECT_EQ(CadScanLineStride(10, TRUE), 32u);
}

TEST_F(RenderTest, PolygonsFillWithTheirColourAndCountsStayInTheirSlots) {
  // Indexed: colour 4 of the device palette, realised by 2009 first.
  auto realise = Request(2009, 4);
  ASSERT_TRUE(Run(realise));
  // Colour index at 4, point count at 8, x words from 10 and y words from 30: ten slots each in 50
  // bytes.
  auto indexed = Request(2010, 50);
  PutWord(indexed.data(), 4, 4);
  PutWord(indexed.data(), 8, 1000);  // only 10 slots: the rest are not points
  // A square from (2, 2) to (30, 30) closed back on its start, then repeats of (2, 2) that add no
  // area.
  const SHORT xs[10] = {2, 30, 30, 2, 2, 2, 2, 2, 2, 2}, ys[10] = {2, 2, 30, 30, 2, 2, 2, 2, 2, 2};
  for (int i = 0; i < 10; ++i) {
    PutWord(indexed.data(), 10 + 2 * i, xs[i]);
    PutWord(indexed.data(), 30 + 2 * i, ys[i]);
  }
  ASSERT_TRUE(Run(indexed));
  EXPECT_EQ(GetPixel(dc_, 10, 10), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dc_, 40, 40), RGB(255, 255, 255));

  // Four doubles at 4, 12, 20 and 52, the count at 60, then ten x slots from 62 and ten y slots
  // from 82, ending exactly at 102 bytes.
  auto rgb = Request(2013, 102);
  const double components[4] = {1.0, 0.5, 0.0, 0.8};
  const UINT offsets[4] = {4, 12, 20, 52};
  for (int i = 0; i < 4; ++i) std::memcpy(&rgb[offsets[i]], &components[i], 8);
  PutWord(rgb.data(), 60, 3);
  const SHORT tx[3] = {35, 60, 35}, ty[3] = {35, 35, 60};
  for (int i = 0; i < 3; ++i) {
    PutWord(rgb.data(), 62 + 2 * i, tx[i]);
    PutWord(rgb.data(), 82 + 2 * i, ty[i]);
  }
  ASSERT_TRUE(Run(rgb));
  // Each gun times the fourth value times 255: 1.0 × 0.8 × 255 = 204, 0.5 × 0.8 × 255 = 102, and 0
  // for blue.
  EXPECT_EQ(GetPixel(dc_, 38, 38), RGB(204, 102, 0));
}

TEST_F(RenderTest, ScanLinesAreDrawnUpsideDownAndRepeated) {
  auto line = Request(2014, 12 + 6);
  PutWord(line.data(), 4, 10);  // x
  PutWord(line.data(), 6, 0);   // bottom line
  PutWord(line.data(), 8, 3);   // repeated three times
  PutWord(line.data(), 10, 600);  // more bytes than the record holds: its 6
  // Blue, green, red order: the first pixel is red and the second blue.
  const BYTE bgr[6] = {0, 0, 255, 255, 0, 0};
  std::memcpy(&line[12], bgr, 6);
  ASSERT_TRUE(Run(line));
  EXPECT_EQ(GetPixel(dc_, 10, kSize - 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc_, 11, kSize - 1), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc_, 14, kSize - 1), RGB(255, 0, 0)) << "the third copy";
  EXPECT_EQ(GetPixel(dc_, 16, kSize - 1), RGB(255, 255, 255));

  auto back = Request(2015, 12 + 9);
  PutWord(back.data(), 4, 10);
  PutWord(back.data(), 6, 0);
  PutWord(back.data(), 10, 500);  // room for 3 pixels only
  ASSERT_TRUE(Run(back));
  // The bottom row from x = 10 reads red, blue, red, returned in BGR order and clamped to the nine
  // bytes of room.
  EXPECT_EQ(std::vector<BYTE>(back.begin() + 12, back.end()), (std::vector<BYTE>{0, 0, 255, 255, 0, 0, 0, 0, 255}));
}

TEST_F(RenderTest, PaletteEntriesAreSetSavedAndRestored) {
  info_.bitsPerGun = 6;
  // Index at 2, then red, green and blue at 4, 6 and 8 in 6-bit units.
  auto set = Request(2008, 10);
  PutWord(set.data(), 2, 7);
  PutWord(set.data(), 4, 63);
  PutWord(set.data(), 6, 32);
  PutWord(set.data(), 8, 0);
  ASSERT_TRUE(Run(set));
  PALETTEENTRY e = {};
  GetPaletteEntries(palette_, 7, 1, &e);
  // With 6 bits per gun each value is shifted left by 2: 63 → 252 and 32 → 128.
  EXPECT_EQ(e.peRed, 252);
  EXPECT_EQ(e.peGreen, 128);
  EXPECT_EQ(e.peFlags, PC_RESERVED) << "AutoCAD is not the active window";
  PutWord(set.data(), 2, 300);
  EXPECT_TRUE(Run(set)) << "an index beyond the palette changes nothing";

  // Word 2 picks the action: 1 saves and returns a nonzero DWORD at 4 and 6, 2 restores from that
  // copy, and 0 answers with zero at 4.
  auto save = Request(77, 10);
  PutWord(save.data(), 2, 1);
  ASSERT_TRUE(Run(save));
  DWORD saved = Word(save, 4) | DWORD(Word(save, 6)) << 16;
  ASSERT_NE(saved, 0u);
  PALETTEENTRY black = {};
  SetPaletteEntries(palette_, 7, 1, &black);
  PutWord(save.data(), 2, 2);
  ASSERT_TRUE(Run(save));
  GetPaletteEntries(palette_, 7, 1, &e);
  EXPECT_EQ(e.peRed, 252) << "restored from the copy";
  PutWord(save.data(), 2, 0);
  ASSERT_TRUE(Run(save));
  EXPECT_EQ(Word(save, 4), 0);
}

}  // namespace
}  // namespace cad_hw::testing
