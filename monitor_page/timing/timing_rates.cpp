// Derived rates, display units and the limits checked when the panel's fields are applied.
#include <cmath>

#include "timing_arithmetic.h"
#include "timing_numbers.h"

using namespace timing_numbers;

const char kLimitWarningTitle[] = "Warning";

// Zoom 0 (the timing bound to none) and any negative zoom divide by 1, so the field conversions
// never divide by zero; zoom 3 stays 3.
LONG ZoomDivisor(LONG zoom) { return zoom >= 1 ? zoom : 1; }

// Zoom 2 gives 16 and zoom 4 gives 32; below 2 a fixed 32.
LONG HorizontalArrowStep(LONG zoom) { return zoom >= 2 ? ToLong(8LL * zoom) : 32; }

// Only zooms 2 and 4 give 8; every other zoom, 0, 1 and 3 included, gives 32.
LONG HorizontalFieldStep(LONG zoom) { return zoom == 2 || zoom == 4 ? 8 : 32; }

// Summed in 64 bits so four LONG parts cannot overflow; for example 640 + 16 + 96 + 48 gives 800.
LONGLONG HorizontalTotal(const TimingBlock& timing) {
  return static_cast<LONGLONG>(timing.hDisp) + timing.hFrontPorch + timing.hSync + timing.hBackPorch;
}

LONGLONG VerticalTotal(const TimingBlock& timing) {
  return static_cast<LONGLONG>(timing.vDisp) + timing.vFrontPorch + timing.vSync + timing.vBackPorch;
}

// The same sums over typed fields, whose horizontal parts are in display units.
LONGLONG HorizontalTotal(const TimingFields& fields) {
  return static_cast<LONGLONG>(fields.hDisp) + fields.hFrontPorch + fields.hSync + fields.hBackPorch;
}

LONGLONG VerticalTotal(const TimingFields& fields) {
  return static_cast<LONGLONG>(fields.vDisp) + fields.vFrontPorch + fields.vSync + fields.vBackPorch;
}

// Products go through double: the totals of typed fields can exceed 32 bits, and so can their product.
TimingRates ComputeRates(LONGLONG pixelClock, LONGLONG hTotal, LONGLONG vTotal) {
  if (hTotal == 0 || vTotal == 0) return {0, 0};
  const double clock = static_cast<double>(pixelClock);
  // For example clock 25175 with totals 800 and 525: 25175000 / 420000 = 59.94 rounds to a refresh
  // of 60, and 25175 / 800 = 31.47 to a line rate of 31.
  const double refresh = clock * 1000.0 / (static_cast<double>(hTotal) * static_cast<double>(vTotal));
  const double lineRate = clock / static_cast<double>(hTotal);
  return {TruncToLong(RoundHalfUp(refresh)), TruncToLong(RoundHalfUp(lineRate))};
}

TimingRates ComputeTimingRates(const TimingBlock& timing) {
  return ComputeRates(timing.pixelClock, HorizontalTotal(timing), VerticalTotal(timing));
}

// Clock and horizontal parts were both divided by the zoom, so refresh and line rate come out as
// the timing's own, apart from truncation.
void DeriveFromPixelClock(TimingFields& fields) {
  const TimingRates rates = ComputeRates(fields.pixelClock, HorizontalTotal(fields), VerticalTotal(fields));
  fields.refresh = rates.refresh;
  fields.lineRate = rates.lineRate;
}

void DeriveFromRefresh(TimingFields& fields) {
  const LONGLONG hTotal = HorizontalTotal(fields);
  // The clock must be found before the line rate, which is derived from it; a zero horizontal
  // total gives a line rate of 0.
  fields.pixelClock = ClockForRefresh(hTotal, VerticalTotal(fields), fields.refresh);
  fields.lineRate =
      hTotal == 0 ? 0 : TruncToLong(RoundHalfUp(static_cast<double>(fields.pixelClock) / static_cast<double>(hTotal)));
}

// Like the rates from the clock, a zero total gives 0 rather than a refresh the timing cannot have.
void DeriveFromLineRate(TimingFields& fields) {
  const LONGLONG hTotal = HorizontalTotal(fields);
  const LONGLONG vTotal = VerticalTotal(fields);
  const bool hasTotals = hTotal != 0 && vTotal != 0;
  // Integer division truncates here rather than rounding: line rate 31 with a vertical total of
  // 525 gives 31000 / 525 = 59, and the clock then follows that refresh, not the line rate.
  fields.refresh = hasTotals ? ToLong(static_cast<LONGLONG>(fields.lineRate) * 1000 / vTotal) : 0;
  fields.pixelClock = ClockForRefresh(hTotal, vTotal, fields.refresh);
}

TimingFields FieldsFromTiming(const TimingBlock& timing, LONG zoom) {
  const LONG z = ZoomDivisor(zoom);
  TimingFields fields{};
  // Horizontal values and the clock lose their remainder: at zoom 2 an hSync of 113 shows as 56
  // and comes back as 112.
  fields.pixelClock = timing.pixelClock / z;
  fields.hDisp = timing.hDisp / z;
  fields.hFrontPorch = timing.hFrontPorch / z;
  fields.hSync = timing.hSync / z;
  fields.hBackPorch = timing.hBackPorch / z;
  fields.vDisp = timing.vDisp;
  fields.vFrontPorch = timing.vFrontPorch;
  fields.vSync = timing.vSync;
  fields.vBackPorch = timing.vBackPorch;
  // Only polarity 0 shows checked; ApplyFields writes 1 for unchecked, so any other nonzero
  // polarity comes back as 1.
  fields.hSyncChecked = timing.hSyncPolarity == 0;
  fields.vSyncChecked = timing.vSyncPolarity == 0;
  DeriveFromPixelClock(fields);
  return fields;
}

namespace {

struct FieldLimit {
  LONG value;
  LONGLONG lowest;
  LONGLONG highest;
  const char* tooLow;
  const char* tooHigh;
};

}  // namespace

// Vertical values count as too low below 1 rather than only at 0, so a negative typed value cannot pass.
std::string CheckFieldLimits(const TimingFields& fields, DWORD maxPixelClockMHz) {
  // Row order sets the order of the lines; the display sizes are not checked.
  const FieldLimit limits[] = {
      {fields.vFrontPorch, kMinVertical, kMaxVerticalPorch, "The vertical front porch parameter is too low\n",
       "The vertical front porch parameter is too high\n"},
      {fields.vBackPorch, kMinVertical, kMaxVerticalPorch, "The vertical back porch parameter is too low\n",
       "The vertical back porch parameter is too high\n"},
      {fields.hFrontPorch, kMinHorizontal, kMaxHorizontalPorch, "The horizontal front porch parameter is too low\n",
       "The horizontal front porch parameter is too high\n"},
      {fields.hBackPorch, kMinHorizontal, kMaxHorizontalPorch, "The horizontal back porch parameter is too low\n",
       "The horizontal back porch parameter is too high\n"},
      {fields.hSync, kMinHorizontal, kMaxHorizontalSync, "The horizontal sync parameter is too low\n",
       "The horizontal sync parameter is too high\n"},
      {fields.vSync, kMinVertical, kMaxVerticalSync, "The vertical sync parameter is too low\n",
       "The vertical sync parameter is too high\n"},
      {fields.pixelClock, kMinPixelClock, MaxPixelClockKHz(maxPixelClockMHz), "The pixel clock parameter is too low\n",
       "The pixel clock parameter is too high\n"},
  };
  std::string texts;
  for (const FieldLimit& limit : limits) {
    if (limit.value < limit.lowest) texts += limit.tooLow;
    if (limit.value > limit.highest) texts += limit.tooHigh;
  }
  return texts;
}

// Display units back to timing units; saturates so that an absurd field cannot wrap into a plausible timing.
static LONG ToTimingUnits(LONG field, LONG z) { return ToLong(static_cast<LONGLONG>(field) * z); }

ApplyOutcome ApplyFields(const TimingFields& fields, const TimingContext& context, TimingBlock& timing) {
  // Nothing is written unless every limit holds, so a rejected apply leaves the timing as it was.
  std::string warning = CheckFieldLimits(fields, context.maxPixelClockMHz);
  if (!warning.empty()) return {false, warning};
  const LONG z = ZoomDivisor(context.zoom);
  timing.vFrontPorch = fields.vFrontPorch;
  timing.vBackPorch = fields.vBackPorch;
  timing.vSync = fields.vSync;
  timing.vDisp = fields.vDisp;
  timing.hFrontPorch = ToTimingUnits(fields.hFrontPorch, z);
  timing.hBackPorch = ToTimingUnits(fields.hBackPorch, z);
  timing.hSync = ToTimingUnits(fields.hSync, z);
  timing.hDisp = ToTimingUnits(fields.hDisp, z);
  // Multiplying back by the zoom gives a multiple of it: a field of 56 at zoom 2 becomes 112.
  timing.pixelClock = ToTimingUnits(fields.pixelClock, z);
  timing.hSyncPolarity = fields.hSyncChecked ? 0 : 1;
  timing.vSyncPolarity = fields.vSyncChecked ? 0 : 1;
  return {true, std::string()};
}
