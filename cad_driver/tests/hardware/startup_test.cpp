// Start-up: the display-driver check, the accelerated-display check, the
// library load with its refusals, and the hardware description read.
#include <host/user.h>
#include <hwpl_blocks.h>

#include "hardware_fixture.h"
#include "message_text.h"

namespace cad_hw::testing {
namespace {

using StartupTest = HardwareTest;

// Each row sets the display driver name, whether the display is accelerated and the library's load
// status, then checks the start-up result, the message number reported and the box shown.
TEST_F(StartupTest, EachRefusalShowsItsMessageAndFailsWithoutEndingTheHost) {
  struct Case {
    const char* driver;
    bool accelerated;
    WORD loadStatus;
    UINT message;  // 0: starts (or fails silently when loadStatus is not 0)
  } cases[] = {
      {"ovx8.drv", true, 0, 0},
      {"ovx16.drv", true, 0, 0},
      {"ovx24.drv", true, 0, 0},
      {"ovxqcdp.drv", true, 0, 0},
      {"ovxmodes.drv", true, 0, 0},
      {"ovx24pp.drv", true, 0, 206},
      {"OVX8.DRV", true, 0, 207},
      {"", true, 0, 207},               // "none"
      {"ovxmodes.drvx", true, 0, 207},  // longer than every accepted name
      {"vga.drv", true, 0, 207},
      {"ovx8.drv", false, 0, 207},
      {"ovx8.drv", true, hwpl::kLoadStatusLibraryMissing, 208},
      {"ovx8.drv", true, hwpl::kLoadStatusNo3DInThisMode, 209},
      {"ovx8.drv", true, 55, 0},
  };
  // Counts fatal exits through the host's handler, so a refusal that ended the host would leave a
  // nonzero count at the end.
  int ended = 0;
  host::SetFatalExitHandler([&](int) { ++ended; });
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.driver) + " load status " + std::to_string(c.loadStatus));
    // Names are matched exactly: an upper-case copy, an empty name, a name one character longer
    // and an unknown one are all refused with 207, as is an accepted name without acceleration.
    SetDisplayDriver(c.driver);
    control_->Reset();
    control_->settings().accelerated = c.accelerated;
    control_->settings().loadStatus = c.loadStatus;
    size_t boxes = host::user::MessageBoxes().size();
    // Preset to a value no row expects, so a start that leaves it unwritten fails the check even
    // where 0 is expected.
    UINT shown = 0xFFFF;
    BOOL started = CadHwStartup(nullptr, &shown);
    // Starts only when no message is due and the load status is 0; status 55 fails without any
    // box.
    EXPECT_EQ(started, c.message == 0 && c.loadStatus == 0);
    EXPECT_EQ(shown, c.message);
    auto records = host::user::MessageBoxes();
    // A refusal adds exactly one box; success and the silent failure add none.
    ASSERT_EQ(records.size(), boxes + (c.message ? 1 : 0));
    if (c.message) {
      EXPECT_EQ(records.back().text, LoadCadText(c.message).text);
      EXPECT_EQ(records.back().caption, "Swiftvue /2D Message");
      EXPECT_EQ(records.back().type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
    }
    // Released after every row, failed ones included, so each row starts from a fresh load.
    CadHwRelease();
  }
  EXPECT_EQ(ended, 0);
  EXPECT_STREQ(LoadCadText(206).text, "Display mode 1280x1024x24 not supported... Exiting...");
  EXPECT_STREQ(LoadCadText(207).text, "Error! Not using a Swiftvue /2D driver!");
  EXPECT_STREQ(LoadCadText(208).text, "Orvane HWPL Dynamic Link Library not found!");
  EXPECT_STREQ(LoadCadText(209).text, "Cannot do 3D in current Window's mode!");
}

// With the resource module closed the refusal still shows one box, using the fallback text for
// both text and caption, and a null message-number pointer is accepted.
TEST_F(StartupTest, WithoutTheResourceModuleARefusalShowsTheFallbackText) {
  CloseCadResources();
  SetDisplayDriver("vga.drv");
  size_t boxes = host::user::MessageBoxes().size();
  EXPECT_FALSE(CadHwStartup(nullptr, nullptr));
  auto records = host::user::MessageBoxes();
  ASSERT_EQ(records.size(), boxes + 1);
  EXPECT_EQ(records.back().text, "*********");
  EXPECT_EQ(records.back().caption, "*********");
}

// In these rows palette mode follows the palette flag alone; smooth animation comes with mode 0
// and no flags or mode 0x20 with the smooth flag, never in palette mode; mode 0x20 without the
// flag, or the smooth-off flag, raises the warning instead.
TEST_F(StartupTest, HardwareDescriptionDecidesPaletteModeAndSmoothAnimation) {
  struct Case {
    BYTE colourMode;
    BYTE flags;
    BOOL palette, smooth, warning;
  } cases[] = {
      {0x00, 0x00, FALSE, TRUE, FALSE},
      {0x00, hwpl::kScreenPaletteMode, TRUE, FALSE, FALSE},
      {0x10, hwpl::kScreenSmoothAllowed, FALSE, FALSE, FALSE},
      {0x20, hwpl::kScreenSmoothAllowed, FALSE, TRUE, FALSE},
      {0x20, 0x00, FALSE, FALSE, TRUE},
      {0x00, hwpl::kScreenSmoothOff, FALSE, FALSE, TRUE},
      {0x20, hwpl::kScreenSmoothAllowed | hwpl::kScreenPaletteMode, TRUE, FALSE, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(c.colourMode) << " flags " << int(c.flags));
    control_->Reset();
    control_->settings().colourModeCode = c.colourMode;
    control_->settings().screenFlags = c.flags;
    control_->settings().screenWidth = 1600;
    control_->settings().screenHeight = 1200;
    ASSERT_TRUE(CadHwStartup(nullptr, nullptr));
    const CadHwDescription* d = CadHwGetDescription();
    EXPECT_EQ(d->paletteMode, c.palette);
    EXPECT_EQ(d->smoothCapable, c.smooth);
    EXPECT_EQ(d->smoothWarning, c.warning);
    // Palette mode reports 8 bits per pixel, every other row 32.
    EXPECT_EQ(d->bitsPerPixel, c.palette ? 8 : 32);
    EXPECT_EQ(d->screenWidth, 1600);
    EXPECT_EQ(d->screenHeight, 1200);
    // The raw description keeps the colour mode in the high nibble of its byte.
    EXPECT_EQ(d->raw[hwpl::kHwColourModeOffset] & 0xF0, c.colourMode);
    CadHwRelease();
  }
}

// With no settings changed, the station's default adapter gives 1024 × 768 at 8 bits per pixel,
// hence palette mode.
TEST_F(StartupTest, DescriptionFollowsTheStationsAdapterAndReleaseUnloads) {
  ASSERT_TRUE(CadHwStartup(nullptr, nullptr));
  const CadHwDescription* d = CadHwGetDescription();
  EXPECT_EQ(d->screenWidth, 1024);
  EXPECT_EQ(d->screenHeight, 768);
  EXPECT_TRUE(d->paletteMode) << "the default adapter shows 8 bits per pixel";
  // Clears the call record so any unload found below can only come from CadHwRelease.
  control_->ClearRecord();
  CadHwRelease();
  bool unloaded = false;
  for (const auto& call : control_->calls()) unloaded |= call.function == hwpl::kUnLoadHWPL;
  EXPECT_TRUE(unloaded);
}

}  // namespace
}  // namespace cad_hw::testing
