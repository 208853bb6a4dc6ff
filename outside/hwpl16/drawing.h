// What the adapter draws for posted packets. Each rendering context keeps its
// state (colour, line pattern, viewport, window, clip list); drawing packets
// become primitives in screen coordinates with their clip, which are drawn
// into the station's screen through GDI, so accelerated lines have exactly the
// pixels GDI's own lines have.
//
// The model: the clip rectangle packet (0x0002) sets the context's viewport,
// inclusive screen pixels, sent with both y values reduced by 1. A window
// packet (0x0102, 0x0702) sets the drawing coordinates that map onto the
// viewport: x0 to its left column, y0 to its bottom row (y grows upwards), with
// 16.16 scales (viewport width << 16) / (x1 - x0 + 1), likewise for y. Drawing
// is limited to the viewport and to the rectangles installed on the context's
// clip list (orvSetCL). Polylines draw the segments their masks select, each
// as GDI's LineTo draws it (end pixel left out); polygons of 3 or 4 points are
// filled as GDI's Polygon fills them. Segments that reach beyond 16-bit screen
// coordinates are not drawn.
#pragma once

#include <hwpl16_control.h>
#include <windows.h>

#include <map>
#include <vector>

namespace hwpl16 {

struct ContextState {
  bool hasColour = false;
  bool colourIsIndex = false;  // palette index (palette mode) or RGB
  DWORD colour = 0;            // index or COLORREF
  WORD linePattern = 0xFFFF;
  bool hasViewport = false;
  RECT viewport = {};  // inclusive
  bool hasWindow = false;
  LONG window[4] = {};
  DWORD clipList = 0;  // last installed with orvSetCL
  WORD fillPattern = 0, highlight = 0, surfaceMode = 0, bufferSelect = 0;
};

struct Primitive {
  bool filled = false;
  bool colourIsIndex = false;
  DWORD colour = 0;
  std::vector<POINT> points;  // a polyline run or a polygon, screen coordinates
  std::vector<RECT> clip;     // screen rectangles, right and bottom exclusive; empty: draw nothing
};

// Turns the packets of one post into primitives, updating the contexts.
// `clipRects` gives a clip list's installed (inclusive) rectangles, or NULL.
class PacketExecutor {
 public:
  using ClipLookup = const std::vector<RECT>* (*)(void* owner, DWORD clipList);
  PacketExecutor(std::map<DWORD, ContextState>& contexts, bool paletteMode, ClipLookup lookup, void* owner)
      : contexts_(contexts), paletteMode_(paletteMode), lookup_(lookup), owner_(owner) {}
  void Execute(const Packet& packet, std::vector<Primitive>& out);

 private:
  ContextState& At(DWORD context) { return contexts_[context]; }
  bool Map(const ContextState& state, LONG x, LONG y, POINT& screen) const;
  std::vector<RECT> ClipOf(const ContextState& state) const;
  void Polyline(const std::vector<WORD>& w, bool wide, std::vector<Primitive>& out);
  void Polygon(const std::vector<WORD>& w, bool wide, std::vector<Primitive>& out);

  std::map<DWORD, ContextState>& contexts_;
  bool paletteMode_;
  ClipLookup lookup_;
  void* owner_;
};

// Draws primitives into the station's screen with GDI.
void DrawPrimitives(const std::vector<Primitive>& primitives);

}  // namespace hwpl16
