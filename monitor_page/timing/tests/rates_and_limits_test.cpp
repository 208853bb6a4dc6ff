// Derived rates, zoom scaling, the limit texts and applying the panel's fields.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "timing_fixtures.h"

namespace {

using timing_test::Rates;
using timing_test::Vga;
using timing_test::VgaFields;

// The board's maximum in MHz; at zoom 1 the clock field may reach 135 x 1000 = 135000.
constexpr DWORD kBoardMHz = 135;

TEST(TimingZoom, DivisorAndStepsFollowTheZoom) {
  struct Case {
    LONG zoom;
    LONG divisor;
    LONG arrowStep;
    LONG fieldStep;
  };
  // Zoom 0 and any negative zoom act as zoom 1 for the divisor and both steps. The arrow step is
  // 32 at zoom 1 and 4 but 16 at zoom 2, while the field step drops from 32 to 8 above zoom 1.
  const Case cases[] = {
      {0, 1, 32, 32},
      {1, 1, 32, 32},
      {2, 2, 16, 8},
      {4, 4, 32, 8},
      // A damaged zoom must not divide by zero or by a negative.
      {-3, 1, 32, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    EXPECT_EQ(ZoomDivisor(c.zoom), c.divisor);
    EXPECT_EQ(HorizontalArrowStep(c.zoom), c.arrowStep);
    EXPECT_EQ(HorizontalFieldStep(c.zoom), c.fieldStep);
  }
}

TEST(TimingRates, RoundToNearestAndSurviveWideProducts) {
  struct Case {
    const char* name;
    LONGLONG clock, hTotal, vTotal;
    LONG refresh, lineRate;
  };
  // Refresh is clock x 1000 / (HT x VT) and line rate is clock / HT, each rounded to nearest.
  // 25175000 / 420000 = 59.94 gives 60, and 25175 / 800 = 31.47 gives 31, while 25200 / 800 = 31.5
  // rounds up to 32. The wide rows need more than 32 bits: 5000000 x 1000 = 5e9, and 70000 x 70000
  // = 4.9e9, with LONG_MAX / 70000 = 30678.3. Either zero total gives 0 for both rates, the line
  // rate included.
  const Case cases[] = {
      {"59.94 Hz and 31.47 kHz", 25175, 800, 525, 60, 31},
      {"exact halves round up", 25200, 800, 525, 60, 32},
      {"clock x 1000 beyond 32 bits", 5000000, 2000, 2500, 1000, 2500},
      {"totals product beyond 32 bits", LONG_MAX, 70000, 70000, 438, 30678},
      {"zero horizontal total", 25175, 0, 525, 0, 0},
      {"zero vertical total", 25175, 800, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TimingRates rates = ComputeRates(c.clock, c.hTotal, c.vTotal);
    EXPECT_EQ(rates.refresh, c.refresh);
    EXPECT_EQ(rates.lineRate, c.lineRate);
  }
}

TEST(TimingRates, OfATimingUseItsOwnTotals) {
  const TimingRates rates = ComputeTimingRates(Vga());
  EXPECT_EQ(rates.refresh, 60);
  EXPECT_EQ(rates.lineRate, 31);
}

// Clearing the four vertical fields gives VT 0. Each derivation keeps the value it starts from and
// sets the two it would compute to 0, even the line rate that needs only HT.
TEST(TimingDerivations, ZeroTotalsGiveZeroInsteadOfDividing) {
  TimingFields fields = VgaFields();
  fields.vDisp = 0;
  fields.vFrontPorch = 0;
  fields.vSync = 0;
  fields.vBackPorch = 0;

  TimingFields fromClock = fields;
  DeriveFromPixelClock(fromClock);
  EXPECT_EQ(Rates(fromClock), "clock 25175 refresh 0 line 0");

  TimingFields fromRefresh = fields;
  DeriveFromRefresh(fromRefresh);
  EXPECT_EQ(Rates(fromRefresh), "clock 0 refresh 60 line 0");

  TimingFields fromLineRate = fields;
  DeriveFromLineRate(fromLineRate);
  EXPECT_EQ(Rates(fromLineRate), "clock 0 refresh 0 line 31");

  // Here HT is 0 instead. Deriving from the line rate again keeps 31 and gives 0 for the clock and
  // refresh.
  TimingFields noHorizontal = VgaFields();
  noHorizontal.hDisp = noHorizontal.hFrontPorch = noHorizontal.hSync = noHorizontal.hBackPorch = 0;
  DeriveFromLineRate(noHorizontal);
  EXPECT_EQ(Rates(noHorizontal), "clock 0 refresh 0 line 31");
}

TEST(TimingDisplayUnits, HorizontalValuesAndClockAreDividedByTheZoom) {
  TimingBlock timing = Vga();
  // At zoom 4 the clock and every horizontal value are divided by 4 and truncated: 100003 / 4 =
  // 25000.75 shows as 25000, 640 as 160, 16 as 4. Vertical values are unchanged.
  timing.pixelClock = 100003;
  timing.hSyncPolarity = 0;
  const TimingFields fields = FieldsFromTiming(timing, 4);
  EXPECT_EQ(fields.pixelClock, 25000);
  EXPECT_EQ(fields.hDisp, 160);
  EXPECT_EQ(fields.hFrontPorch, 4);
  EXPECT_EQ(fields.hSync, 24);
  EXPECT_EQ(fields.hBackPorch, 12);
  EXPECT_EQ(fields.vDisp, 480);
  EXPECT_EQ(fields.vFrontPorch, 10);
  EXPECT_EQ(fields.vSync, 2);
  EXPECT_EQ(fields.vBackPorch, 33);
  EXPECT_TRUE(fields.hSyncChecked);  // polarity 0 shows as checked
  EXPECT_FALSE(fields.vSyncChecked);
  // Rates over the display-unit totals: 25000 / 200 and 25000000 / (200 x 525).
  EXPECT_EQ(fields.refresh, 238);
  EXPECT_EQ(fields.lineRate, 125);
}

TEST(TimingLimits, EachFieldReportsItsOwnTextAtItsBounds) {
  struct Case {
    const char* name;
    LONG TimingFields::*field;
    LONG tooLow, lowest, highest, tooHigh;
    const char* lowText;
    const char* highText;
  };
  // The rows give each field's accepted range: vertical porches 1 to 96, horizontal porches 8 to
  // 416, H sync 8 to 256, V sync 1 to 200, and the clock 14319 to 135000 for a 135 MHz board.
  const Case cases[] = {
      {"V front porch", &TimingFields::vFrontPorch, 0, 1, 96, 97, "The vertical front porch parameter is too low\n",
       "The vertical front porch parameter is too high\n"},
      {"V back porch", &TimingFields::vBackPorch, 0, 1, 96, 97, "The vertical back porch parameter is too low\n",
       "The vertical back porch parameter is too high\n"},
      {"H front porch", &TimingFields::hFrontPorch, 7, 8, 416, 417, "The horizontal front porch parameter is too low\n",
       "The horizontal front porch parameter is too high\n"},
      {"H back porch", &TimingFields::hBackPorch, 7, 8, 416, 417, "The horizontal back porch parameter is too low\n",
       "The horizontal back porch parameter is too high\n"},
      {"H sync", &TimingFields::hSync, 7, 8, 256, 257, "The horizontal sync parameter is too low\n",
       "The horizontal sync parameter is too high\n"},
      {"V sync", &TimingFields::vSync, 0, 1, 200, 201, "The vertical sync parameter is too low\n",
       "The vertical sync parameter is too high\n"},
      {"pixel clock", &TimingFields::pixelClock, 14318, 14319, 135000, 135001, "The pixel clock parameter is too low\n",
       "The pixel clock parameter is too high\n"},
      {"negative vertical value", &TimingFields::vSync, -5, 1, 200, 201, "The vertical sync parameter is too low\n",
       "The vertical sync parameter is too high\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TimingFields fields = VgaFields();
    // The member pointer changes one field of an otherwise valid VGA set, so any text must come
    // from that field alone.
    fields.*c.field = c.lowest;
    EXPECT_EQ(CheckFieldLimits(fields, kBoardMHz), "");
    fields.*c.field = c.highest;
    EXPECT_EQ(CheckFieldLimits(fields, kBoardMHz), "");
    fields.*c.field = c.tooLow;
    EXPECT_EQ(CheckFieldLimits(fields, kBoardMHz), c.lowText);
    fields.*c.field = c.tooHigh;
    EXPECT_EQ(CheckFieldLimits(fields, kBoardMHz), c.highText);
  }
}

TEST(TimingLimits, AllFailuresCollectInTheFixedOrder) {
  // Every field outside its range adds its own line. The order of the lines is fixed by the check,
  // not by the order in which the fields are set here.
  TimingFields fields = VgaFields();
  fields.vFrontPorch = 97;
  fields.vBackPorch = 0;
  fields.hFrontPorch = 500;
  fields.hBackPorch = 0;
  fields.hSync = 300;
  fields.vSync = 0;
  fields.pixelClock = 200000;
  EXPECT_EQ(CheckFieldLimits(fields, kBoardMHz),
            "The vertical front porch parameter is too high\n"
            "The vertical back porch parameter is too low\n"
            "The horizontal front porch parameter is too high\n"
            "The horizontal back porch parameter is too low\n"
            "The horizontal sync parameter is too high\n"
            "The vertical sync parameter is too low\n"
            "The pixel clock parameter is too high\n");
  EXPECT_STREQ(kLimitWarningTitle, "Warning");
}

TEST(TimingLimits, AnUnknownBoardMaximumMakesEveryClockTooHigh) {
  // With a maximum of 0 MHz, even the VGA clock of 25175 is reported too high.
  EXPECT_EQ(CheckFieldLimits(VgaFields(), 0), "The pixel clock parameter is too high\n");
}

// The clock limit compares display units with the board's maximum, as the panel has always done: at zoom 2 a
// timing of twice the board's clock passes here and is dropped later by the page's board filter.
TEST(TimingLimits, ClockLimitIsCheckedInDisplayUnits) {
  TimingBlock timing = Vga();
  timing.pixelClock = 200000;
  // At zoom 2 the clock field shows 100000, within 135000, and applying multiplies it back to
  // 200000.
  const TimingFields fields = FieldsFromTiming(timing, 2);
  TimingBlock applied = Vga();
  EXPECT_TRUE(ApplyFields(fields, {2, kBoardMHz}, applied).applied);
  EXPECT_EQ(applied.pixelClock, 200000);
}

TEST(TimingApply, StoresFieldsInTimingUnitsAndKeepsTheRest) {
  TimingBlock timing = Vga();
  timing.hOverscan = 3;
  timing.vOverscan = 4;
  timing.overscanEnable = 1;
  timing.interlaceEnable = 1;
  TimingFields fields{.pixelClock = 20000,
                      .hDisp = 256,
                      .hFrontPorch = 8,
                      .hSync = 24,
                      .hBackPorch = 16,
                      .vDisp = 768,
                      .vFrontPorch = 3,
                      .vSync = 6,
                      .vBackPorch = 29,
                      .refresh = 0,
                      .lineRate = 0,
                      .hSyncChecked = true,
                      .vSyncChecked = false};
  // At zoom 4 the clock and horizontal fields are multiplied by 4 (20000 to 80000, 256 to 1024, 8
  // to 32, 24 to 96, 16 to 64). Vertical fields are stored as they are. hSyncChecked true stores
  // polarity 0 and false stores 1, and overscan and interlace keep their values.
  const ApplyOutcome outcome = ApplyFields(fields, {4, kBoardMHz}, timing);
  ASSERT_TRUE(outcome.applied);
  EXPECT_EQ(outcome.warning, "");
  // Listed in the order of Vga()'s designated initializers, so the byte comparison covers the
  // whole block.
  const TimingBlock expected{80000, 1024, 32, 96, 64, 3, 768, 3, 6, 29, 4, 1, 1, 0, 1};
  EXPECT_EQ(std::memcmp(&timing, &expected, sizeof timing), 0) << timing_test::Porches(timing);

  // Zoom 0 takes the fields as they are.
  ASSERT_TRUE(ApplyFields(fields, {0, kBoardMHz}, timing).applied);
  EXPECT_EQ(timing.hDisp, 256);
  EXPECT_EQ(timing.pixelClock, 20000);
}

TEST(TimingApply, AFailedCheckLeavesTheTimingUntouched) {
  TimingBlock timing = Vga();
  TimingFields fields = VgaFields();
  fields.hFrontPorch = 500;
  fields.vDisp = 999;
  // The front porch of 500 fails the check and nothing is stored. The display height of 999 has no
  // limit text of its own.
  const ApplyOutcome outcome = ApplyFields(fields, {1, kBoardMHz}, timing);
  EXPECT_FALSE(outcome.applied);
  EXPECT_EQ(outcome.warning, "The horizontal front porch parameter is too high\n");
  const TimingBlock original = Vga();
  EXPECT_EQ(std::memcmp(&timing, &original, sizeof timing), 0);
}

}  // namespace
