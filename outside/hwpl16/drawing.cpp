// Executing posted packets: context state, and drawing into the screen with
// the host's GDI (the same rasteriser as every program's lines and fills).
#include "drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace hwpl16 {
namespace {

// Largest magnitude a mapped coordinate may have on either axis; points beyond it fail to map, and
// it also bounds the clip used when no list is installed.
constexpr LONG kCoordinateLimit = 32767;

// Builds a 32-bit value from two words, low word first, so at + 1 must lie inside the vector.
DWORD Dword(const std::vector<WORD>& w, size_t at) { return w[at] | static_cast<DWORD>(w[at + 1]) << 16; }
LONG Signed16(WORD value) { return static_cast<SHORT>(value); }

// Turns a float colour channel into 0..255: zero, negatives and NaN give 0, values of 1 or more
// give 255, and 0.5 rounds to 128.
BYTE FloatComponent(DWORD bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  if (!(value > 0)) return 0;  // also NaN
  if (value >= 1) return 255;
  return static_cast<BYTE>(std::lround(value * 255.0f));
}

// The point of a polyline or polygon packet: x, y as 16-bit or 32-bit values.
void ReadPoint(const std::vector<WORD>& w, size_t at, bool wide, LONG& x, LONG& y) {
  // Wide points take four words (two 32-bit values) and narrow ones two words, sign-extended, so
  // 0xFFFF reads as -1.
  if (wide) {
    x = static_cast<LONG>(Dword(w, at));
    y = static_cast<LONG>(Dword(w, at + 2));
  } else {
    x = Signed16(w[at]);
    y = Signed16(w[at + 1]);
  }
}

bool Fits(const POINT& p) {
  return p.x >= -kCoordinateLimit && p.x <= kCoordinateLimit && p.y >= -kCoordinateLimit && p.y <= kCoordinateLimit;
}

}  // namespace

// With no window, packet coordinates are screen coordinates, accepted only inside the limit. With
// a window, its span is scaled onto the viewport in 16.16 fixed point and y is flipped, so the
// window's first y lands on the viewport's bottom. A window 0..99 wide on a viewport 0..199 wide
// gives a scale of 2 << 16, so x = 10 maps to 20. A window without a viewport, or an empty or
// inverted window, fails every point.
bool PacketExecutor::Map(const ContextState& state, LONG x, LONG y, POINT& screen) const {
  if (!state.hasWindow) {
    screen = {x, y};
    return Fits(screen);
  }
  RECT v = state.hasViewport ? state.viewport : RECT{0, 0, 0, 0};
  long long spanX = static_cast<long long>(state.window[2]) - state.window[0] + 1;
  long long spanY = static_cast<long long>(state.window[3]) - state.window[1] + 1;
  if (!state.hasViewport || spanX <= 0 || spanY <= 0) return false;
  unsigned long long scaleX = (static_cast<unsigned long long>(v.right - v.left + 1) << 16) / spanX;
  unsigned long long scaleY = (static_cast<unsigned long long>(v.bottom - v.top + 1) << 16) / spanY;
  long long dx = (static_cast<long long>(x) - state.window[0]) * static_cast<long long>(scaleX);
  long long dy = (static_cast<long long>(y) - state.window[1]) * static_cast<long long>(scaleY);
  long long sx = v.left + (dx >> 16);
  long long sy = v.bottom - (dy >> 16);
  if (sx < -kCoordinateLimit || sx > kCoordinateLimit || sy < -kCoordinateLimit || sy > kCoordinateLimit)
    return false;
  screen = {static_cast<LONG>(sx), static_cast<LONG>(sy)};
  return true;
}

// Builds the clip as half-open rectangles: an installed list found by the lookup has its inclusive
// right and bottom raised by 1, and without one a single rectangle spans the coordinate limit.
// With a viewport, each piece is intersected with it and empty results are dropped, so the result
// can be empty.
std::vector<RECT> PacketExecutor::ClipOf(const ContextState& state) const {
  std::vector<RECT> pieces;
  const std::vector<RECT>* installed = state.clipList ? lookup_(owner_, state.clipList) : nullptr;
  if (installed) {
    for (const RECT& r : *installed) pieces.push_back({r.left, r.top, r.right + 1, r.bottom + 1});
  } else {
    pieces.push_back({-kCoordinateLimit, -kCoordinateLimit, kCoordinateLimit, kCoordinateLimit});
  }
  if (!state.hasViewport) return pieces;
  RECT v = {state.viewport.left, state.viewport.top, state.viewport.right + 1, state.viewport.bottom + 1};
  std::vector<RECT> clipped;
  for (const RECT& p : pieces) {
    RECT r = {std::max(p.left, v.left), std::max(p.top, v.top), std::min(p.right, v.right),
              std::min(p.bottom, v.bottom)};
    if (r.left < r.right && r.top < r.bottom) clipped.push_back(r);
  }
  return clipped;
}

// Points come in groups of 32, each group preceded by a 32-bit mask; bit i % 32 says whether the
// segment ending at point i is drawn. Drawn segments in a row join into one primitive, and a
// hidden segment or an unmappable endpoint ends the run. Points A, B, C with mask bits 1 and 2 set
// give one three-point line.
void PacketExecutor::Polyline(const std::vector<WORD>& w, bool wide, std::vector<Primitive>& out) {
  ContextState& state = At(Dword(w, 2));
  size_t points = w[1];
  size_t perPoint = wide ? 4 : 2;
  std::vector<RECT> clip = ClipOf(state);
  Primitive run;
  auto finishRun = [&] {
    if (run.points.size() >= 2) out.push_back(run);
    run.points.clear();
  };
  run.colour = state.colour;
  run.colourIsIndex = state.colourIsIndex;
  run.clip = clip;
  // Without a colour, or with no clip area left, no point is read at all.
  if (!state.hasColour || clip.empty()) return;
  size_t at = 4;
  POINT previous = {};
  bool previousMapped = false;
  DWORD mask = 0;  // of the current group of up to 32 points
  for (size_t i = 0; i < points; ++i) {
    if (i % 32 == 0) {
      mask = Dword(w, at);
      at += 2;
    }
    LONG x, y;
    ReadPoint(w, at, wide, x, y);
    at += perPoint;
    POINT screen;
    bool mapped = Map(state, x, y, screen);
    bool drawn = i > 0 && (mask >> (i % 32) & 1) && mapped && previousMapped;
    if (drawn) {
      if (run.points.empty()) run.points.push_back(previous);
      run.points.push_back(screen);
    } else {
      finishRun();
    }
    // The previous point is kept even when it failed to map, so the segment that follows it is
    // skipped as well.
    previous = screen;
    previousMapped = mapped;
  }
  finishRun();
}

// A filled shape needs every point to map: one failure drops the whole polygon, unlike a polyline,
// and fewer than three points or an empty clip produce nothing.
void PacketExecutor::Polygon(const std::vector<WORD>& w, bool wide, std::vector<Primitive>& out) {
  ContextState& state = At(Dword(w, 2));
  if (!state.hasColour) return;
  Primitive shape;
  shape.filled = true;
  shape.colour = state.colour;
  shape.colourIsIndex = state.colourIsIndex;
  shape.clip = ClipOf(state);
  size_t perPoint = wide ? 4 : 2;
  for (size_t i = 0, at = 4; i < w[1]; ++i, at += perPoint) {
    LONG x, y;
    ReadPoint(w, at, wide, x, y);
    POINT screen;
    if (!Map(state, x, y, screen)) return;
    shape.points.push_back(screen);
  }
  if (shape.points.size() >= 3 && !shape.clip.empty()) out.push_back(std::move(shape));
}

// A packet needs at least four words, because words 2 and 3 name the context it acts on; that
// context is looked up before the opcode is examined, so even an unhandled opcode reaches At.
void PacketExecutor::Execute(const Packet& packet, std::vector<Primitive>& out) {
  const std::vector<WORD>& w = packet.words;
  if (w.size() < 4) return;
  ContextState& state = At(Dword(w, 2));
  switch (packet.opcode()) {
    // In palette mode the low byte of the first value is a palette index, resolved only when
    // drawing; otherwise three float channels become an RGB value.
    case 0x0402:  // colour
      state.hasColour = true;
      state.colourIsIndex = paletteMode_;
      state.colour = paletteMode_ ? (Dword(w, 4) & 0xFF)
                                   : RGB(FloatComponent(Dword(w, 4)), FloatComponent(Dword(w, 6)),
                                         FloatComponent(Dword(w, 8)));
      break;
    case 0x0800:
      state.linePattern = w[1];
      break;
    case 0x0002:  // clip rectangle: the viewport, y values sent reduced by 1
      state.hasViewport = true;
      state.viewport = {Signed16(w[4]), Signed16(w[5]) + 1, Signed16(w[6]), Signed16(w[7]) + 1};
      break;
    case 0x0102:
      state.hasWindow = true;
      for (int i = 0; i < 4; ++i) state.window[i] = Signed16(w[4 + i]);
      break;
    case 0x0702:
      state.hasWindow = true;
      // The wide window form reads four 32-bit values from words 4 to 11.
      for (int i = 0; i < 4; ++i) state.window[i] = static_cast<LONG>(Dword(w, 4 + 2 * i));
      break;
    case 0x0502:
      state.fillPattern = w[1];
      break;
    case 0x1600:
      state.highlight = w[1];
      break;
    case 0x1300:
      state.surfaceMode = w[1];
      break;
    case 0x0300:
      state.bufferSelect = w[1];
      break;
    case 0x0602:
      Polyline(w, false, out);
      break;
    case 0x0A02:
      Polyline(w, true, out);
      break;
    case 0x0302:
    case 0x0902:
      // Only three- or four-point polygons are handled; 0x0902 carries 32-bit points.
      if (w[1] == 3 || w[1] == 4) Polygon(w, packet.opcode() == 0x0902, out);
      break;
    default:
      break;  // state the stand-in keeps no model of (clear, fill colour, removed packets ...)
  }
}

// Palette indices are resolved against the system palette, read once for the whole batch. Each
// primitive's clip rectangles are merged into one region and selected; SelectClipRgn keeps its own
// copy, so the region can be deleted at once.
void DrawPrimitives(const std::vector<Primitive>& primitives) {
  if (primitives.empty()) return;
  // A DC on the whole display, so the points are taken as screen coordinates.
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  if (!screen) return;
  PALETTEENTRY system[256] = {};
  GetSystemPaletteEntries(screen, 0, 256, system);
  for (const Primitive& p : primitives) {
    COLORREF colour = p.colour;
    if (p.colourIsIndex) {
      const PALETTEENTRY& e = system[p.colour & 0xFF];
      colour = RGB(e.peRed, e.peGreen, e.peBlue);
    }
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& r : p.clip) {
      HRGN piece = CreateRectRgnIndirect(&r);
      CombineRgn(clip, clip, piece, RGN_OR);
      DeleteObject(piece);
    }
    SelectClipRgn(screen, clip);
    DeleteObject(clip);
    if (p.filled) {
      HBRUSH brush = CreateSolidBrush(colour);
      HGDIOBJ oldBrush = SelectObject(screen, brush);
      // The null pen lets only the brush paint the interior, so a fill draws no outline.
      HGDIOBJ oldPen = SelectObject(screen, GetStockObject(NULL_PEN));
      ::Polygon(screen, p.points.data(), static_cast<int>(p.points.size()));
      SelectObject(screen, oldPen);
      SelectObject(screen, oldBrush);
      DeleteObject(brush);
    } else {
      HPEN pen = CreatePen(PS_SOLID, 1, colour);
      HGDIOBJ oldPen = SelectObject(screen, pen);
      ::Polyline(screen, p.points.data(), static_cast<int>(p.points.size()));
      SelectObject(screen, oldPen);
      DeleteObject(pen);
    }
  }
  // Pens and brushes are put back before they are deleted, and the DC is deleted only after every
  // primitive is drawn.
  DeleteDC(screen);
}

}  // namespace hwpl16
