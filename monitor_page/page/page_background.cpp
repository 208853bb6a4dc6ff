// The background's palette and off-screen copy, and its part in a page's messages.
#include "page_background.h"

#include "background_colours.h"

namespace {

constexpr int kFixedPaletteSize = 256;
// RDW_INTERNALPAINT queues a WM_PAINT even when nothing is invalid, and RDW_ALLCHILDREN makes the
// page's child controls repaint over the new background too.
constexpr UINT kRedrawFlags = RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_ALLCHILDREN;

// LOGPALETTE with room for every entry.
struct PaletteRecord {
  WORD palVersion;
  WORD palNumEntries;
  // Sized for the largest table GDI can realise, so a record built on the stack can be handed to
  // CreatePalette through a LOGPALETTE cast with no separate allocation.
  PALETTEENTRY palPalEntry[kFixedPaletteSize];
};

// The loader wrote the block, so its header is the 40-byte form and its table holds this many entries.
DWORD ColourCount(const BITMAPINFOHEADER& header) {
  // A non-zero biClrUsed wins; otherwise a depth of 8 or fewer has a full table (4 bits gives 16
  // entries, 8 bits gives 256) and deeper pictures have none.
  if (header.biClrUsed) return header.biClrUsed;
  return header.biBitCount <= 8 ? 1u << header.biBitCount : 0;
}

const BYTE* BitsOf(const BITMAPINFOHEADER& header) {
  // The pixels follow the header and the colour table, so for a 40-byte header at 8 bits with
  // biClrUsed 0 they start 40 + 256 * 4 = 1064 bytes into the block.
  return reinterpret_cast<const BYTE*>(&header) + header.biSize + ColourCount(header) * sizeof(RGBQUAD);
}

void FillFromTable(const BITMAPINFOHEADER& header, PaletteRecord& record) {
  const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(&header) + header.biSize);
  record.palNumEntries = static_cast<WORD>(ColourCount(header));
  // RGBQUAD stores blue, green, red in memory, so each channel is copied by name, and peFlags is
  // left 0.
  for (WORD i = 0; i < record.palNumEntries; ++i)
    record.palPalEntry[i] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
}

void FillFixed(PaletteRecord& record) {
  // Pictures deeper than 8 bits carry no table to copy, so every slot of the record is filled from
  // FixedPaletteEntry.
  record.palNumEntries = kFixedPaletteSize;
  for (int i = 0; i < kFixedPaletteSize; ++i) record.palPalEntry[i] = FixedPaletteEntry(i);
}

// A negative biHeight marks a top-down DIB, but StretchDIBits takes the source height as a row
// count, so only the magnitude is passed.
int RowsOf(const BITMAPINFOHEADER& header) { return header.biHeight < 0 ? -header.biHeight : header.biHeight; }

// Stretches the picture into the memory DC's bitmap of width x height.
bool StretchPicture(HDC memory, const BITMAPINFOHEADER& header, HPALETTE palette, int width, int height) {
  // A palette exists only on palette devices, so on other displays the memory DC keeps its default
  // palette and nothing is selected or restored.
  HPALETTE previous = palette ? SelectPalette(memory, palette, FALSE) : nullptr;
  if (palette) RealizePalette(memory);
  // COLORONCOLOR drops the rows and columns that do not fit instead of combining them.
  SetStretchBltMode(memory, COLORONCOLOR);
  // The whole picture, biWidth by its row count, is stretched onto the full width x height of the
  // destination, and DIB_RGB_COLORS reads the colour table as RGB values.
  int lines = StretchDIBits(memory, 0, 0, width, height, 0, 0, header.biWidth, RowsOf(header), BitsOf(header),
                            reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, SRCCOPY);
  if (previous) SelectPalette(memory, previous, FALSE);
  // StretchDIBits returns the number of scan lines drawn, so both zero and GDI_ERROR count as a
  // failed draw.
  return lines != 0 && lines != static_cast<int>(GDI_ERROR);
}

HBITMAP StretchedCopy(HDC pageDc, const BITMAPINFOHEADER& header, HPALETTE palette, int width, int height) {
  HDC memory = CreateCompatibleDC(pageDc);
  // The bitmap is made compatible with the page's DC rather than the memory DC, which holds only a
  // 1 x 1 monochrome bitmap when it is created, so the copy gets the screen's colour format.
  HBITMAP copy = memory ? CreateCompatibleBitmap(pageDc, width, height) : nullptr;
  if (copy) {
    HGDIOBJ previous = SelectObject(memory, copy);
    bool drawn = StretchPicture(memory, header, palette, width, height);
    // The copy is deselected again before any DeleteObject or DeleteDC, so it is never still
    // selected when it is freed or returned.
    SelectObject(memory, previous);
    if (!drawn) {
      DeleteObject(copy);
      copy = nullptr;
    }
  }
  if (memory) DeleteDC(memory);
  return copy;
}

BOOL IsPaletteDevice() {
  HDC screen = GetDC(nullptr);
  // When no screen DC can be had, the display is treated as not palette-based.
  if (!screen) return FALSE;
  BOOL palette = (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) != 0;
  ReleaseDC(nullptr, screen);
  return palette;
}

}  // namespace

HPALETTE MakeBackgroundPalette(HGLOBAL bitmap) {
  // The block is locked for the whole build; every path that reaches CreatePalette unlocks it
  // first, since the entries have by then been copied into the record.
  const auto* header = bitmap ? static_cast<const BITMAPINFOHEADER*>(GlobalLock(bitmap)) : nullptr;
  if (!header) return nullptr;
  PaletteRecord record{};
  record.palVersion = 0x300;
  if (header->biBitCount <= 8)
    FillFromTable(*header, record);
  else
    FillFixed(record);
  GlobalUnlock(bitmap);
  return CreatePalette(reinterpret_cast<const LOGPALETTE*>(&record));
}

HBITMAP MakeOffscreenBackground(HWND page, HGLOBAL bitmap, HPALETTE palette) {
  RECT client;
  // An empty client area gives no copy, and the block is only locked once these checks pass.
  if (!bitmap || !GetClientRect(page, &client) || IsRectEmpty(&client)) return nullptr;
  const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(bitmap));
  if (!header) return nullptr;
  HBITMAP copy = nullptr;
  if (HDC pageDc = GetDC(page)) {
    // The copy takes the client size at the time of building, so its later size and position match
    // the page as it was then.
    copy = StretchedCopy(pageDc, *header, palette, client.right - client.left, client.bottom - client.top);
    ReleaseDC(page, pageDc);
  }
  GlobalUnlock(bitmap);
  return copy;
}

BOOL BuildPageBackground(HWND page, PageBackground* background) {
  if (!background) return FALSE;
  // The handles left from an earlier build are freed first, so the function can be called again on
  // the same structure without leaking.
  ReleasePageBackground(background);
  background->paletteDevice = IsPaletteDevice();
  background->bitmap = LoadBackgroundBitmap(kBackgroundFileName);
  if (!background->bitmap) return FALSE;
  // The palette stays null on displays without one, which makes both StretchPicture and
  // CopyPageBackground skip palette selection.
  if (background->paletteDevice) background->palette = MakeBackgroundPalette(background->bitmap);
  background->offscreen = MakeOffscreenBackground(page, background->bitmap, background->palette);
  // A picture that cannot be shown is no background: the page stays plain rather than half transparent.
  if (background->offscreen) return TRUE;
  // This frees the loaded block and any palette as well, so a failed build leaves every handle
  // null.
  ReleasePageBackground(background);
  return FALSE;
}

void ReleasePageBackground(PageBackground* background) {
  if (!background) return;
  if (background->offscreen) DeleteObject(background->offscreen);
  if (background->bitmap) GlobalFree(background->bitmap);
  if (background->palette) DeleteObject(background->palette);
  // The handles are nulled after freeing, so a second release, or the release done at the start of
  // a rebuild, frees nothing twice.
  background->offscreen = nullptr;
  background->bitmap = nullptr;
  background->palette = nullptr;
}

// pageArea is in the off-screen copy's coordinates and is drawn at (x, y) on dc: for example {10,
// 20, 110, 70} copies a 100 x 50 block from (10, 20).
BOOL CopyPageBackground(const PageBackground* background, HDC dc, int x, int y, const RECT* pageArea) {
  if (!background || !background->offscreen || !dc || !pageArea) return FALSE;
  HDC memory = CreateCompatibleDC(dc);
  if (!memory) return FALSE;
  HGDIOBJ previous = SelectObject(memory, background->offscreen);
  bool realise = background->paletteDevice && background->palette;
  // The palette goes in as a foreground palette so the copy keeps its colours; the old palette is
  // put back as a background one, so restoring it does not take the foreground.
  HPALETTE previousPalette = realise ? SelectPalette(dc, background->palette, FALSE) : nullptr;
  if (realise) RealizePalette(dc);
  BOOL copied = BitBlt(dc, x, y, pageArea->right - pageArea->left, pageArea->bottom - pageArea->top, memory,
                       pageArea->left, pageArea->top, SRCCOPY);
  if (previousPalette) SelectPalette(dc, previousPalette, TRUE);
  SelectObject(memory, previous);
  DeleteDC(memory);
  return copied;
}

BOOL ErasePageBackground(const PageBackground* background, HDC dc) {
  BITMAP size;
  // The off-screen bitmap's own size, as GetObjectA reports it, gives the whole area to copy to
  // the DC's origin.
  if (!background || !background->offscreen || !GetObjectA(background->offscreen, sizeof size, &size)) return FALSE;
  RECT whole{0, 0, size.bmWidth, size.bmHeight};
  return CopyPageBackground(background, dc, 0, 0, &whole);
}

BOOL ReloadPageBackground(HWND page, PageBackground* background) {
  // Only a background that was built before is rebuilt; with no loaded picture this returns FALSE
  // and changes nothing.
  if (!background || !background->bitmap) return FALSE;
  return BuildPageBackground(page, background);
}

void RedrawPage(HWND page) { RedrawWindow(page, nullptr, nullptr, kRedrawFlags); }

// A change made by a window of the page's own thread (its controls, or the test pattern shown over it) is not
// answered: two windows of one program that answered each other's realisations would take the system palette
// from each other without end. The page gets its colours back when its sheet is activated again.
void RedrawAfterPaletteChange(HWND page, HWND changedBy) {
  // A palette change the page made itself needs no redraw; a null changedBy fails the thread test
  // below, so it redraws.
  if (changedBy == page) return;
  if (changedBy && GetWindowThreadProcessId(changedBy, NULL) == GetWindowThreadProcessId(page, NULL)) return;
  RedrawPage(page);
}

BOOL RedrawForNewPalette(HWND page) {
  // The result is TRUE whatever RedrawWindow does.
  RedrawPage(page);
  return TRUE;
}
