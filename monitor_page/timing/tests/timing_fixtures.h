// Timings shared by the timing arithmetic's tests.
#pragma once

#include <string>

#include "timing_arithmetic.h"

namespace timing_test {

// 640 x 480 at 59.94 Hz: HT 800, VT 525.
inline TimingBlock Vga() {
  return TimingBlock{.pixelClock = 25175,
                     .hDisp = 640,
                     .hFrontPorch = 16,
                     .hSync = 96,
                     .hBackPorch = 48,
                     .hOverscan = 0,
                     .vDisp = 480,
                     .vFrontPorch = 10,
                     .vSync = 2,
                     .vBackPorch = 33,
                     .vOverscan = 0,
                     .overscanEnable = 0,
                     .interlaceEnable = 0,
                     .hSyncPolarity = 1,
                     .vSyncPolarity = 1};
}

// The same timing as the panel shows it at zoom 1, with the rates derived from the clock (60 Hz, 31 kHz).
inline TimingFields VgaFields() { return FieldsFromTiming(Vga(), 1); }

inline std::string Porches(const TimingBlock& t) {
  return "H " + std::to_string(t.hFrontPorch) + "/" + std::to_string(t.hBackPorch) + " V " + std::to_string(t.vFrontPorch) +
         "/" + std::to_string(t.vBackPorch) + " clock " + std::to_string(t.pixelClock);
}

inline std::string Rates(const TimingFields& f) {
  return "clock " + std::to_string(f.pixelClock) + " refresh " + std::to_string(f.refresh) + " line " +
         std::to_string(f.lineRate);
}

}  // namespace timing_test
