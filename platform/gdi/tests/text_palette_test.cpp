// Text from the TrueType font, and palettes on an 8-bpp screen.
#include <host/adapter.h>
#include <host/gdi.h>

#include <cstdio>
#include <cstring>

#include "gdi/tests/gdi_test_support.h"

namespace host::testing {
namespace {

// Text tests share StationTest's setup and add no members of their own.
class GdiText : public StationTest {};

// Bounding box of the black pixels; empty when there are none.
RECT InkBox(const Canvas& canvas, int w, int h) {
  // The box starts inverted, with left at w, top at h and right and bottom at 0, so the first
  // black pixel sets all four edges. Right and bottom are exclusive: one black pixel at (3, 4)
  // gives {3, 4, 4, 5}. With no black pixel, left stays at or above right, and right stays 0,
  // which callers test as "no ink".
  RECT box{w, h, 0, 0};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (canvas.At(x, y) == RGB(0, 0, 0)) {
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
  return box;
}

// A positive height asks for a cell of 16 pixels. A negative height asks for an 11-pixel
// character, so the internal leading is what lies above it. Extents are sums of whole-pixel
// advances, which is why "Hel" plus "lo" must equal "Hello". The bold font comes from a wider font
// file, so its "Hello" is wider.
TEST_F(GdiText, FontsMapToTheTrueTypeFaceWithStableMetrics) {
  Canvas canvas(10, 10);
  HFONT small = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  HFONT cell = CreateFontA(16, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "System");
  TEXTMETRICA tm{};
  SelectObject(canvas.dc(), cell);
  ASSERT_TRUE(GetTextMetricsA(canvas.dc(), &tm));
  EXPECT_EQ(tm.tmHeight, 16);  // a positive height is the cell
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, 16);
  EXPECT_EQ(tm.tmWeight, FW_BOLD);
  SIZE bold;
  GetTextExtentPoint32A(canvas.dc(), "Hello", 5, &bold);
  SelectObject(canvas.dc(), small);
  GetTextMetricsA(canvas.dc(), &tm);
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 11);  // a negative height is the character height
  SIZE a, b;
  EXPECT_TRUE(GetTextExtentPoint32A(canvas.dc(), "Hello", 5, &a));
  EXPECT_TRUE(GetTextExtentPointA(canvas.dc(), "Hel", 3, &b));
  SIZE lo;
  GetTextExtentPoint32A(canvas.dc(), "lo", 2, &lo);
  EXPECT_EQ(a.cx, b.cx + lo.cx);  // whole-pixel advances add up
  EXPECT_EQ(a.cy, tm.tmHeight);
  EXPECT_GT(bold.cx, a.cx);
  char face[32];
  // GetTextFaceA returns the copied length plus one for the terminator: 13 characters give 14.
  EXPECT_EQ(GetTextFaceA(canvas.dc(), sizeof face, face), 14);
  EXPECT_STREQ(face, "MS Sans Serif");
  // The stock font goes back into the DC before the two fonts are deleted, so the DC never holds a
  // deleted font.
  SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(small);
  DeleteObject(cell);
}

// Thin strokes that fall between pixel rows at small sizes still show, as on a hinted screen font.
TEST_F(GdiText, AHyphenAtEightPointsIsDrawn) {
  // Both sizes are negative, so each is a character height. The hyphen's ink depends on the
  // thin-stroke rule in the glyph rasteriser.
  for (int height : {-11, -13}) {
    SCOPED_TRACE(height);
    Canvas canvas(20, 20);
    HFONT font = CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    SelectObject(canvas.dc(), font);
    TextOutA(canvas.dc(), 2, 2, "-", 1);
    RECT ink = InkBox(canvas, 20, 20);
    // InkBox leaves left at or above right when nothing black was drawn.
    EXPECT_LT(ink.left, ink.right) << "the hyphen left no ink";
    SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
  }
}

TEST_F(GdiText, TextOutDrawsWithoutAntiAliasingAndHonoursAlignment) {
  Canvas canvas(60, 30);
  HDC dc = canvas.dc();
  // TRANSPARENT skips the background fill, so only glyph pixels change.
  SetBkMode(dc, TRANSPARENT);
  TextOutA(dc, 5, 5, "Hx", 2);
  SIZE size;
  GetTextExtentPoint32A(dc, "Hx", 2, &size);
  RECT ink = InkBox(canvas, 60, 30);
  ASSERT_LT(ink.left, ink.right);
  // All ink must lie inside the cell that starts at (5, 5) and has the size GetTextExtentPoint32A
  // reports.
  EXPECT_GE(ink.left, 5);
  EXPECT_LE(ink.right, 5 + size.cx);
  EXPECT_GE(ink.top, 5);
  EXPECT_LE(ink.bottom, 5 + size.cy);
  // Glyph pixels are either drawn or not, with no grey, so every pixel must be pure black or pure
  // white.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) {
      COLORREF c = canvas.At(x, y);
      ASSERT_TRUE(c == RGB(0, 0, 0) || c == RGB(255, 255, 255)) << x << "," << y;
    }
  // Right-aligned at x = 55 ends at 55; an opaque background fills the cell.
  canvas.Clear(RGB(255, 255, 255));
  // TA_RIGHT makes x the right edge, so the cell spans columns 55 - cx through 54. OPAQUE then
  // fills that cell with the black background.
  SetTextAlign(dc, TA_RIGHT | TA_TOP);
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(0, 0, 0));
  SetTextColor(dc, RGB(255, 255, 255));
  TextOutA(dc, 55, 2, "Hx", 2);
  // These four pixels are the cell's first column and its last column on the bottom row, which
  // must be black, and the column just past each edge, which must stay white.
  EXPECT_EQ(canvas.At(55 - size.cx, 2), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(54, 2 + size.cy - 1), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(55, 2), RGB(255, 255, 255));
  EXPECT_EQ(canvas.At(54 - size.cx, 2), RGB(255, 255, 255));
}

TEST_F(GdiText, DrawTextAlignsAndMeasures) {
  Canvas canvas(100, 40);
  HDC dc = canvas.dc();
  SetBkMode(dc, TRANSPARENT);
  SIZE size;
  GetTextExtentPoint32A(dc, "OK", 2, &size);
  // Each case gives the top-left of the expected text cell. Centring halves with integer division,
  // as DrawTextA does.
  struct Case {
    UINT format;
    LONG left, top;  // where the text's cell starts
  } cases[] = {
      {DT_LEFT | DT_SINGLELINE, 0, 0},
      {DT_CENTER | DT_SINGLELINE, (100 - size.cx) / 2, 0},
      {DT_RIGHT | DT_SINGLELINE, 100 - size.cx, 0},
      {DT_CENTER | DT_VCENTER | DT_SINGLELINE, (100 - size.cx) / 2, (40 - size.cy) / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    canvas.Clear(RGB(255, 255, 255));
    RECT r{0, 0, 100, 40};
    // DrawTextA returns the total height of its lines, and one line is size.cy.
    EXPECT_EQ(DrawTextA(dc, "OK", -1, &r, c.format), size.cy);
    RECT ink = InkBox(canvas, 100, 40);
    EXPECT_GE(ink.left, c.left);
    EXPECT_LE(ink.right, c.left + size.cx);
    EXPECT_GE(ink.top, c.top);
    EXPECT_LE(ink.bottom, c.top + size.cy);
  }
  // DT_CALCRECT measures without drawing; "&&" is one ampersand and "&O" underlines the O.
  canvas.Clear(RGB(255, 255, 255));
  // An empty rectangle at (10, 10). DT_CALCRECT widens it to the measured text and leaves left and
  // top where they are.
  RECT r{10, 10, 10, 10};
  SIZE amp;
  // "&&OK" strips to "&OK", so the extent of "&OK" is the expected measure.
  GetTextExtentPoint32A(dc, "&OK", 3, &amp);
  EXPECT_EQ(DrawTextA(dc, "&&OK", -1, &r, DT_CALCRECT | DT_SINGLELINE), amp.cy);
  EXPECT_EQ(r.right - r.left, amp.cx);
  // A right edge of 0 means InkBox found no black pixel, so DT_CALCRECT returned before drawing.
  EXPECT_EQ(InkBox(canvas, 100, 40).right, 0);
  // The canvas is not cleared between the two draws. withLine therefore holds both runs, and its
  // bottom grows only by the underline drawn one row below the baseline.
  RECT plain{0, 0, 100, 40}, prefixed{0, 0, 100, 40};
  DrawTextA(dc, "OK", -1, &plain, DT_SINGLELINE);
  RECT withoutLine = InkBox(canvas, 100, 40);
  DrawTextA(dc, "&OK", -1, &prefixed, DT_SINGLELINE);
  RECT withLine = InkBox(canvas, 100, 40);
  EXPECT_GT(withLine.bottom, withoutLine.bottom);  // the underline lies below the letters
  // Word breaking makes lines as wide as the rectangle allows.
  RECT narrow{0, 0, size.cx + 2, 0};
  // The box is two pixels wider than "OK". It holds one "OK" but not "OK OK", so the wrapper makes
  // three lines, and since top is 0 the bottom becomes three line heights.
  EXPECT_EQ(DrawTextA(dc, "OK OK OK", -1, &narrow, DT_CALCRECT | DT_WORDBREAK), 3 * size.cy);
  EXPECT_EQ(narrow.bottom, 3 * size.cy);
}

// Palette tests share StationTest's setup and add no members of their own.
class GdiPalette : public StationTest {};

// The expectations below hold only when the adapter runs at 8 bits per pixel.
TEST_F(GdiPalette, RealisingAtEightBppTakesFreeEntriesAndKeepsTheStaticColours) {
  ASSERT_EQ(host::adapter::CurrentState().bitsPerPixel, 8);
  // LOGPALETTE ends in an array of entries, so the buffer is sized for the header plus three
  // entries.
  std::vector<BYTE> storage(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(storage.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 3;
  lp->palPalEntry[0] = {255, 0, 0, 0};   // a static colour: shared
  lp->palPalEntry[1] = {12, 34, 56, 0};  // new
  lp->palPalEntry[2] = {90, 80, 70, PC_RESERVED};
  HPALETTE palette = CreatePalette(lp);
  HDC screen = GetDC(nullptr);
  // SelectPalette returns the palette the DC held before, here the stock default.
  EXPECT_EQ(SelectPalette(screen, palette, FALSE), GetStockObject(DEFAULT_PALETTE));
  // The red entry matches a static colour already in the system palette, so only the other two are
  // counted.
  EXPECT_EQ(RealizePalette(screen), 2u);
  PALETTEENTRY system[256];
  EXPECT_EQ(GetSystemPaletteEntries(screen, 0, 256, system), 256u);
  // The static colours sit at entries 0, 249 and 255, and the two new colours land at entries 10
  // and 11.
  EXPECT_EQ(system[0].peRed, 0);
  EXPECT_EQ(system[249].peRed, 255);  // the static red
  EXPECT_EQ(system[255].peBlue, 255);
  EXPECT_EQ(system[10].peRed, 12);
  EXPECT_EQ(system[11].peRed, 90);
  // PALETTEINDEX(1) names entry 1 of the selected logical palette, so the pixel reads back as that
  // entry's colour.
  SetPixel(screen, 0, 0, PALETTEINDEX(1));
  EXPECT_EQ(GetPixel(screen, 0, 0), RGB(12, 34, 56));
  // At 8 bpp a colour one step off is matched to the nearest colour the palette holds.
  EXPECT_EQ(GetNearestColor(screen, RGB(13, 34, 56)), RGB(12, 34, 56));
  // (250, 10, 0) is closest to entry 0, (255, 0, 0).
  EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(250, 10, 0)), 0u);
  // Animating the reserved entry changes what is on the screen at once; other entries stay.
  SetPixel(screen, 1, 0, PALETTEINDEX(2));
  // Animation starts at entry 1 and covers two entries. Entry 1 is not PC_RESERVED and keeps its
  // colour, which both the pixel at (0, 0) and back[1] confirm. Entry 2 is reserved, so its pixel
  // changes at once.
  PALETTEENTRY changed[2] = {{1, 1, 1, 0}, {200, 100, 50, PC_RESERVED}};
  EXPECT_TRUE(AnimatePalette(palette, 1, 2, changed));
  EXPECT_EQ(GetPixel(screen, 1, 0), RGB(200, 100, 50));
  EXPECT_EQ(GetPixel(screen, 0, 0), RGB(12, 34, 56));
  PALETTEENTRY back[3];
  EXPECT_EQ(GetPaletteEntries(palette, 0, 3, back), 3u);
  EXPECT_EQ(back[1].peRed, 12);
  // The default palette is put back before the DC is released and the palette deleted.
  SelectPalette(screen, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  ReleaseDC(nullptr, screen);
  EXPECT_TRUE(DeleteObject(palette));
}

TEST_F(GdiPalette, ScreenshotsArePngFiles) {
  HDC screen = GetDC(nullptr);
  // BLACKNESS paints the 4 by 4 corner black whatever the brush.
  PatBlt(screen, 0, 0, 4, 4, BLACKNESS);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(host::gdi::ScreenPixel(0, 0), RGB(0, 0, 0));
  // A coordinate off the screen reads as CLR_INVALID.
  EXPECT_EQ(host::gdi::ScreenPixel(-1, 0), CLR_INVALID);
  // The file goes under the test's root() directory.
  std::string path = root() + "/shot.png";
  ASSERT_TRUE(host::gdi::SaveScreenshot(path, RECT{0, 0, 8, 8}));
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char magic[8] = {};
  EXPECT_EQ(std::fread(magic, 1, 8, f), 8u);
  std::fclose(f);
  // The first eight bytes must be the PNG file signature.
  EXPECT_EQ(std::memcmp(magic, "\x89PNG\r\n\x1a\n", 8), 0);
  // A rectangle wholly off the screen makes SaveScreenshot fail.
  EXPECT_FALSE(host::gdi::SaveScreenshot(path, RECT{5000, 5000, 5008, 5008}));
}

}  // namespace
}  // namespace host::testing
