// Text: every font is DejaVu Sans (bold and oblique as asked) at the asked
// size, drawn without anti-aliasing. Advances are whole pixels, so extents and
// metrics are the same on every run.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>

#include "gdi/paint.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace host::gdi {
namespace {

// Fonts are read from this fixed folder. The four names are indexed by style: bold adds 1 and
// italic adds 2, as RealizeFont computes.
constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kFontFiles[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                                       "DejaVuSans-BoldOblique.ttf"};

// stb_truetype's fontinfo refers into the bytes held in data, so both live together for the life
// of the program. ok is false when reading or parsing failed.
struct FontFile {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  bool ok = false;
};

// Each style is loaded on first use. loaded is set before the attempt, so a missing file is
// reported once and never retried, and the caller gets a FontFile whose ok is false.
const FontFile& File(int style) {
  static FontFile files[4];
  static bool loaded[4] = {};
  FontFile& f = files[style];
  if (!loaded[style]) {
    loaded[style] = true;
    std::string path = std::string(kFontFolder) + kFontFiles[style];
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
      // The file is read in 64 KiB chunks and appended until fread returns 0.
      unsigned char buffer[65536];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) f.data.insert(f.data.end(), buffer, buffer + n);
      std::fclose(in);
      // Index 0 picks the first font in the file. stbtt_InitFont returns zero on failure, and an
      // empty file is refused before it is parsed.
      f.ok = !f.data.empty() && stbtt_InitFont(&f.info, f.data.data(), stbtt_GetFontOffsetForIndex(f.data.data(), 0));
    }
    if (!f.ok) std::fprintf(stderr, "gdi: cannot read the font %s; text is not drawn\n", path.c_str());
  }
  return f;
}

// A glyph is a w by h row-major mask. xoff and yoff place its top-left corner relative to the pen
// on the baseline, so yoff is negative for ink above the baseline.
struct Glyph {
  int w = 0, h = 0, xoff = 0, yoff = 0;
  std::vector<BYTE> on;  // 1 where a pixel is drawn
};

// A font realised at one size. scale maps font units to pixels, advance holds each byte's advance
// in whole pixels, and glyph masks are rasterised lazily and cached per character.
struct Realized {
  const FontFile* file = nullptr;
  float scale = 0;
  int ascent = 0, descent = 0, em = 0, weight = FW_NORMAL;
  bool italic = false, underline = false, strikeOut = false;
  int advance[256] = {};
  std::map<int, Glyph> glyphs;

  // The cell height. It serves as tmHeight, as the extent height and as DrawText's line height.
  int Height() const { return ascent + descent; }
  // A stroke thinner than a pixel that falls between two rows (a hyphen at 8 points) covers neither by half and
  // would vanish; as a hinted screen font does, its most covered pixels are drawn instead.
  static void KeepThinStroke(const unsigned char* coverage, std::vector<BYTE>& on) {
    // The rule acts only when thresholding left the glyph empty.
    if (std::find(on.begin(), on.end(), BYTE{1}) != on.end()) return;
    unsigned char most = 0;
    for (size_t i = 0; i < on.size(); ++i) most = std::max(most, coverage[i]);
    // Coverage below 32 of 255 counts as no ink, so a blank glyph such as a space stays blank.
    if (most < 32) return;
    // Every pixel that shares the highest coverage is drawn. A hyphen split 100/100 across two
    // rows therefore draws both rows.
    for (size_t i = 0; i < on.size(); ++i) on[i] = coverage[i] == most;
  }
  // Masks are cached in a std::map, whose references stay valid after later inserts. When the font
  // file is missing, an empty 0 by 0 glyph is cached, so nothing is drawn.
  const Glyph& GlyphOf(unsigned char c) {
    auto found = glyphs.find(c);
    if (found != glyphs.end()) return found->second;
    Glyph g;
    if (file && file->ok) {
      unsigned char* bitmap = stbtt_GetCodepointBitmap(&file->info, scale, scale, c, &g.w, &g.h, &g.xoff, &g.yoff);
      if (bitmap) {
        g.on.resize(static_cast<size_t>(g.w) * g.h);
        // Pixels at half coverage or more are drawn and the rest are not, which is what removes
        // anti-aliasing.
        for (size_t i = 0; i < g.on.size(); ++i) g.on[i] = bitmap[i] >= 128;
        KeepThinStroke(bitmap, g.on);
        stbtt_FreeBitmap(bitmap, nullptr);
      }
    }
    return glyphs.emplace(c, std::move(g)).first->second;
  }
  // Width sums whole-pixel advances, so the width of a + b equals the width of a plus the width of
  // b. Each char is cast to unsigned so that bytes 128 to 255 index the table.
  int Width(const char* text, int n) const {
    int w = 0;
    for (int i = 0; i < n; ++i) w += advance[static_cast<unsigned char>(text[i])];
    return w;
  }
};

using FontKey = std::tuple<LONG, LONG, bool, bool, bool>;

// Realised fonts are cached by height, weight, italic, underline and strike-out. The face and
// width are not in the key, because every font uses the same files. Entries are never erased, so
// returned references stay valid.
Realized& RealizeFont(const FontObject* font) {
  static std::map<FontKey, Realized> cache;
  LONG height = font ? font->height : 16, weight = font ? font->weight : FW_BOLD;
  bool italic = font && font->italic, underline = font && font->underline, strike = font && font->strikeOut;
  // A null font object falls back to a 16-pixel bold font, and a height of 0 also means 16.
  if (height == 0) height = 16;
  FontKey key{height, weight, italic, underline, strike};
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  Realized& r = cache[key];
  // FW_SEMIBOLD and above picks the bold file, and italic adds 2 to the index.
  r.file = &File((weight >= FW_SEMIBOLD ? 1 : 0) + (italic ? 2 : 0));
  r.weight = weight;
  r.italic = italic;
  r.underline = underline;
  r.strikeOut = strike;
  // Without a font file, the metrics are estimated: height 16 gives ascent 12 (16 * 4 / 5) and
  // descent 4. Scale and advances stay 0, so text measures as zero width.
  if (!r.file->ok) {
    r.ascent = std::abs(static_cast<int>(height)) * 4 / 5;
    r.descent = std::abs(static_cast<int>(height)) - r.ascent;
    r.em = r.ascent;
    return r;
  }
  int ascent, descent, gap;
  stbtt_GetFontVMetrics(&r.file->info, &ascent, &descent, &gap);
  // A negative height is the em size. Ascent and descent are rounded separately, so Height() can
  // exceed em, and GetTextMetricsA reports the difference as internal leading.
  if (height < 0) {
    r.em = -height;
    r.scale = stbtt_ScaleForMappingEmToPixels(&r.file->info, static_cast<float>(r.em));
    r.ascent = static_cast<int>(std::lround(ascent * r.scale));
    // stb reports descent as a negative number of font units, hence the negation.
    r.descent = static_cast<int>(std::lround(-descent * r.scale));
  } else {
    // A positive height is the cell: ascent plus descent.
    r.scale = stbtt_ScaleForPixelHeight(&r.file->info, static_cast<float>(height));
    // Descent takes the remainder, so ascent plus descent equals the asked height exactly.
    r.ascent = static_cast<int>(std::lround(ascent * r.scale));
    r.descent = height - r.ascent;
    // Units per em are recovered as the reciprocal of the scale for a 1-pixel em. Multiplied by
    // this font's scale, they give the em in pixels.
    int unitsPerEm = 0;
    float emScale = stbtt_ScaleForMappingEmToPixels(&r.file->info, 1.0f);
    if (emScale > 0) unitsPerEm = static_cast<int>(std::lround(1.0f / emScale));
    r.em = static_cast<int>(std::lround(unitsPerEm * r.scale));
  }
  // Advances for all 256 byte values are computed once and rounded to whole pixels. Each byte is
  // looked up as the Unicode code point of the same value.
  for (int c = 0; c < 256; ++c) {
    int advance, bearing;
    stbtt_GetCodepointHMetrics(&r.file->info, c, &advance, &bearing);
    r.advance[c] = static_cast<int>(std::lround(advance * r.scale));
  }
  return r;
}

// Realises, through the cache, the font selected into the DC.
Realized& FontOf(const DcRef& dc) { return RealizeFont(dc.a().font.as<FontObject>()); }

// Draws one line with its top-left corner at (x, top) in surface coordinates; dx overrides advances.
void DrawRun(Target& t, Realized& f, int x, int top, const char* text, int n, const INT* dx, int underlineIndex) {
  // The text colour is converted to the surface's pixel format once per run.
  DWORD ink = ColourToPixel(t.dc, *t.surface, t.dc.a().textColor);
  // Glyph offsets are relative to the baseline, which lies ascent pixels below the cell's top.
  int baseline = top + f.ascent, pen = x;
  for (int i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    const Glyph& g = f.GlyphOf(c);
    for (int gy = 0; gy < g.h; ++gy)
      for (int gx = 0; gx < g.w; ++gx)
        if (g.on[static_cast<size_t>(gy) * g.w + gx])
          PlotRop2(t, pen + g.xoff + gx, baseline + g.yoff + gy, ink, R2_COPYPEN);
    // A dx array moves the pen, but the '&' underline below still spans the font's own advance.
    int advance = dx ? dx[i] : f.advance[c];
    // A '&' prefix underlines one character, one row below the baseline.
    if (i == underlineIndex) FillSpanRop2(t, baseline + 1, pen, pen + f.advance[c], SolidPixels(ink), R2_COPYPEN);
    pen += advance;
  }
  // A whole-run underline spans from x to the final pen. Strike-out lies a third of the ascent
  // above the baseline: ascent 12 puts it 4 rows up.
  if (f.underline) FillSpanRop2(t, baseline + 1, x, pen, SolidPixels(ink), R2_COPYPEN);
  if (f.strikeOut) FillSpanRop2(t, baseline - f.ascent / 3, x, pen, SolidPixels(ink), R2_COPYPEN);
}

// Fills r with the DC's background colour as a solid pattern.
void FillBackground(Target& t, const RECT& r) {
  PatternRect(t, r, SolidPixels(ColourToPixel(t.dc, *t.surface, t.dc.a().bkColor)), kRop3Pattern);
}

// TextOutA and ExtTextOutA both end here. The call fails for a bad DC, a negative count, or a null
// string with a positive count. The run's width comes from dx when given, otherwise from the
// advances.
BOOL TextOutImpl(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, int n, const INT* dx) {
  GdiGuard guard(GdiLock());
  Target t;
  if (!OpenTarget(hdc, t) || n < 0 || (n > 0 && !text)) return FALSE;
  Realized& f = FontOf(t.dc);
  DcAttributes& a = t.dc.a();
  int width = 0;
  for (int i = 0; i < n; ++i) width += dx ? dx[i] : f.advance[static_cast<unsigned char>(text[i])];
  POINT origin = (a.textAlign & TA_UPDATECP) ? a.position : POINT{x, y};
  POINT p = ToSurface(t.dc, origin.x, origin.y);
  UINT align = a.textAlign;
  int left = p.x;
  // TA_CENTER's bits include TA_RIGHT's, so the full mask is compared first. With width 40 at x =
  // 55, centred text starts at 35 and right-aligned text at 15.
  if ((align & TA_CENTER) == TA_CENTER)
    left -= width / 2;
  else if (align & TA_RIGHT)
    left -= width;
  int top = p.y;
  // TA_BASELINE's bits likewise include TA_BOTTOM's, so it is tested first.
  if ((align & TA_BASELINE) == TA_BASELINE)
    top -= f.ascent;
  else if (align & TA_BOTTOM)
    top -= f.Height();
  // The current position moves left by the width for right-aligned text and right otherwise,
  // centred text included.
  if (align & TA_UPDATECP) a.position.x += (align & TA_RIGHT) && (align & TA_CENTER) != TA_CENTER ? -width : width;
  // The clip is narrowed only on this call's Target, so the DC's own clip is left unchanged.
  if (rect) {
    RECT r = RectToSurface(t.dc, rect->left, rect->top, rect->right, rect->bottom);
    if (options & ETO_OPAQUE) FillBackground(t, r);
    if (options & ETO_CLIPPED) t.clip = Region::Combine(t.clip, Region::FromRect(r), RGN_AND);
  }
  // OPAQUE fills exactly the text cell: its width by the cell height.
  if (a.bkMode == OPAQUE) FillBackground(t, {left, top, left + width, top + f.Height()});
  DrawRun(t, f, left, top, text, n, dx, -1);
  return TRUE;
}

// A DrawText line: the text shown and the index of the character a '&' underlines (-1: none).
struct Line {
  std::string text;
  int underline = -1;
};

// Each '&' is dropped and the next character kept. "&&OK" becomes "&OK" with no underline, and
// "&OK" becomes "OK" with underline 0. A trailing lone '&' is dropped, and when several '&'s
// underline, the last one wins.
Line StripPrefix(const std::string& raw, bool noPrefix) {
  Line line;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (!noPrefix && raw[i] == '&') {
      if (i + 1 >= raw.size()) break;
      ++i;
      if (raw[i] != '&') line.underline = static_cast<int>(line.text.size());
    }
    line.text += raw[i];
  }
  return line;
}

// CR, LF and CRLF each end a line. There is always at least one line, even for empty text, and
// text that ends in a newline gets an empty last line. In single-line mode, CR and LF stay as
// characters.
std::vector<std::string> SplitLines(const std::string& text, bool single) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (!single && (c == '\r' || c == '\n')) {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

// Breaks a line at blanks so each part fits `width`; a word wider than the width keeps a line of its own.
std::vector<std::string> WrapLine(const Realized& f, const std::string& line, int width) {
  std::vector<std::string> out;
  std::string current;
  size_t i = 0;
  // Words are split at single spaces, so two spaces in a row produce an empty word.
  while (i < line.size()) {
    size_t end = line.find(' ', i);
    if (end == std::string::npos) end = line.size();
    std::string word = line.substr(i, end - i);
    std::string candidate = current.empty() ? word : current + " " + word;
    // Only a nonempty line is broken, so a line's first word always stays on it, however wide.
    if (!current.empty() && f.Width(candidate.c_str(), static_cast<int>(candidate.size())) > width) {
      out.push_back(current);
      current = word;
    } else {
      current = candidate;
    }
    // Skips the space at end, or moves past the end of the line.
    i = end + 1;
  }
  // The last part is kept even when empty, so an empty line gives one empty part.
  out.push_back(current);
  return out;
}

}  // namespace
}  // namespace host::gdi

using namespace host::gdi;

extern "C" {

// Only height, width, weight, the three style flags and the face name are stored, and the other
// arguments are ignored. FW_DONTCARE becomes FW_NORMAL, and the face is cut to LF_FACESIZE - 1
// characters.
HFONT WINAPI CreateFontA(int cHeight, int cWidth, int, int, int cWeight, DWORD bItalic, DWORD bUnderline,
                         DWORD bStrikeOut, DWORD, DWORD, DWORD, DWORD, DWORD, LPCSTR pszFaceName) {
  auto font = std::make_shared<FontObject>();
  font->height = cHeight;
  font->width = cWidth;
  font->weight = cWeight == FW_DONTCARE ? FW_NORMAL : cWeight;
  font->italic = bItalic != 0;
  font->underline = bUnderline != 0;
  font->strikeOut = bStrikeOut != 0;
  font->face = pszFaceName ? std::string(pszFaceName).substr(0, LF_FACESIZE - 1) : "";
  return static_cast<HFONT>(AddObject(font));
}

HFONT WINAPI CreateFontIndirectA(const LOGFONTA* lplf) {
  if (!lplf) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // lfFaceName may fill its array without a terminator. The buffer is one byte longer and zeroed,
  // so the copy always ends in a terminator.
  char face[LF_FACESIZE + 1] = {};
  std::memcpy(face, lplf->lfFaceName, LF_FACESIZE);
  return CreateFontA(lplf->lfHeight, lplf->lfWidth, lplf->lfEscapement, lplf->lfOrientation, lplf->lfWeight,
                     lplf->lfItalic, lplf->lfUnderline, lplf->lfStrikeOut, lplf->lfCharSet, lplf->lfOutPrecision,
                     lplf->lfClipPrecision, lplf->lfQuality, lplf->lfPitchAndFamily, face);
}

// Internal leading is cell height minus em, floored at 0. The average width is the advance of 'x',
// and the maximum is taken over bytes 32 to 255.
BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm) {
  GdiGuard guard(GdiLock());
  DcRef dc = LookupDcState(hdc);
  if (!dc || !lptm) return FALSE;
  Realized& f = FontOf(dc);
  TEXTMETRICA tm{};
  tm.tmHeight = f.Height();
  tm.tmAscent = f.ascent;
  tm.tmDescent = f.descent;
  tm.tmInternalLeading = std::max(0, f.Height() - f.em);
  tm.tmAveCharWidth = f.advance[static_cast<unsigned char>('x')];
  // The range starts at 32, so control characters do not count toward the widest advance.
  tm.tmMaxCharWidth = *std::max_element(f.advance + 32, f.advance + 256);
  tm.tmWeight = f.weight;
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = f.italic;
  tm.tmUnderlined = f.underline;
  tm.tmStruckOut = f.strikeOut;
  tm.tmPitchAndFamily = TMPF_FIXED_PITCH | TMPF_VECTOR | TMPF_TRUETYPE | FF_SWISS;  // the bit means variable pitch
  tm.tmCharSet = ANSI_CHARSET;
  *lptm = tm;
  return TRUE;
}

// The height is the cell height for any text. A count of 0 gives width 0, and lpString may be null
// then.
BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) {
  GdiGuard guard(GdiLock());
  DcRef dc = LookupDcState(hdc);
  if (!dc || !psizl || c < 0 || (c > 0 && !lpString)) return FALSE;
  Realized& f = FontOf(dc);
  *psizl = {f.Width(lpString, c), f.Height()};
  return TRUE;
}

BOOL WINAPI GetTextExtentPointA(HDC hdc, LPCSTR lpString, int c, LPSIZE lpsz) {
  return GetTextExtentPoint32A(hdc, lpString, c, lpsz);
}

BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c) {
  return TextOutImpl(hdc, x, y, 0, nullptr, lpString, c, nullptr);
}

BOOL WINAPI ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCSTR lpString, UINT c,
                        const INT* lpDx) {
  // A null string is passed as an empty string with count 0. Otherwise the unsigned count is cast
  // to int.
  return TextOutImpl(hdc, x, y, options, lprect, lpString ? lpString : "", lpString ? static_cast<int>(c) : 0, lpDx);
}

// Reports the stored face, or "System" when no face is stored. With a null buffer it returns the
// size the buffer needs, terminator included. Otherwise it copies at most c - 1 characters,
// terminates them and returns the count plus one.
int WINAPI GetTextFaceA(HDC hdc, int c, LPSTR lpName) {
  GdiGuard guard(GdiLock());
  DcRef dc = LookupDcState(hdc);
  if (!dc) return 0;
  auto* font = dc.a().font.as<FontObject>();
  std::string face = font && !font->face.empty() ? font->face : "System";
  if (!lpName) return static_cast<int>(face.size()) + 1;
  if (c <= 0) return 0;
  int n = std::min<int>(c - 1, static_cast<int>(face.size()));
  std::memcpy(lpName, face.data(), n);
  lpName[n] = 0;
  return n + 1;
}

// A negative count means NUL-terminated text. Lines are split, tabs expanded, prefixes stripped
// and, with DT_WORDBREAK on multi-line text, wrapped to the box width. The call returns the total
// height of all lines, or 0 on failure.
int WINAPI DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format) {
  GdiGuard guard(GdiLock());
  Target t;
  if (!lprc || !OpenTarget(hdc, t)) return 0;
  std::string text = lpchText ? (cchText < 0 ? std::string(lpchText) : std::string(lpchText, cchText)) : "";
  Realized& f = FontOf(t.dc);
  bool single = format & DT_SINGLELINE;
  int boxWidth = lprc->right - lprc->left;
  std::vector<Line> lines;
  for (const std::string& raw : SplitLines(text, single)) {
    std::string shown = raw;
    if (format & DT_EXPANDTABS) {
      std::string expanded;
      // Each tab becomes exactly eight spaces, wherever it stands.
      for (char ch : shown) expanded += ch == '\t' ? std::string(8, ' ') : std::string(1, ch);
      shown = expanded;
    }
    Line stripped = StripPrefix(shown, format & DT_NOPREFIX);
    if ((format & DT_WORDBREAK) && !single) {
      // offset is where each part starts in the stripped text, plus one for the space dropped at
      // each break. "AA &BB" strips to "AA BB" with underline 3; wrapped into "AA" and "BB", the
      // second part starts at offset 3 and gets underline 0.
      int offset = 0;
      for (const std::string& part : WrapLine(f, stripped.text, boxWidth)) {
        Line piece{part, -1};
        if (stripped.underline >= offset && stripped.underline < offset + static_cast<int>(part.size()))
          piece.underline = stripped.underline - offset;
        lines.push_back(piece);
        offset += static_cast<int>(part.size()) + 1;
      }
    } else {
      lines.push_back(stripped);
    }
  }
  int lineHeight = f.Height(), height = lineHeight * static_cast<int>(lines.size()), widest = 0;
  for (const Line& line : lines)
    widest = std::max(widest, f.Width(line.text.c_str(), static_cast<int>(line.text.size())));
  // DT_CALCRECT sets right and bottom from the widest line and the total height, keeps left and
  // top, and returns before any clipping or drawing.
  if (format & DT_CALCRECT) {
    lprc->right = lprc->left + widest;
    lprc->bottom = lprc->top + height;
    return height;
  }
  RECT box = RectToSurface(t.dc, lprc->left, lprc->top, lprc->right, lprc->bottom);
  // Unless DT_NOCLIP is given, drawing is clipped to the box on this call's Target only.
  if (!(format & DT_NOCLIP)) t.clip = Region::Combine(t.clip, Region::FromRect(box), RGN_AND);
  int top = box.top;
  // Vertical placement applies only to single-line text. A box 40 high with a 16-pixel line puts
  // top 12 pixels down.
  if (single && (format & DT_VCENTER)) top = box.top + (box.bottom - box.top - lineHeight) / 2;
  if (single && (format & DT_BOTTOM)) top = box.bottom - lineHeight;
  for (const Line& line : lines) {
    int w = f.Width(line.text.c_str(), static_cast<int>(line.text.size()));
    int left = box.left;
    // Centring halves the spare width with integer division: box 100 and text 30 start at 35.
    if (format & DT_CENTER)
      left = box.left + (box.right - box.left - w) / 2;
    else if (format & DT_RIGHT)
      left = box.right - w;
    if (t.dc.a().bkMode == OPAQUE) FillBackground(t, {left, top, left + w, top + lineHeight});
    DrawRun(t, f, left, top, line.text.c_str(), static_cast<int>(line.text.size()), nullptr, line.underline);
    top += lineHeight;
  }
  return height;
}

}  // extern "C"
