// Colour codes to colour packet values: the code range and special colours,
// the mapping table in palette and true-colour modes, the XOR colour, and
// the suppression of unchanged colours.
#include <hwpl_blocks.h>

#include <cstdlib>
#include <cstring>

#include "hardware_fixture.h"
#include "../test_palette.h"

namespace cad_hw::testing {
namespace {

// Start chooses palette or smooth screen mode, starts the hardware and reads the system palette
// from a screen DC. BuildMap then builds the colour map from a test palette on that DC. TearDown
// frees the palette and the DC before the base teardown runs.
class ColourTest : public HardwareTest {
 protected:
  void TearDown() override {
    if (palette_) DeleteObject(palette_);
    if (screen_) DeleteDC(screen_);
    HardwareTest::TearDown();
  }
  void Start(bool paletteMode) {
    control_->settings().screenFlags = paletteMode ? hwpl::kScreenPaletteMode : hwpl::kScreenSmoothAllowed;
    StartAndSetUp();
    screen_ = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    GetSystemPaletteEntries(screen_, 0, 256, system_);
  }
  // A device palette with the given entries first, black after.
  void BuildMap(const std::vector<PALETTEENTRY>& entries) {
    palette_ = cad_testing::CreateTestPalette(
        [&](int i) { return static_cast<size_t>(i) < entries.size() ? entries[i] : PALETTEENTRY{0, 0, 0, 0}; });
    ASSERT_TRUE(CadBuildColourMap(screen_, palette_));
  }
  UINT FirstSystemIndexOf(BYTE r, BYTE g, BYTE b) {
    for (UINT i = 0; i < 256; ++i)
      if (system_[i].peRed == r && system_[i].peGreen == g && system_[i].peBlue == b) return i;
    // 256 marks "not found", which the tests assert against.
    return 256;
  }
  // Copies the float's bit pattern so packet words can be compared exactly.
  static DWORD Bits(float value) {
    DWORD bits;
    std::memcpy(&bits, &value, 4);
    return bits;
  }

  HDC screen_ = nullptr;
  HPALETTE palette_ = nullptr;
  PALETTEENTRY system_[256] = {};
};

TEST(ColourCodes, OutOfRangeCodesBecomeColourOneAndSpecialCodesUseTheTable) {
  struct Case {
    int code, resolved;
  } cases[] = {{0, 0},  {255, 255}, {256, 1},  {300, 1},  {-19, 1}, {-32768, 1}, {-1, -1},
               {-2, 0}, {-3, 5},    {-5, 8},   {-7, 1},   {-15, 9}, {-16, 0},    {-18, 8}};
  for (const Case& c : cases) EXPECT_EQ(CadResolveColourCode(c.code), c.resolved) << c.code;
}

TEST_F(ColourTest, PaletteModeMapsEntriesToTheNearestSystemIndex) {
  Start(true);
  UINT red = FirstSystemIndexOf(255, 0, 0), white = FirstSystemIndexOf(255, 255, 255);
  ASSERT_LT(red, 256u);
  ASSERT_LT(white, 256u);
  const PALETTEENTRY& some = system_[40];
  // Entry 0 is black, entry 1 an exact copy of system entry 40, entry 2 almost red, and entry 3
  // almost white.
  BuildMap({{0, 0, 0, 0}, system_[40], {250, 3, 4, 0}, {255, 255, 254, 0}});
  EXPECT_EQ(CadColourMapEntry(0), FirstSystemIndexOf(0, 0, 0));
  EXPECT_EQ(CadColourMapEntry(1), FirstSystemIndexOf(some.peRed, some.peGreen, some.peBlue)) << "an equal entry";
  EXPECT_EQ(CadColourMapEntry(2), red) << "the nearest";
  EXPECT_EQ(CadColourMapEntry(3), white);
  // An index past the map gives 0.
  EXPECT_EQ(CadColourMapEntry(256), 0u);

  DWORD values[3];
  // In palette mode the value is the system index in the first word, with zeros after it.
  CadColourValues(2, values);
  EXPECT_EQ(values[0], red);
  EXPECT_EQ(values[1], 0u);
  EXPECT_EQ(values[2], 0u);
  CadSetXorColour(screen_, RGB(255, 255, 255));
  CadColourValues(-1, values);
  EXPECT_EQ(values[0], white) << "the XOR colour's nearest index";
  CadSetXorColour(screen_, PALETTEINDEX(7));
  CadColourValues(-1, values);
  EXPECT_EQ(values[0], 7u) << "a palette index is taken as it is";
  // An index beyond 256 resolves to 0.
  EXPECT_EQ(CadNearestSystemIndex(screen_, PALETTEINDEX(300)), 0u) << "beyond the palette";
  CadColourValues(-17, values);  // special colour 8
  EXPECT_EQ(values[0], CadColourMapEntry(8));
}

TEST_F(ColourTest, TrueColourPacketsCarryComponentsAsFloats) {
  Start(false);
  BuildMap({{0, 0, 0, 0}, {255, 128, 0, 0}});
  // In true-colour mode the map holds the colour itself.
  EXPECT_EQ(CadColourMapEntry(1), RGB(255, 128, 0)) << "red in the low byte";
  DWORD values[3];
  CadColourValues(1, values);
  // Each component is scaled to 0..1 as a float, so 128 becomes 128/255.
  EXPECT_EQ(values[0], Bits(1.0f));
  EXPECT_EQ(values[1], Bits(128 / 255.0f));
  EXPECT_EQ(values[2], Bits(0.0f));
  CadSetXorColour(screen_, RGB(0, 0, 255));
  CadColourValues(-1, values);
  EXPECT_EQ(values[2], Bits(1.0f));
  EXPECT_EQ(values[0], Bits(0.0f));
}

TEST_F(ColourTest, UnchangedColourBuildsNoPacketOnTheSameSurface) {
  Start(false);
  BuildMap({{0, 0, 0, 0}, {255, 0, 0, 0}});
  WORD out[CAD_COLOUR_PACKET_WORDS];
  // A changed colour builds a 10-word packet. The same colour again, even as an out-of-range code
  // that resolves to it, builds none.
  EXPECT_EQ(CadBuildColourPacketIfChanged(out, 1), 10u);
  EXPECT_EQ(CadBuildColourPacketIfChanged(out, 1), 0u);
  EXPECT_EQ(CadBuildColourPacketIfChanged(out, 300), 0u) << "300 is colour 1";
  EXPECT_EQ(CadBuildColourPacketIfChanged(out, 2), 10u);
  CadSurface viewport;
  ASSERT_TRUE(CadSurfaceCreate(&viewport));
  CadMakeSurfaceCurrent(&viewport);
  EXPECT_EQ(CadBuildColourPacketIfChanged(out, 2), 10u) << "each surface remembers its own";
  // Words 2 and 3 carry the current surface's context, low word first.
  EXPECT_EQ(out[2] | DWORD(out[3]) << 16, viewport.context);
  CadSurfaceRelease(&viewport);
}

}  // namespace
}  // namespace cad_hw::testing
