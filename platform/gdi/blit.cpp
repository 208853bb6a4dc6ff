// The pixel engine: brushes as pixels, clipped spans, and the blits with
// ternary raster operations, colour conversion and stretching.
#include <algorithm>
#include <cstring>
#include <functional>

#include <host/thunk16.h>

#include "gdi/paint.h"

namespace host::gdi {
namespace {

// 8 x 8 hatch patterns, one byte per row, bit 7 the leftmost pixel.
constexpr BYTE kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // HS_HORIZONTAL
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // HS_BDIAGONAL
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},  // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // HS_DIAGCROSS
};

// Decides whether pixel values can move between the two surfaces unchanged. Depth and the rgb565
// flag must match. Above 8 bpp no palette is involved. At 8 bpp or less it also accepts a shared
// palette, two non-DIB monochrome surfaces, or two palettes of equal length whose entries agree on
// red, green and blue (rgbReserved is ignored). If only one side has a palette, it fails.
bool SameFormat(const Surface& a, const Surface& b) {
  if (a.bpp != b.bpp || a.rgb565 != b.rgb565) return false;
  if (a.bpp > 8) return true;
  if (a.colours == b.colours) return true;
  if (a.bpp == 1 && !a.dib && !b.dib) return true;
  return a.colours && b.colours && a.colours->size() == b.colours->size() &&
         std::equal(a.colours->begin(), a.colours->end(), b.colours->begin(), [](const RGBQUAD& x, const RGBQUAD& y) {
           return x.rgbRed == y.rgbRed && x.rgbGreen == y.rgbGreen && x.rgbBlue == y.rgbBlue;
         });
}

// Source pixel to destination pixel, with the monochrome rules of the DCs.
class Converter {
 public:
  // The branches are tested in order, so a pair that SameFormat accepts is always Same, even when
  // both sides are monochrome. For example, a DIB 4-bpp source into a 16-bpp destination reaches
  // the palette branch and builds a 16-entry table.
  Converter(const Target& dst, const BlitSource& src) : s_(*src.surface), d_(*dst.surface) {
    if (SameFormat(s_, d_)) {
      kind_ = Kind::Same;
    } else if (s_.bpp == 1 && !s_.dib) {
      kind_ = Kind::Table;  // mono to colour: 0 takes the text colour, 1 the background colour
      table_ = {ColourToPixel(dst.dc, d_, dst.dc.a().textColor), ColourToPixel(dst.dc, d_, dst.dc.a().bkColor)};
    } else if (d_.bpp == 1 && !d_.dib && src.hasBkPixel) {
      kind_ = Kind::ToMono;  // colour to mono: the source's background colour becomes 1
      bk_ = src.bkPixel;
    } else if (s_.bpp <= 8) {
      kind_ = Kind::Table;
      // One entry per possible source value, each looked up through the source palette colour and
      // re-encoded for the destination: 1 << 8 gives 256 entries at 8 bpp.
      for (DWORD i = 0; i < (1u << s_.bpp); ++i) table_.push_back(d_.FromColour(s_.ToColour(i)));
    } else {
      kind_ = Kind::Colour;
    }
  }
  bool same() const { return kind_ == Kind::Same; }
  // Not const because the Colour kind updates its one-entry cache. Samplers therefore hold a
  // non-const Converter&. A Table lookup past the end yields 0.
  DWORD operator()(DWORD v) {
    switch (kind_) {
      case Kind::Same:
        return v;
      case Kind::Table:
        return v < table_.size() ? table_[v] : 0;
      case Kind::ToMono:
        return v == bk_ ? 1 : 0;
      default:
        // Caches the last input and output, so a run of equal source pixels costs one
        // ToColour/FromColour round trip.
        if (!cached_ || v != lastIn_) {
          lastIn_ = v;
          lastOut_ = d_.FromColour(s_.ToColour(v));
          cached_ = true;
        }
        return lastOut_;
    }
  }

 private:
  enum class Kind { Same, Table, ToMono, Colour } kind_;
  // Both references point at surfaces owned elsewhere. The Converter must not outlive them. In
  // Blit the overlap copy lives until the function returns.
  const Surface& s_;
  const Surface& d_;
  std::vector<DWORD> table_;
  DWORD bk_ = 0, lastIn_ = 0, lastOut_ = 0;
  bool cached_ = false;
};

// Source offsets for each destination column of a stretch: the block [first, last) it covers.
struct Axis {
  std::vector<int> first, last;
};
// For each destination index this gives a half-open source block. When shrinking, it is the exact
// share: 10 source onto 4 destination gives [0,2), [2,5), [5,7), [7,10). Otherwise it is the one
// pixel under the destination pixel's centre: 2 onto 5 gives 0, 0, 1, 1, 1, and equal lengths give
// [i, i+1).
Axis MapAxis(int dstLength, int srcLength, bool flip) {
  Axis axis;
  axis.first.resize(dstLength);
  axis.last.resize(dstLength);
  for (int i = 0; i < dstLength; ++i) {
    long long a = static_cast<long long>(i) * srcLength / dstLength;
    long long b = static_cast<long long>(i + 1) * srcLength / dstLength;
    long long centre = (2ll * i + 1) * srcLength / (2ll * dstLength);
    if (b <= a) b = a + 1;
    int f = static_cast<int>(srcLength > dstLength ? a : centre),
        l = static_cast<int>(srcLength > dstLength ? b : centre + 1);
    // Mirrors the block within the source length, e.g. [0,2) of 10 becomes [8,10). Each block
    // stays ascending.
    if (flip) {
      int nf = srcLength - l, nl = srcLength - f;
      f = nf;
      l = nl;
    }
    axis.first[i] = f;
    axis.last[i] = l;
  }
  return axis;
}

// A negative extent runs from x down to x + w, x included and x + w left out (the mirroring idiom
// StretchBlt(dc, w - 1, 0, -w, ...) fills [0, w)).
void Normalise(int& x, int& w, bool& flip) {
  // Example: x 9, w -10 becomes x 0, w 10 with the flip toggled. Toggling rather than setting
  // means a negative destination extent and a negative source extent on one axis cancel out.
  if (w < 0) {
    x += w + 1;
    w = -w;
    flip = !flip;
  }
}

// The result may be empty or inverted (left >= right). Callers either test for that or rely on
// their loops running zero times.
RECT Intersect(const RECT& a, const RECT& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Unstretched, unmirrored SRCCOPY between surfaces of one format of 8 bpp or more: row by row.
bool CanCopyPlain(const Surface& d, unsigned code, const Converter& convert) {
  // Needs the Same conversion and whole-byte pixels, so rows can be moved with memmove. Mirroring
  // and stretching are ruled out by the caller.
  return code == kRop3Source && convert.same() && d.bpp >= 8;
}

void CopyPlain(Target& dst, const RECT& destRect, const Surface& s, int dx, int dy, int sx, int sy) {
  Surface& d = *dst.surface;
  // The source surface's bounds moved into destination coordinates, so parts that would read
  // outside the source are dropped. Example: dx 10, sx 2, width 5 covers destination x [8,13).
  RECT sourceInDest = Intersect(destRect, {dx - sx, dy - sy, dx - sx + s.width, dy - sy + s.height});
  int bytesPerPixel = d.bpp / 8;
  for (const RECT& c : dst.clip.rects) {
    RECT part = Intersect(c, sourceInDest);
    if (part.left >= part.right || part.top >= part.bottom) continue;
    // Where the clipped piece starts in the source. The offset from dx/dy carries over unchanged
    // because nothing is stretched.
    int fromX = sx + part.left - dx, fromY = sy + part.top - dy;
    size_t n = static_cast<size_t>(part.right - part.left) * bytesPerPixel;
    for (int y = part.top; y < part.bottom; ++y)
      std::memmove(d.Row(y) + part.left * bytesPerPixel, s.Row(fromY + (y - part.top)) + fromX * bytesPerPixel, n);
  }
}

// Where a stretch reads: each destination column and row maps to a block of the source.
struct SourceBlocks {
  const Surface& s;
  int sx, sy;
  const Axis& xs;
  const Axis& ys;
  // The block's first pixel; false where it lies outside the source.
  bool Origin(int i, int j, int& x0, int& y0) const {
    x0 = sx + xs.first[i];
    y0 = sy + ys.first[j];
    return x0 >= 0 && y0 >= 0 && x0 < s.width && y0 < s.height;
  }
  int EndX(int i) const { return std::min(sx + xs.last[i], s.width); }
  int EndY(int j) const { return std::min(sy + ys.last[j], s.height); }
};

// SRCCOPY stretched between 32-bpp surfaces of one format: nearest pixels straight from the source rows.
bool CanCopyRows32(const Surface& d, unsigned code, const Converter& convert) {
  return code == kRop3Source && convert.same() && d.bpp == 32;
}

// Takes only the first pixel of each block, with no combining. The source row is fetched once per
// destination row. Destination pixels whose source pixel falls outside the source keep their old
// value.
void CopyRows32(Target& dst, const RECT& destRect, int dx, int dy, const SourceBlocks& blocks) {
  Surface& d = *dst.surface;
  const Surface& s = blocks.s;
  for (const RECT& c : dst.clip.rects) {
    RECT part = Intersect(c, destRect);
    for (int y = part.top; y < part.bottom; ++y) {
      int row = blocks.sy + blocks.ys.first[y - dy];
      if (row < 0 || row >= s.height) continue;
      const DWORD* in = reinterpret_cast<const DWORD*>(s.Row(row));
      DWORD* out = reinterpret_cast<DWORD*>(d.Row(y));
      for (int x = part.left; x < part.right; ++x) {
        int col = blocks.sx + blocks.xs.first[x - dx];
        if (col >= 0 && col < s.width) out[x] = in[col];
      }
    }
  }
}

// COLORONCOLOR, and every mode the others leave: the block's first pixel.
struct NearestSampler {
  const SourceBlocks& blocks;
  Converter& convert;
  // Returning false makes BlitSampled leave that destination pixel as it was.
  bool operator()(int i, int j, DWORD& out) const {
    int x0, y0;
    if (!blocks.Origin(i, j, x0, y0)) return false;
    out = convert(blocks.s.Get(x0, y0));
    return true;
  }
};

// BLACKONWHITE (AND: black wins) and WHITEONBLACK (OR: white wins) on a monochrome source: the block's
// pixels combined, so thin lines survive a shrink.
template <class Combine>
struct CombiningSampler {
  const SourceBlocks& blocks;
  Converter& convert;
  // The first pixel is combined with itself again in the loop, which changes nothing for AND or
  // OR. Combining happens on raw source values before conversion. Example: a block of 1, 0, 1
  // gives 0 under AND and 1 under OR.
  bool operator()(int i, int j, DWORD& out) const {
    int x0, y0;
    if (!blocks.Origin(i, j, x0, y0)) return false;
    const Surface& s = blocks.s;
    DWORD v = s.Get(x0, y0);
    int x1 = blocks.EndX(i), y1 = blocks.EndY(j);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) v = Combine{}(v, s.Get(x, y));
    out = convert(v);
    return true;
  }
};
using BlackOnWhiteSampler = CombiningSampler<std::bit_and<DWORD>>;
using WhiteOnBlackSampler = CombiningSampler<std::bit_or<DWORD>>;

// HALFTONE on a shrink: the block's average colour.
struct AverageSampler {
  const SourceBlocks& blocks;
  const Surface& d;
  // Averages in COLORREF terms and re-encodes with the destination's FromColour, so the Converter
  // and its monochrome rules play no part here. At least one pixel is always summed (see Origin),
  // so n is never zero. Division truncates: 0x00FF0000 and 0 average to red 127.
  bool operator()(int i, int j, DWORD& out) const {
    int x0, y0;
    if (!blocks.Origin(i, j, x0, y0)) return false;
    const Surface& s = blocks.s;
    int x1 = blocks.EndX(i), y1 = blocks.EndY(j);
    unsigned r = 0, g = 0, b = 0, n = 0;
    for (int y = y0; y < y1; ++y) {
      // Reads red from bits 16 to 23, green from bits 8 to 15 and blue from the low byte, without
      // going through ToColour.
      if (s.bpp == 32) {  // fast path: channels straight from the pixels
        const DWORD* row = reinterpret_cast<const DWORD*>(s.Row(y));
        for (int x = x0; x < x1; ++x, ++n) {
          r += (row[x] >> 16) & 0xFF;
          g += (row[x] >> 8) & 0xFF;
          b += row[x] & 0xFF;
        }
        continue;
      }
      for (int x = x0; x < x1; ++x, ++n) {
        COLORREF c = s.ToColour(s.Get(x, y));
        r += GetRValue(c);
        g += GetGValue(c);
        b += GetBValue(c);
      }
    }
    out = d.FromColour(RGB(r / n, g / n, b / n));
    return true;
  }
};

// Every destination pixel in the clip: the sampled source pixel, combined with pattern and destination by the code.
template <class Sampler>
void BlitSampled(Target& dst, const RECT& destRect, int dx, int dy, unsigned code, const BrushPixels& pattern,
                 const Sampler& sample) {
  // Indices into the block maps are destination coordinates minus dx/dy, in the range [0, dw) and
  // [0, dh). p stays 0 when the brush gives no pixel there. The mask keeps the result within the
  // destination's depth. Plain SRCCOPY skips both Rop3 and the destination read.
  Surface& d = *dst.surface;
  DWORD mask = d.Mask();
  for (const RECT& c : dst.clip.rects) {
    RECT part = Intersect(c, destRect);
    for (int y = part.top; y < part.bottom; ++y) {
      int j = y - dy;
      for (int x = part.left; x < part.right; ++x) {
        DWORD sv;
        if (!sample(x - dx, j, sv)) continue;
        DWORD p = 0;
        pattern.At(x, y, p);
        d.Put(x, y, (code == kRop3Source ? sv : Rop3(code, p, sv, d.Get(x, y))) & mask);
      }
    }
  }
}

}  // namespace

// Fills dc, then surface, then the clip, which needs the DC. It fails for an unknown handle or a
// DC without a surface, possibly leaving the target partly filled.
bool OpenTarget(HDC hdc, Target& target) {
  target.dc = LookupDcState(hdc);
  if (!target.dc) return false;
  target.surface = target.dc.surface();
  if (!target.surface) return false;
  target.clip = EffectiveClip(target.dc);
  return true;
}

// The value must already be a pixel in the destination's format.
BrushPixels SolidPixels(DWORD value) {
  BrushPixels b;
  b.none = false;
  b.solid = true;
  b.value = value;
  return b;
}

// For a missing handle or BS_NULL, the default BrushPixels is returned untouched. A solid brush
// becomes one pixel value. Hatched and pattern brushes become a w by h tile anchored at orgX/orgY.
BrushPixels RealizeBrush(const DcRef& dc, const Surface& surface, HBRUSH handle, bool transparentHatch) {
  BrushPixels b;
  auto brush = LookupAs<BrushObject>(handle);
  if (!brush || brush->brush.lbStyle == BS_NULL) return b;
  const LOGBRUSH& lb = brush->brush;
  if (lb.lbStyle == BS_SOLID) return SolidPixels(ColourToPixel(dc, surface, lb.lbColor));
  b.none = false;
  // Anchor in surface coordinates: the DC origin plus the DC's brush origin.
  b.orgX = dc.state->origin.x + dc.a().brushOrg.x;
  b.orgY = dc.state->origin.y + dc.a().brushOrg.y;
  if (lb.lbStyle == BS_HATCHED) {
    b.w = b.h = 8;
    DWORD fore = ColourToPixel(dc, surface, lb.lbColor), back = ColourToPixel(dc, surface, dc.a().bkColor);
    // Gaps are marked not opaque only when the caller asks for transparent hatches and the
    // background mode is not OPAQUE. Blit always passes false, so its hatch gaps take the
    // background colour.
    bool gapsShow = !transparentHatch || dc.a().bkMode == OPAQUE;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        // lbHatch % 6 keeps the index inside the six-row table. Shifting by 7 - x makes x 0 read
        // bit 7.
        bool line = (kHatch[lb.lbHatch % 6][y] >> (7 - x)) & 1;
        b.pixels.push_back(line ? fore : back);
        b.opaque.push_back(line || gapsShow);
      }
    return b;
  }
  // Every other style reaches here, so the brush's pattern surface is dereferenced as present.
  // Non-DIB monochrome tiles map 0 to the text colour and 1 to the background colour, as Converter
  // does. Every tile pixel is opaque.
  const Surface& p = *brush->pattern;
  b.w = p.width;
  b.h = p.height;
  DWORD zero = ColourToPixel(dc, surface, dc.a().textColor), one = ColourToPixel(dc, surface, dc.a().bkColor);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      DWORD v = p.Get(x, y);
      if (p.bpp == 1 && !p.dib)
        v = v ? one : zero;
      else if (!SameFormat(p, surface))
        v = surface.FromColour(p.ToColour(v));
      b.pixels.push_back(v);
      b.opaque.push_back(1);
    }
  return b;
}

void PlotRop2(Target& t, int x, int y, DWORD pixel, int rop2) {
  if (!t.clip.Contains(x, y)) return;
  Surface& s = *t.surface;
  // Because & binds tighter than ?:, the mask applies only to the combined R2 result. R2_COPYPEN
  // writes the pixel as given.
  s.Put(x, y, rop2 == R2_COPYPEN ? pixel : Rop2(rop2, pixel, s.Get(x, y)) & s.Mask());
}

// Fills the half-open span [x0, x1) on row y. Nothing happens for a null brush or an empty span.
void FillSpanRop2(Target& t, int y, int x0, int x1, const BrushPixels& paint, int rop2) {
  if (paint.none || x0 >= x1) return;
  Surface& s = *t.surface;
  DWORD mask = s.Mask();
  for (const RECT& r : t.clip.rects) {
    // Stops at the first rectangle that starts below y, which holds only if the clip rectangles
    // are ordered by top.
    if (r.top > y) break;
    if (y >= r.bottom) continue;
    int a = std::max<int>(x0, r.left), b = std::min<int>(x1, r.right);
    if (a >= b) continue;
    // A solid brush under R2_COPYPEN is written in one FillSpan call instead of pixel by pixel.
    if (paint.solid && rop2 == R2_COPYPEN) {
      s.FillSpan(y, a, b, paint.value);
      continue;
    }
    for (int x = a; x < b; ++x) {
      DWORD p;
      if (paint.At(x, y, p)) s.Put(x, y, rop2 == R2_COPYPEN ? p : Rop2(rop2, p, s.Get(x, y)) & mask);
    }
  }
}

void PatternRect(Target& t, const RECT& rect, const BrushPixels& pattern, unsigned rop3) {
  // Operations that ignore the pattern, such as inverting the destination, still run with a null
  // brush, using 0 as the pattern value.
  if (pattern.none && RopUsesPattern(rop3)) return;  // a null brush paints nothing
  Surface& s = *t.surface;
  DWORD mask = s.Mask();
  for (const RECT& c : t.clip.rects) {
    RECT r = Intersect(c, rect);
    if (r.left >= r.right || r.top >= r.bottom) continue;
    for (int y = r.top; y < r.bottom; ++y) {
      if (rop3 == kRop3Pattern && pattern.solid) {
        s.FillSpan(y, r.left, r.right, pattern.value);
        continue;
      }
      for (int x = r.left; x < r.right; ++x) {
        DWORD p = 0;
        pattern.At(x, y, p);
        // There is no source, so 0 fills the source operand of the ternary operation.
        s.Put(x, y, Rop3(rop3, p, 0, s.Get(x, y)) & mask);
      }
    }
  }
}

void Blit(Target& dst, int dx, int dy, int dw, int dh, const BlitSource* src, int sx, int sy, int sw, int sh, DWORD rop,
          int stretchMode) {
  // All coordinates here are surface coordinates. Extents may be negative and are normalised
  // below.
  unsigned code = Rop3Code(rop);
  // When the operation does not read the source, the source extents are set equal to the
  // destination's. That way the zero-extent test and the stretch test see no difference.
  bool useSource = RopUsesSource(code) && src && src->surface;
  if (!useSource) {
    sw = dw;
    sh = dh;
  }
  bool flipX = false, flipY = false;
  Normalise(dx, dw, flipX);
  Normalise(dy, dh, flipY);
  // The same flip flags serve source and destination, so mirroring on both sides of one axis
  // cancels out.
  Normalise(sx, sw, flipX);
  Normalise(sy, sh, flipY);
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return;
  Surface& d = *dst.surface;
  BrushPixels pattern;
  // The brush is realised only when the operation reads the pattern. Otherwise pattern stays
  // default and is never consulted.
  if (RopUsesPattern(code)) pattern = RealizeBrush(dst.dc, d, static_cast<HBRUSH>(dst.dc.a().brush.handle()), false);
  RECT destRect{dx, dy, dx + dw, dy + dh};
  if (!useSource) {
    PatternRect(dst, destRect, pattern, code);
    return;
  }
  // A source that overlaps its destination is read from a copy of itself.
  std::shared_ptr<Surface> copy;
  const Surface* s = src->surface;
  if (s == &d) {
    // A full copy taken before any write means every read sees the original pixels. copy keeps it
    // alive for the rest of the call.
    copy = std::make_shared<Surface>(*s);
    s = copy.get();
  }
  // The caller's BlitSource is copied with only the surface swapped, so bkPixel and hasBkPixel
  // carry over.
  BlitSource source = *src;
  source.surface = s;
  Converter convert(dst, source);
  bool stretched = sw != dw || sh != dh;
  if (!stretched && !flipX && !flipY && CanCopyPlain(d, code, convert)) {
    CopyPlain(dst, destRect, *s, dx, dy, sx, sy);
    return;
  }
  Axis xs = MapAxis(dw, sw, flipX), ys = MapAxis(dh, sh, flipY);
  SourceBlocks blocks{*s, sx, sy, xs, ys};
  bool mono = s->bpp == 1, shrinking = sw > dw || sh > dh;
  // The monochrome stretch modes are checked first. HALFTONE averages only when either axis
  // shrinks, so a pure enlargement falls to the later paths. The 32-bpp row copy comes next, and
  // nearest sampling handles everything else.
  if (mono && stretchMode == BLACKONWHITE)
    BlitSampled(dst, destRect, dx, dy, code, pattern, BlackOnWhiteSampler{blocks, convert});
  else if (mono && stretchMode == WHITEONBLACK)
    BlitSampled(dst, destRect, dx, dy, code, pattern, WhiteOnBlackSampler{blocks, convert});
  else if (stretchMode == HALFTONE && shrinking)
    BlitSampled(dst, destRect, dx, dy, code, pattern, AverageSampler{blocks, d});
  else if (CanCopyRows32(d, code, convert))
    CopyRows32(dst, destRect, dx, dy, blocks);
  else
    BlitSampled(dst, destRect, dx, dy, code, pattern, NearestSampler{blocks, convert});
}

}  // namespace host::gdi

using namespace host::gdi;

namespace {

// A blit between two DCs in their logical coordinates.
BOOL BlitDCs(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
             int hSrc, DWORD rop) {
  // The GDI lock is held for the whole operation, including handle lookups.
  GdiGuard guard(GdiLock());
  Target dst;
  if (!OpenTarget(hdcDest, dst)) return FALSE;
  // Extents are differences of mapped corners, so a mapping that reverses an axis produces a
  // negative extent, which Blit normalises.
  POINT d0 = ToSurface(dst.dc, xDest, yDest), d1 = ToSurface(dst.dc, xDest + wDest, yDest + hDest);
  if (!RopUsesSource(Rop3Code(rop))) {
    // hdcSrc is never looked up on this path.
    Blit(dst, d0.x, d0.y, d1.x - d0.x, d1.y - d0.y, nullptr, 0, 0, 0, 0, rop, dst.dc.a().stretchMode);
    return TRUE;
  }
  DcRef src = LookupDcState(hdcSrc);
  auto surface = src ? src.surface() : nullptr;
  if (!surface) return FALSE;
  POINT s0 = ToSurface(src, xSrc, ySrc), s1 = ToSurface(src, xSrc + wSrc, ySrc + hSrc);
  BlitSource source;
  source.surface = surface.get();
  // The source background colour is encoded in the source's own format, because ToMono compares it
  // against raw source values.
  source.bkPixel = ColourToPixel(src, *surface, src.a().bkColor);
  source.hasBkPixel = true;
  Blit(dst, d0.x, d0.y, d1.x - d0.x, d1.y - d0.y, &source, s0.x, s0.y, s1.x - s0.x, s1.y - s0.y, rop,
       dst.dc.a().stretchMode);
  return TRUE;
}

// The pieces of a window DC's target rectangle that show, in screen coordinates; false for other DCs.
bool VisibleTargetPieces(HDC hdc, int x, int y, int cx, int cy, std::vector<RECT>* pieces) {
  // Returns true for any window DC, even when no piece shows and the list stays empty. Corners are
  // sorted, so negative extents work.
  GdiGuard guard(GdiLock());
  Target dst;
  if (!OpenTarget(hdc, dst) || dst.dc.dc->kind != DcKind::Window) return false;
  POINT a = ToSurface(dst.dc, x, y), b = ToSurface(dst.dc, x + cx, y + cy);
  RECT target{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  for (const RECT& r : dst.clip.rects) {
    RECT piece;
    if (IntersectRect(&piece, &r, &target)) pieces->push_back(piece);
  }
  return true;
}

}  // namespace

extern "C" {

// While the 16-bit acceleration library captures clip rectangles, a blit onto a window DC only tells it
// which pieces of the target would show.
BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
  // If the DC is not a window DC or delivery fails, control falls through to a real blit.
  if (host::thunk16::BlitCaptureOn()) {
    std::vector<RECT> pieces;
    if (VisibleTargetPieces(hdc, x, y, cx, cy, &pieces) && host::thunk16::DeliverBlitCapture(pieces)) return TRUE;
  }
  // The source extent equals the destination extent, so BitBlt never stretches.
  return BlitDCs(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop);
}

BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                       int wSrc, int hSrc, DWORD rop) {
  return BlitDCs(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, rop);
}

// An operation that reads a source is refused with ERROR_INVALID_PARAMETER. A valid operation
// reaches BlitDCs with a null source DC, which it then never looks up.
BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  if (RopUsesSource(Rop3Code(rop))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return BlitDCs(hdc, x, y, w, h, nullptr, 0, 0, 0, 0, rop);
}

// Writes the pixel directly, with no raster operation. A point outside the clip returns
// CLR_INVALID.
COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
  GdiGuard guard(GdiLock());
  Target t;
  if (!OpenTarget(hdc, t)) return CLR_INVALID;
  POINT p = ToSurface(t.dc, x, y);
  if (!t.clip.Contains(p.x, p.y)) return CLR_INVALID;
  DWORD pixel = ColourToPixel(t.dc, *t.surface, color);
  t.surface->Put(p.x, p.y, pixel);
  // Returns the colour actually stored, converted back from the pixel. On a low-depth surface this
  // can differ from the colour requested.
  return t.surface->ToColour(pixel);
}

// A point outside the clip is refused with CLR_INVALID, just as SetPixel refuses it.
COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
  GdiGuard guard(GdiLock());
  Target t;
  if (!OpenTarget(hdc, t)) return CLR_INVALID;
  POINT p = ToSurface(t.dc, x, y);
  if (!t.clip.Contains(p.x, p.y)) return CLR_INVALID;
  return t.surface->ToColour(t.surface->Get(p.x, p.y));
}

}  // extern "C"
