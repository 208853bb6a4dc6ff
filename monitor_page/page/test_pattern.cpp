// The test pattern (dialog 101 of this module) that covers the screen while the timing adjustment panel is open:
// ellipses, a grid, colour and hue bands. In 8 bits per pixel it brings its own 72-entry palette; in other depths
// it is drawn once off screen and copied on every paint.
#include <windows.h>

#include "driver_escape.h"
#include "m_mon_ids.h"
#include "monitor_page.h"
#include "ovxmon.h"
#include "ovxmon_resource.h"
#include "timing_panel.h"

namespace {

// Posted from WM_INITDIALOG, so the timing panel only starts once the dialog's own message loop is
// running.
constexpr UINT WM_OVX_OPEN_PANEL = WM_USER + 0x6A;
constexpr int kHueEntries = 48;
constexpr int kLevelEntries = 8;
// 48 + 3 * 8 = 72 entries: 0 to 47 are hues, 48 to 55 red levels, 56 to 63 green and 64 to 71
// blue.
constexpr int kPaletteEntries = kHueEntries + 3 * kLevelEntries;  // hues, then red, green and blue levels
constexpr int kFirstRedEntry = kHueEntries;

// One lives on ShowTimingTest's stack for the whole modal dialog; its address reaches
// WM_INITDIALOG through lParam and is kept in DWL_USER.
struct TEST_PATTERN {
  LONG width, height;
  LONG bitsPerPixel;
  LOGPALETTE* pLogPalette;
  HPALETTE hPalette;
  // Created on the first paint and reused by every later one until FreePattern.
  HBITMAP hOffscreen;  // the drawn pattern, other depths than 8
  TIMING_PANEL panel;
};

// Null before WM_INITDIALOG has stored the pointer and after WM_DESTROY has cleared it.
TEST_PATTERN* PatternOf(HWND hwnd) { return reinterpret_cast<TEST_PATTERN*>(GetWindowLongA(hwnd, DWL_USER)); }

// A hue in degrees at full saturation and value.
COLORREF HueColour(int degrees) {
  degrees %= 360;
  // For example 100 degrees: 40 degrees into sector 1, rising = 40 * 255 / 60 = 170, falling = 85,
  // giving RGB(85, 255, 0).
  int rising = (degrees % 60) * 255 / 60, falling = 255 - rising;
  switch (degrees / 60) {
    case 0: return RGB(255, rising, 0);
    case 1: return RGB(falling, 255, 0);
    case 2: return RGB(0, 255, rising);
    case 3: return RGB(0, falling, 255);
    case 4: return RGB(rising, 0, 255);
    default: return RGB(255, 0, falling);
  }
}

// Level k (0 to 7) of the 8-step bands: 255 down to 38.
int BandLevel(int k) { return 255 - 31 * k; }

COLORREF PaletteColour(int entry) {
  // Hue entries are spaced 8 degrees apart, entry k at 8k degrees, so entry 10 is 80 degrees.
  if (entry < kHueEntries) return HueColour(8 * entry);
  // For example entry 61: 61 - 48 = 13, so band 1 (green) at level index 5, 255 - 155 = 100,
  // giving RGB(0, 100, 0).
  int band = (entry - kFirstRedEntry) / kLevelEntries, level = BandLevel((entry - kFirstRedEntry) % kLevelEntries);
  return band == 0 ? RGB(level, 0, 0) : band == 1 ? RGB(0, level, 0) : RGB(0, 0, level);
}

void CreatePatternPalette(TEST_PATTERN* pattern) {
  // LOGPALETTE already declares one entry, so room for 71 more is added; LPTR zeroes the block.
  pattern->pLogPalette = static_cast<LOGPALETTE*>(
      LocalAlloc(LPTR, sizeof(LOGPALETTE) + (kPaletteEntries - 1) * sizeof(PALETTEENTRY)));
  // Without the block no palette is made; OnPaint then draws with no palette selected and
  // RealizePatternPalette returns FALSE.
  if (!pattern->pLogPalette) return;
  pattern->pLogPalette->palVersion = 0x300;
  pattern->pLogPalette->palNumEntries = kPaletteEntries;
  for (int i = 0; i < kPaletteEntries; ++i) {
    COLORREF colour = PaletteColour(i);
    PALETTEENTRY& entry = pattern->pLogPalette->palPalEntry[i];
    entry.peRed = GetRValue(colour);
    entry.peGreen = GetGValue(colour);
    entry.peBlue = GetBValue(colour);
    entry.peFlags = 0;
  }
  // The logical palette block is kept beside the handle until FreePattern frees both.
  pattern->hPalette = CreatePalette(pattern->pLogPalette);
}

// A brush of the system palette index holding exactly this colour (index 0 when none does).
HBRUSH SystemIndexBrush(HDC dc, COLORREF colour) {
  PALETTEENTRY system[256];
  // GetSystemPaletteEntries reports no entries on displays without a palette, and then the search
  // finds nothing and index 0 is used.
  UINT count = GetSystemPaletteEntries(dc, 0, 256, system);
  BYTE index = 0;
  for (UINT i = 0; i < count; ++i)
    if (RGB(system[i].peRed, system[i].peGreen, system[i].peBlue) == colour) {
      index = static_cast<BYTE>(i);
      break;
    }
  BYTE bits[8 * 8];
  // Every pixel of the 8 x 8 tile, one byte each, holds the index that was found.
  for (BYTE& bit : bits) bit = index;
  HBITMAP tile = CreateBitmap(8, 8, 1, 8, bits);
  HBRUSH brush = CreatePatternBrush(tile);
  DeleteObject(tile);
  return brush;
}

struct PATTERN_GEOMETRY {
  // The screen is split into 8 columns and 6 rows; w and h are the full size.
  int c, r;  // column width and row height
  int w, h;
};

// Step k of a band of steps `stepWidth` wide starting at c + 1, kept left of 7c.
void StepBounds(const PATTERN_GEOMETRY& g, double stepWidth, int k, int* left, int* right) {
  // For example c = 128 and stepWidth 96: step 0 spans 129 to 225, and step 7 would end at 897, so
  // it is cut to 7c = 896.
  int end = 7 * g.c;
  *left = static_cast<int>(g.c + 1 + k * stepWidth);
  *right = static_cast<int>(g.c + 1 + (k + 1) * stepWidth);
  if (*right >= end) *right = end;
  // A step that would start at or past the end is moved back to keep one full step's width, ending
  // at 7c.
  if (*left >= end) *left = static_cast<int>(end - stepWidth);
}

void FillWithBrush(HDC dc, int left, int top, int right, int bottom, HBRUSH brush) {
  RECT rect = {left, top, right, bottom};
  FillRect(dc, &rect, brush);
}

void FillWithColour(HDC dc, int left, int top, int right, int bottom, COLORREF colour, bool paletteIndex) {
  // The index brush is used only for the 8-bit bands, whose colours are all palette entries;
  // otherwise a solid brush is made and deleted for each fill.
  HBRUSH brush = paletteIndex ? SystemIndexBrush(dc, colour) : CreateSolidBrush(colour);
  FillWithBrush(dc, left, top, right, bottom, brush);
  DeleteObject(brush);
}

void DrawFrame(HDC dc, const PATTERN_GEOMETRY& g) {
  RECT all = {0, 0, g.w, g.h};
  // The gray fill covers everything first; the white pen with the hollow brush then draws the
  // ellipses as outlines only.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(WHITE_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  int c = g.c, r = g.r;
  Ellipse(dc, 0, 0, c, r);
  Ellipse(dc, 0, 5 * r, c, g.h);
  Ellipse(dc, 7 * c, 0, g.w, r);
  Ellipse(dc, 7 * c, 5 * r, g.w, g.h);
  // The large ellipse is inset by one and a half columns and half a row on each side.
  Ellipse(dc, c * 3 / 2, r / 2, g.w - c * 3 / 2, g.h - r / 2);
  for (int row = 1; row <= 5; ++row) {
    MoveToEx(dc, 0, row * r, NULL);
    LineTo(dc, g.w, row * r);
  }
  for (int column = 1; column <= 7; ++column) {
    MoveToEx(dc, column * c, 0, NULL);
    LineTo(dc, column * c, g.h);
  }
  // A single white pixel marks the centre of each of the 8 x 6 cells.
  for (int row = 0; row < 6; ++row)
    for (int column = 0; column < 8; ++column) SetPixel(dc, column * c + c / 2, row * r + r / 2, RGB(255, 255, 255));
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
}

// With r = 128 the red band spans 384 to 426, green 426 to 469 and blue 469 to 512, and the hue
// band takes the next row, 512 to 640.
int RedTop(const PATTERN_GEOMETRY& g, bool eightBit) { return eightBit ? 3 * g.r : 3 * g.r + 1; }
int GreenTop(const PATTERN_GEOMETRY& g) { return static_cast<int>(g.r * 3.3333333); }
int BlueTop(const PATTERN_GEOMETRY& g) { return static_cast<int>(g.r * 3.6666667); }

void DrawBandsWithPalette(HDC dc, const PATTERN_GEOMETRY& g) {
  // Eight steps per colour share the six middle columns, from c + 1 to 7c.
  double w = 6.0 * g.c / kLevelEntries;
  int tops[4] = {RedTop(g, true), GreenTop(g), BlueTop(g), 4 * g.r};
  for (int band = 0; band < 3; ++band)
    for (int k = 0; k < kLevelEntries; ++k) {
      int left, right;
      StepBounds(g, w, k, &left, &right);
      FillWithColour(dc, left, tops[band], right, tops[band + 1],
                     PaletteColour(kFirstRedEntry + band * kLevelEntries + k), true);
    }
  // The 48 hue entries share the same span in the row below the colour bands.
  double hueWidth = 6.0 * g.c / kHueEntries;
  for (int k = 0; k < kHueEntries; ++k) {
    int left, right;
    StepBounds(g, hueWidth, k, &left, &right);
    FillWithColour(dc, left, 4 * g.r, right, 5 * g.r, PaletteColour(k), true);
  }
}

void DrawBandsInColour(HDC dc, const PATTERN_GEOMETRY& g) {
  // 256 steps across six columns; with c = 128 each is about 3 pixels wide, and step 255, which
  // would start at 897, is moved back to start at 892.
  double w = 6.0 * g.c / 255;
  int tops[4] = {RedTop(g, false), GreenTop(g), BlueTop(g), 4 * g.r};
  for (int k = 0; k < 256; ++k) {
    int left, right;
    StepBounds(g, w, k, &left, &right);
    int level = 255 - k;
    FillWithColour(dc, left, tops[0], right, tops[1], RGB(level, 0, 0), false);
    FillWithColour(dc, left, tops[1], right, tops[2], RGB(0, level, 0), false);
    FillWithColour(dc, left, tops[2], right, tops[3], RGB(0, 0, level), false);
  }
  // One pen per pixel column from c + 1 up to 7c - 1, each column a hue in proportion to its
  // place: with c = 128, column k = 384 gets 180 degrees.
  for (int k = 1; k < 6 * g.c; ++k) {
    HPEN pen = CreatePen(PS_SOLID, 1, HueColour(k * 360 / (6 * g.c)));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, g.c + k, 4 * g.r, NULL);
    LineTo(dc, g.c + k, 5 * g.r);
    SelectObject(dc, old);
    DeleteObject(pen);
  }
}

void DrawBandTexts(HDC dc, const PATTERN_GEOMETRY& g) {
  static const UINT kTexts[3] = {IDS_PATTERN_RED, IDS_PATTERN_GREEN, IDS_PATTERN_BLUE};
  // The fixed stock font is selected, and TRANSPARENT keeps the text from painting a background
  // box over the bands.
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
  int oldMode = SetBkMode(dc, TRANSPARENT);
  for (int i = 0; i < 3; ++i) {
    char text[kPageTextSize];
    LoadModuleString(kTexts[i], text, sizeof(text));
    // Each label sits near the middle of its band: for red, 19r / 6 is about 3.17r, between 3r and
    // 3.33r, raised 8 pixels.
    TextOutA(dc, g.c + 8, g.r * (19 + 2 * i) / 6 - 8, text, lstrlenA(text));
  }
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
}

void DrawPattern(HDC dc, const TEST_PATTERN* pattern) {
  // Column width and row height are integer divisions; the full width and height are still used
  // for the outer edges.
  PATTERN_GEOMETRY g = {pattern->width / 8, pattern->height / 6, pattern->width, pattern->height};
  DrawFrame(dc, g);
  if (pattern->bitsPerPixel == 8)
    DrawBandsWithPalette(dc, g);
  else
    DrawBandsInColour(dc, g);
  DrawBandTexts(dc, g);
}

void OnPaint(HWND hwnd, TEST_PATTERN* pattern) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  // At 8 bits the pattern is drawn on every paint with the pattern's palette realised; other
  // depths draw it once off screen.
  if (pattern->bitsPerPixel == 8) {
    HPALETTE old = pattern->hPalette ? SelectPalette(dc, pattern->hPalette, FALSE) : NULL;
    if (pattern->hPalette) RealizePalette(dc);
    DrawPattern(dc, pattern);
    if (old) SelectPalette(dc, old, FALSE);
  } else {
    HDC memory = CreateCompatibleDC(dc);
    // Only the first paint creates and draws the off-screen copy; later paints just copy it to the
    // screen.
    if (!pattern->hOffscreen) {
      pattern->hOffscreen = CreateCompatibleBitmap(dc, pattern->width, pattern->height);
      HGDIOBJ old = SelectObject(memory, pattern->hOffscreen);
      DrawPattern(memory, pattern);
      SelectObject(memory, old);
    }
    HGDIOBJ old = SelectObject(memory, pattern->hOffscreen);
    BitBlt(dc, 0, 0, pattern->width, pattern->height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  EndPaint(hwnd, &ps);
}

BOOL RealizePatternPalette(HWND hwnd, const TEST_PATTERN* pattern) {
  if (!pattern->hPalette) return FALSE;
  HDC dc = GetDC(hwnd);
  HPALETTE old = SelectPalette(dc, pattern->hPalette, FALSE);
  // RealizePalette returns how many entries changed; the window is repainted only when some did,
  // and TRUE is returned whenever a palette exists.
  UINT changed = RealizePalette(dc);
  // The old palette goes back into the temporary DC once the pattern's palette is realised.
  SelectPalette(dc, old, FALSE);
  ReleaseDC(hwnd, dc);
  if (changed) InvalidateRect(hwnd, NULL, TRUE);
  return TRUE;
}

void OnInitPattern(HWND hwnd, TEST_PATTERN* pattern) {
  // The pointer is stored before the frame change, so the messages SetWindowPos sends find it
  // through PatternOf.
  SetWindowLongA(hwnd, DWL_USER, reinterpret_cast<LONG>(pattern));
  // The template keeps its modal frame; the pattern drops it so that its W x H client is the whole screen and
  // the corner ellipses and the outer grid lines are seen on the monitor.
  SetWindowLongA(hwnd, GWL_EXSTYLE, GetWindowLongA(hwnd, GWL_EXSTYLE) & ~WS_EX_DLGMODALFRAME);
  SetWindowLongA(hwnd, GWL_STYLE, GetWindowLongA(hwnd, GWL_STYLE) & ~(DS_MODALFRAME | WS_BORDER | WS_DLGFRAME));
  // SWP_FRAMECHANGED makes the removed frame styles take effect, and the window is placed at the
  // screen origin at the full pattern size.
  SetWindowPos(hwnd, NULL, 0, 0, pattern->width, pattern->height, SWP_NOZORDER | SWP_FRAMECHANGED);
  if (pattern->bitsPerPixel == 8) CreatePatternPalette(pattern);
  // The timing panel is started from the queue, once initialisation has returned.
  PostMessageA(hwnd, WM_OVX_OPEN_PANEL, 0, 0);
}

void FreePattern(TEST_PATTERN* pattern) {
  if (pattern->hPalette) DeleteObject(pattern->hPalette);
  if (pattern->hOffscreen) DeleteObject(pattern->hOffscreen);
  if (pattern->pLogPalette) LocalFree(pattern->pLogPalette);
  pattern->hPalette = NULL;
  pattern->hOffscreen = NULL;
  pattern->pLogPalette = NULL;
}

INT_PTR CALLBACK TestPatternProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG) {
    OnInitPattern(hwnd, reinterpret_cast<TEST_PATTERN*>(lParam));
    return TRUE;
  }
  TEST_PATTERN* pattern = PatternOf(hwnd);
  if (!pattern) return FALSE;
  switch (uMsg) {
    case WM_OVX_OPEN_PANEL:
      // The panel runs over the pattern, and when it returns the dialog ends with IDOK.
      RunTimingPanel(hwnd, &pattern->panel);
      EndDialog(hwnd, IDOK);
      return TRUE;
    case WM_PAINT:
      OnPaint(hwnd, pattern);
      return TRUE;
    case WM_ERASEBKGND:
      // Returning 1 in DWL_MSGRESULT reports the background as erased; OnPaint covers the whole
      // client anyway.
      SetWindowLongA(hwnd, DWL_MSGRESULT, 1);
      return TRUE;
    case WM_QUERYNEWPALETTE:
      return RealizePatternPalette(hwnd, pattern);
    case WM_PALETTECHANGED:
      // The pattern's own realisation is ignored, or answering it would realise again in a loop.
      if (reinterpret_cast<HWND>(wParam) != hwnd) RealizePatternPalette(hwnd, pattern);
      return TRUE;
    case WM_HELP:
      WinHelpA(hwnd, kMonitorHelpFile, HELP_CONTEXTPOPUP,
               static_cast<ULONG_PTR>(reinterpret_cast<const HELPINFO*>(lParam)->dwContextId));
      return TRUE;
    case WM_DESTROY:
      FreePattern(pattern);
      // Cleared so any message after destruction finds no pattern and gets FALSE from the check
      // above.
      SetWindowLongA(hwnd, DWL_USER, 0);
      return FALSE;
  }
  return FALSE;
}

}  // namespace

monitor_db::MonitorTiming* WorkingTiming() {
  // Null when no test model is loaded or the handle names no timing in it.
  return g_page.pTestModel ? monitor_db::FindTimingByHandle(g_page.dwTestTimingHandle, g_page.pTestModel) : NULL;
}

void ShowTimingTest(int width, int height, HWND hwndParent) {
  monitor_db::MonitorTiming* timing = WorkingTiming();
  if (!timing) return;
  // Zero initialisation leaves every handle and pointer null, which FreePattern and the lazy
  // off-screen copy rely on.
  TEST_PATTERN pattern = {};
  pattern.width = width;
  pattern.height = height;
  // The driver's present depth selects between the palette path and the off-screen path in
  // painting.
  pattern.bitsPerPixel = driver::ReadDisplayState().bitsPerPixel;
  pattern.panel.hResources = g_hResourceModule;
  pattern.panel.pTiming = &timing->block;
  pattern.panel.zoom = static_cast<LONG>(timing->zoom);
  pattern.panel.maxPixelClockMHz = g_page.wMaxPixelClockMHz;
  pattern.panel.width = width;
  pattern.panel.height = height;
  pattern.panel.bitsPerPixel = pattern.bitsPerPixel;
  // Blocks until EndDialog, so the stack pattern outlives every message the dialog handles.
  DialogBoxParamA(g_hModule, MAKEINTRESOURCEA(IDD_TEST_PATTERN), hwndParent, TestPatternProc,
                  reinterpret_cast<LPARAM>(&pattern));
}
