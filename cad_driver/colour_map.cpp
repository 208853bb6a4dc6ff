// Colour codes to the values colour packets carry: the special colours, the
// device XOR colour and the colour mapping table (RGB in true colour, nearest
// system palette index in palette mode).
#include <windows.h>

#include <cstring>

#include "hardware_internal.h"

namespace cad_hw {
namespace {

// Codes run from -18 to 255: 0 to 255 index the map, -1 selects the XOR colour, and -2 to -18 are
// the special colours; any other code becomes colour 1.
constexpr int kLowestCode = -18;
constexpr int kHighestCode = 255;
constexpr int kOutOfRangeColour = 1;
// Codes -2, -3, ... -18.
const int kSpecialColours[17] = {0, 5, 7, 8, 7, 1, 8, 7, 5, 8, 7, 5, 8, 9, 0, 8, 8};
// Larger than any distance between two colours (3 x 255 x 255).
constexpr long kNoDistance = 260100;

// One process-wide set: the map CadBuildColourMap fills, and the XOR colour with its
// system-palette index for palette mode.
struct ColourState {
  DWORD map[256] = {};
  COLORREF xorColour = RGB(255, 255, 255);
  UINT xorIndex = 255;
};

ColourState& Colours() {
  static ColourState state;
  return state;
}

long Distance(const PALETTEENTRY& e, BYTE r, BYTE g, BYTE b) {
  long dr = e.peRed - r, dg = e.peGreen - g, db = e.peBlue - b;
  return dr * dr + dg * dg + db * db;
}

// The smallest squared RGB distance wins, and on a tie the lower index wins; with no system
// entries the answer is index 0.
UINT Nearest(const PALETTEENTRY* system, UINT count, BYTE r, BYTE g, BYTE b) {
  UINT best = 0;
  long bestDistance = kNoDistance;
  for (UINT i = 0; i < count; ++i) {
    long d = Distance(system[i], r, g, b);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

UINT SystemPalette(HDC dc, PALETTEENTRY* entries) {
  std::memset(entries, 0, 256 * sizeof(PALETTEENTRY));
  UINT count = dc ? GetSystemPaletteEntries(dc, 0, 256, entries) : 0;
  return count > 256 ? 256 : count;
}

float Component(DWORD rgb, int shift) { return static_cast<float>((rgb >> shift) & 0xFF) / 255.0f; }

DWORD FloatBits(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

bool PaletteMode() { return Hw().description.paletteMode != FALSE; }

}  // namespace
}  // namespace cad_hw

using namespace cad_hw;

extern "C" {

// Indexes the table by -2 - code: -2 gives entry 0, -5 gives entry 3 (colour 8), and -18 gives
// entry 16.
int CadSpecialColour(int code) {
  if (code > -2 || code < kLowestCode) return kOutOfRangeColour;
  return kSpecialColours[-2 - code];
}

// Only -1 stays negative after this, so it alone reaches the XOR colour in CadColourValue.
int CadResolveColourCode(int code) {
  if (code < kLowestCode || code > kHighestCode) return kOutOfRangeColour;
  if (code < -1) return CadSpecialColour(code);
  return code;
}

// True colour stores each logical palette entry as RGB, all zero without a palette. Palette mode
// stores the nearest system index and answers FALSE when no system entries were read, which leaves
// every entry at 0.
BOOL CadBuildColourMap(HDC dc, HPALETTE palette) {
  ColourState& colours = Colours();
  PALETTEENTRY entries[256] = {};
  if (palette) GetPaletteEntries(palette, 0, 256, entries);
  if (!PaletteMode()) {
    for (UINT i = 0; i < 256; ++i) colours.map[i] = RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue);
    return TRUE;
  }
  PALETTEENTRY system[256];
  UINT count = SystemPalette(dc, system);
  for (UINT i = 0; i < 256; ++i)
    colours.map[i] = Nearest(system, count, entries[i].peRed, entries[i].peGreen, entries[i].peBlue);
  return count != 0;
}

DWORD CadColourMapEntry(UINT index) { return index < 256 ? Colours().map[index] : 0; }

// A PALETTEINDEX value (high byte 1) gives its own index, or 0 above 255; any other value is
// matched against the system palette.
UINT CadNearestSystemIndex(HDC dc, COLORREF colour) {
  if ((colour >> 24) == 0x01) {
    UINT index = LOWORD(colour);
    return index < 256 ? index : 0;
  }
  PALETTEENTRY system[256];
  UINT count = SystemPalette(dc, system);
  return Nearest(system, count, GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

void CadSetXorColour(HDC dc, COLORREF colour) {
  Colours().xorColour = colour;
  Colours().xorIndex = CadNearestSystemIndex(dc, colour);
}

DWORD CadColourValue(int code) {
  ColourState& colours = Colours();
  int resolved = CadResolveColourCode(code);
  if (PaletteMode()) return resolved < 0 ? colours.xorIndex : colours.map[resolved];
  return resolved < 0 ? (colours.xorColour & 0xFFFFFF) : colours.map[resolved];
}

// True colour sends red, green and blue as floats in 0..1, so RGB(255, 51, 0) gives 1.0, 0.2 and
// 0.0. Palette mode sends the index and two zeros.
void CadColourValues(int code, DWORD values[3]) {
  DWORD value = CadColourValue(code);
  if (PaletteMode()) {
    values[0] = value;
    values[1] = values[2] = 0;
    return;
  }
  DWORD rgb = value;
  values[0] = FloatBits(Component(rgb, 0));
  values[1] = FloatBits(Component(rgb, 8));
  values[2] = FloatBits(Component(rgb, 16));
}

// Word 0 holds the opcode and word 1 a zero; words 2-3 hold the context, then from word 4 come the
// three values, two words each.
UINT CadBuildColourPacket(WORD* out, DWORD context, int code) {
  out[0] = CAD_OP_COLOUR;
  out[1] = 0;
  PutContext(out + 2, context);
  DWORD values[3];
  CadColourValues(code, values);
  for (int i = 0; i < 3; ++i) PutDword(out + 4 + 2 * i, values[i]);
  return CAD_COLOUR_PACKET_WORDS;
}

// Resolved codes are compared, so -3 after 5 (both colour 5), or 300 after 1, emits nothing.
// Without a current context nothing is emitted and lastColour is left as it was.
UINT CadBuildColourPacketIfChanged(WORD* out, int code) {
  CadSurface* surface = CadCurrentSurface();
  DWORD context = CadCurrentContext();
  if (!context) return 0;
  SHORT resolved = static_cast<SHORT>(CadResolveColourCode(code));
  if (surface->lastColour == resolved) return 0;
  surface->lastColour = resolved;
  return CadBuildColourPacket(out, context, code);
}

}  // extern "C"
