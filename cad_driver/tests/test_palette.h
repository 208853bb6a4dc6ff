// A 256-entry logical palette for the CAD driver's tests: each entry from `entry(index)`, or black.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <functional>
#include <map>

namespace cad_testing {

inline HPALETTE CreateTestPalette(const std::function<PALETTEENTRY(int index)>& entry) {
  auto* lp = static_cast<LOGPALETTE*>(std::calloc(1, sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY)));
  lp->palVersion = 0x300;
  lp->palNumEntries = 256;
  for (int i = 0; i < 256; ++i) lp->palPalEntry[i] = entry(i);
  HPALETTE palette = CreatePalette(lp);
  std::free(lp);
  return palette;
}

// Black but for the entries given.
inline HPALETTE CreateTestPalette(const std::map<int, COLORREF>& entries) {
  return CreateTestPalette([&](int i) {
    auto found = entries.find(i);
    COLORREF c = found == entries.end() ? RGB(0, 0, 0) : found->second;
    return PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), 0};
  });
}

}  // namespace cad_testing
