// The CAD program's 256 colour numbers: 1-7 the basic colours, 8 and 9 greys,
// 10-249 24 hues in five shades, each full and half saturated, 250-255 greys.
#pragma once

#include <windows.h>

namespace cadhost {

COLORREF ColourNumberRgb(int number);
// A logical palette of the 256 colour numbers (entry i = colour number i).
HPALETTE CreateColourNumberPalette();

}  // namespace cadhost
