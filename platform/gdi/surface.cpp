// Pixel storage: bitmaps of every depth, the screen's frame buffer and the
// 8-bpp system palette.
#include <host/adapter.h>
#include <host/station.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "gdi/objects.h"

namespace host::gdi {
namespace {

// Both members are made on first use. Reset drops both, and a mode change drops only the surface.
struct ScreenState {
  std::shared_ptr<Surface> surface;
  std::shared_ptr<ColourTable> palette;
};

ScreenState& Screen() {
  static ScreenState state;
  return state;
}

// The 20 static colours: 0-9 and 246-255 of the system palette.
constexpr BYTE kStatic[20][3] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},     {128, 0, 128},   {0, 128, 128},
    {192, 192, 192}, {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},
    {0, 255, 0},     {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

// Entries 10-245 start black. That is the range palette realisation hands out.
std::shared_ptr<ColourTable> DefaultSystemPalette() {
  auto table = std::make_shared<ColourTable>(256, RGBQUAD{0, 0, 0, 0});
  for (int i = 0; i < 20; ++i) {
    // The first ten go to 0-9, the last ten to 236+i: i=10 gives 246, i=19 gives 255.
    RGBQUAD& q = (*table)[i < 10 ? i : 236 + i];
    q.rgbRed = kStatic[i][0];
    q.rgbGreen = kStatic[i][1];
    q.rgbBlue = kStatic[i][2];
  }
  return table;
}

// Copies the top bits into the freed low bits, so the full scale maps to 255: 31 gives 248|7 =
// 255. Likewise Expand6(63) gives 252|3 = 255, and Expand5(12) gives 99.
int Expand5(DWORD v) { return static_cast<int>((v << 3) | (v >> 2)); }
int Expand6(DWORD v) { return static_cast<int>((v << 2) | (v >> 4)); }

void Reset() {
  Screen().surface.reset();
  Screen().palette.reset();
}

void Boot() {
  Reset();
  // The listener takes GdiLock() itself, since the adapter can fire at any time.
  host::adapter::AddListener([](host::adapter::Event event) {
    if (event != host::adapter::Event::ModeChanged) return;
    host::adapter::State s = host::adapter::CurrentState();
    GdiGuard guard(GdiLock());
    // A zoom or display-size change keeps the desktop's frame buffer; a new desktop or depth replaces it
    // (remade at the new size and depth on next use).
    auto& surface = Screen().surface;
    // Only the surface is dropped. The system palette and its realised colours survive a mode
    // change.
    if (surface && (surface->width != s.desktopWidth || surface->height != s.desktopHeight ||
                    surface->bpp != s.bitsPerPixel))
      surface.reset();
  });
}

const bool kRegistered = [] {
  RegisterStationHook(StationStage::Graphics, Boot, Reset);
  return true;
}();

}  // namespace

// Recursive because locked functions call others that lock again; for example, ScreenSurface calls
// SystemPalette.
std::recursive_mutex& GdiLock() {
  static std::recursive_mutex lock;
  return lock;
}

// Nothing is bounds-checked, so callers pass coordinates inside the surface. 1-bpp reads the most
// significant bit first, 4-bpp the high nibble first, and wider pixels are little-endian. Any
// other depth is read as 32-bit with the top byte masked off.
DWORD Surface::Get(int x, int y) const {
  const BYTE* row = Row(y);
  switch (bpp) {
    case 1:
      return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
      return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    case 8:
      return row[x];
    case 16:
      return row[2 * x] | (row[2 * x + 1] << 8);
    case 24:
      return row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    default: {
      DWORD v;
      std::memcpy(&v, row + 4 * x, 4);
      return v & 0x00FFFFFF;
    }
  }
}

void Surface::Put(int x, int y, DWORD pixel) {
  BYTE* row = Row(y);
  switch (bpp) {
    case 1: {
      BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
      row[x >> 3] = (pixel & 1) ? row[x >> 3] | bit : row[x >> 3] & ~bit;
      break;
    }
    case 4:
      row[x >> 1] = (x & 1) ? (row[x >> 1] & 0xF0) | (pixel & 0x0F) : (row[x >> 1] & 0x0F) | ((pixel & 0x0F) << 4);
      break;
    case 8:
      row[x] = static_cast<BYTE>(pixel);
      break;
    case 16:
      row[2 * x] = static_cast<BYTE>(pixel);
      row[2 * x + 1] = static_cast<BYTE>(pixel >> 8);
      break;
    case 24:
      row[3 * x] = static_cast<BYTE>(pixel);
      row[3 * x + 1] = static_cast<BYTE>(pixel >> 8);
      row[3 * x + 2] = static_cast<BYTE>(pixel >> 16);
      break;
    default: {
      DWORD v = pixel & 0x00FFFFFF;
      std::memcpy(row + 4 * x, &v, 4);
    }
  }
}

// An empty or reversed span writes nothing. 8, 16 and 32 bpp fill whole units at once, and the
// other depths go pixel by pixel through Put.
void Surface::FillSpan(int y, int x0, int x1, DWORD pixel) {
  if (x0 >= x1) return;
  BYTE* row = Row(y);
  switch (bpp) {
    case 8:
      std::memset(row + x0, static_cast<int>(pixel & 0xFF), x1 - x0);
      break;
    case 16:
      std::fill_n(reinterpret_cast<WORD*>(row) + x0, x1 - x0, static_cast<WORD>(pixel));
      break;
    case 32:
      std::fill_n(reinterpret_cast<DWORD*>(row) + x0, x1 - x0, pixel & 0x00FFFFFF);
      break;
    default:
      for (int x = x0; x < x1; ++x) Put(x, y, pixel);
  }
}

DWORD Surface::FromColour(COLORREF colour) const {
  int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  switch (bpp) {
    case 16:
      // Channels are truncated, not rounded, to 5-6-5 or 5-5-5 bits.
      return rgb565 ? ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3) : ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    case 24:
    case 32:
      return (r << 16) | (g << 8) | b;
    default:
      break;
  }
  // With no colour table, a grey sum of 384 or more gives Mask() and anything lower gives 0.
  // RGB(128,128,128) sums to exactly 384, so it gives Mask().
  if (!colours || colours->empty()) return (r + g + b) >= 384 ? Mask() : 0;
  DWORD best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  // Only the first 1 << bpp table entries can be addressed by a pixel. The scan stops at the first
  // exact match.
  int count = std::min<int>(static_cast<int>(colours->size()), 1 << bpp);
  for (int i = 0; i < count; ++i) {
    const RGBQUAD& q = (*colours)[i];
    int dr = q.rgbRed - r, dg = q.rgbGreen - g, db = q.rgbBlue - b;
    int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<DWORD>(i);
      if (distance == 0) break;
    }
  }
  return best;
}

COLORREF Surface::ToColour(DWORD pixel) const {
  switch (bpp) {
    case 16:
      if (rgb565) return RGB(Expand5((pixel >> 11) & 31), Expand6((pixel >> 5) & 63), Expand5(pixel & 31));
      return RGB(Expand5((pixel >> 10) & 31), Expand5((pixel >> 5) & 31), Expand5(pixel & 31));
    case 24:
    case 32:
      return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    default:
      break;
  }
  // Without a table, or past its end, the pixel's low bit picks white or black.
  if (!colours || pixel >= colours->size()) return (pixel & 1) ? RGB(255, 255, 255) : RGB(0, 0, 0);
  const RGBQUAD& q = (*colours)[pixel];
  return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// Rounds the row's bits up to whole units of rowAlign bytes. For example, width 3 at 24 bpp with
// 4-byte alignment gives (72+31)/32*4 = 12 bytes.
int RowBytes(int width, int bpp, int rowAlign) {
  int bits = rowAlign * 8;
  return static_cast<int>((static_cast<long long>(width) * bpp + bits - 1) / bits * rowAlign);
}

std::shared_ptr<Surface> MakeSurface(int width, int height, int bpp, bool rgb565, bool bottomUp, int rowAlign) {
  // Null for sizes outside 1-32767, an unsupported depth, or storage over 256 MiB. The new storage
  // is zero-filled.
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
  long long bytes = static_cast<long long>(RowBytes(width, bpp, rowAlign)) * height;
  if (bytes > (256ll << 20)) return nullptr;  // more than any bitmap of the system needs
  auto s = std::make_shared<Surface>();
  s->width = width;
  s->height = height;
  s->bpp = bpp;
  s->rgb565 = rgb565 && bpp == 16;
  s->bottomUp = bottomUp;
  s->stride = RowBytes(width, bpp, rowAlign);
  s->storage.assign(static_cast<size_t>(bytes), 0);
  // 1-bpp gets a black and white table. Other depths start without one, so their palette-based
  // pixels fall back to the colour-table-less rules.
  if (bpp == 1) s->colours = std::make_shared<ColourTable>(ColourTable{{0, 0, 0, 0}, {255, 255, 255, 0}});
  return s;
}

// Made on first use. Every caller shares the same table, so Realize and AnimatePalette change the
// colours every holder sees.
std::shared_ptr<ColourTable> SystemPalette() {
  GdiGuard guard(GdiLock());
  if (!Screen().palette) Screen().palette = DefaultSystemPalette();
  return Screen().palette;
}

// Read fresh from the adapter on each call, without taking GdiLock().
int ScreenDepth() { return host::adapter::CurrentState().bitsPerPixel; }

std::shared_ptr<Surface> ScreenSurface() {
  GdiGuard guard(GdiLock());
  if (!Screen().surface) {
    host::adapter::State s = host::adapter::CurrentState();
    // The screen buffer is top-down, with rows padded to 4 bytes, and uses 5-6-5 at 16 bpp.
    Screen().surface = MakeSurface(s.desktopWidth, s.desktopHeight, s.bitsPerPixel, true, false, 4);
    // An 8-bpp screen uses the system palette as its colour table, so realising a palette changes
    // how its pixels read back.
    if (Screen().surface && s.bitsPerPixel == 8) Screen().surface->colours = SystemPalette();
  }
  return Screen().surface;
}

}  // namespace host::gdi
