/*
 * Turns the CAD program's colour numbers into RGB values and builds a 256-entry logical palette
 * from them, entry i being ColourNumberRgb(i); numbers 10 to 249 go through the private Hue
 * helper.
 */
#include "colours.h"

#include <windows.h>

#include <cmath>
#include <vector>

namespace cadhost {

namespace {

// hue 0 to 23 becomes h in [0, 6); its integer part picks a sextant of the colour wheel and x
// ramps within it. Hue 1 gives h 0.25 and x 0.25, so red 1 and green 0.25.
COLORREF Hue(int hue, double value, double saturation) {
  // Hue in steps of 15 degrees; full or half saturation; value scales all three.
  double h = hue * 15.0 / 60.0, x = 1 - std::fabs(std::fmod(h, 2.0) - 1);
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(h)) {
    case 0:
      r = 1, g = x;
      break;
    case 1:
      r = x, g = 1;
      break;
    case 2:
      g = 1, b = x;
      break;
    case 3:
      g = x, b = 1;
      break;
    case 4:
      r = x, b = 1;
      break;
    default:
      r = 1, b = x;
      break;
  }
  auto channel = [&](double c) {
    return static_cast<BYTE>(std::lround(255 * value * (1 - saturation + saturation * c)));
  };
  return RGB(channel(r), channel(g), channel(b));
}

}  // namespace

COLORREF ColourNumberRgb(int number) {
  static const COLORREF kBasic[10] = {RGB(0, 0, 0),       RGB(255, 0, 0),    RGB(255, 255, 0), RGB(0, 255, 0),
                                      RGB(0, 255, 255),   RGB(0, 0, 255),    RGB(255, 0, 255), RGB(255, 255, 255),
                                      RGB(128, 128, 128), RGB(192, 192, 192)};
  if (number < 0 || number > 255) return RGB(255, 255, 255);
  if (number < 10) return kBasic[number];
  if (number >= 250) {
    // 250 gives 51 and 255 gives 255.
    BYTE grey = static_cast<BYTE>(51 + (number - 250) * 204 / 5);
    return RGB(grey, grey, grey);
  }
  static const double kValues[5] = {1.0, 0.8, 0.6, 0.5, 0.3};
  // Example: 25 gives hue 1 and shade 5, so value 0.6 at half saturation: RGB(153, 96, 77).
  int hue = (number - 10) / 10, shade = (number - 10) % 10;
  return Hue(hue, kValues[shade / 2], shade % 2 ? 0.5 : 1.0);
}

HPALETTE CreateColourNumberPalette() {
  // LOGPALETTE already holds one entry, so 255 more make 256.
  std::vector<BYTE> storage(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
  LOGPALETTE* palette = reinterpret_cast<LOGPALETTE*>(storage.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = 256;
  for (int i = 0; i < 256; ++i) {
    COLORREF rgb = ColourNumberRgb(i);
    palette->palPalEntry[i] = {GetRValue(rgb), GetGValue(rgb), GetBValue(rgb), 0};
  }
  return CreatePalette(palette);
}

}  // namespace cadhost
