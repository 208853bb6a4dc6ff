// Logical palettes and their realisation into the 8-bpp system palette:
// entries 0-9 and 246-255 are the static colours, the 236 between them are
// handed out to realised palettes, the foreground one first.
#include <host/station.h>

#include <algorithm>
#include <climits>

#include "gdi/paint.h"
#include "gdi/window_dc.h"

namespace host::gdi {
namespace {

constexpr int kFirstFree = 10, kLastFree = 245;

// Per-index flags for the 256 system entries. Realize sets them, a foreground realisation clears
// them, and AnimatePalette reads them. Reserved entries are the only ones AnimatePalette may
// recolour.
struct SystemUse {
  std::vector<BYTE> taken = std::vector<BYTE>(256, 0);     // 1: holds a realised colour
  std::vector<BYTE> reserved = std::vector<BYTE>(256, 0);  // 1: a PC_RESERVED colour, never shared
};

// A function-local static. Every caller in this file reaches it while holding GdiLock().
SystemUse& SystemPaletteUse() {
  static SystemUse use;
  return use;
}

// Clears only the taken and reserved flags. The colours already in SystemPalette() stay until that
// table is reset.
void Reset() {
  GdiGuard guard(GdiLock());
  SystemPaletteUse() = SystemUse{};
}

// The same Reset is passed as both of the Graphics stage's hooks, so either one leaves every
// system entry free and unshared.
const bool kRegistered = [] {
  RegisterStationHook(StationStage::Graphics, Reset, Reset);
  return true;
}();

// Indices 0-9 and 246-255: the 20 static colours, which every palette may share.
bool IsStatic(int i) { return i < kFirstFree || i > kLastFree; }

// Returns the first system index whose colour equals the entry, or -1. Static entries always
// qualify. A free-range entry qualifies only when it is taken and not reserved, so a stale colour
// left in an untaken slot is never reused. Right after a foreground reset, only the 20 statics can
// match.
int FindExact(const ColourTable& table, const PALETTEENTRY& e) {
  for (int i = 0; i < 256; ++i) {
    if (!IsStatic(i) && (!SystemPaletteUse().taken[i] || SystemPaletteUse().reserved[i])) continue;
    const RGBQUAD& q = table[i];
    if (q.rgbRed == e.peRed && q.rgbGreen == e.peGreen && q.rgbBlue == e.peBlue) return i;
  }
  return -1;
}

// Squared RGB distance over the statics and every taken entry, reserved ones included, with the
// lower index winning ties. The statics are always candidates, so a valid index always comes back.
// For example, (250,250,250) against static white is 3*25 = 75.
int Nearest(const ColourTable& table, const PALETTEENTRY& e) {
  int best = 0, bestDistance = INT_MAX;
  for (int i = 0; i < 256; ++i) {
    if (!IsStatic(i) && !SystemPaletteUse().taken[i]) continue;
    const RGBQUAD& q = table[i];
    int dr = q.rgbRed - e.peRed, dg = q.rgbGreen - e.peGreen, db = q.rgbBlue - e.peBlue;
    int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) bestDistance = d, best = i;
  }
  return best;
}

// Maps each entry to a system index; new colours take free entries. Returns how many were taken.
UINT Realize(PaletteObject& palette, bool foreground) {
  // The table is the shared system palette. When the screen is 8-bpp, it is also the screen
  // surface's colour table, so the writes below recolour the screen at once.
  auto table = SystemPalette();
  // A background realisation keeps earlier flags, so it gets only the entries still free and
  // otherwise falls back to Nearest.
  if (foreground) SystemPaletteUse() = SystemUse{};  // the foreground palette gets the whole free range
  UINT added = 0;
  // One system index per logical entry. Every slot is overwritten in the loop, whatever the
  // entry's flags.
  palette.systemIndex.assign(palette.entries.size(), 0);
  for (size_t k = 0; k < palette.entries.size(); ++k) {
    const PALETTEENTRY& e = palette.entries[k];
    if (e.peFlags & PC_EXPLICIT) {
      // The index is the word formed by peRed (low byte) and peGreen, cut to its low byte. For
      // example, peRed 5 and peGreen 1 give 0x105, which masks to 5. Explicit entries claim no
      // system entry.
      palette.systemIndex[k] = (e.peRed | (e.peGreen << 8)) & 0xFF;
      continue;
    }
    // PC_RESERVED and PC_NOCOLLAPSE entries skip matching and always ask for a fresh free entry.
    bool own = e.peFlags & (PC_RESERVED | PC_NOCOLLAPSE);
    int index = own ? -1 : FindExact(*table, e);
    if (index < 0) {
      // Free entries are handed out in ascending order from index 10. Realising the same palette
      // again after a foreground reset therefore lands on the same indices.
      for (int i = kFirstFree; i <= kLastFree; ++i)
        if (!SystemPaletteUse().taken[i]) {
          index = i;
          break;
        }
      if (index >= 0) {
        (*table)[index] = {e.peBlue, e.peGreen, e.peRed, 0};
        SystemPaletteUse().taken[index] = 1;
        // Only PC_RESERVED blocks sharing. A PC_NOCOLLAPSE colour, once placed, can still be
        // matched by later entries and palettes.
        SystemPaletteUse().reserved[index] = (e.peFlags & PC_RESERVED) ? 1 : 0;
        ++added;
      } else {
        // The free range is used up, so the entry borrows the closest static or taken colour,
        // possibly a reserved one.
        index = Nearest(*table, e);
      }
    }
    palette.systemIndex[k] = index;
  }
  return added;
}

// A missing or non-palette handle sets ERROR_INVALID_HANDLE and yields null.
std::shared_ptr<PaletteObject> FindPalette(HPALETTE hpal) {
  auto palette = LookupAs<PaletteObject>(hpal);
  if (!palette) SetLastError(ERROR_INVALID_HANDLE);
  return palette;
}

// LPARAM carries the vector to fill. Returning TRUE keeps EnumWindows going to the last window.
BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
  return TRUE;
}

// A foreground realisation that changed the system palette: every top-level window hears of it (wParam = the window
// whose DC realised, NULL for another DC), so it can realise its own palette again and repaint.
void AnnouncePaletteChange(HDC hdc) {
  bool screen = false;
  HWND realiser = nullptr;
  // Only a window DC names its window. A screen DC, or a DC that cannot be described, sends NULL.
  if (!DescribeDisplayDC(hdc, &screen, &realiser) || screen) realiser = nullptr;
  std::vector<HWND> tops;
  // Handles are gathered first and notified afterwards, so no message is sent while the
  // enumeration is still running.
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&tops));
  for (HWND hwnd : tops) SendNotifyMessageA(hwnd, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(realiser), 0);
}

}  // namespace
}  // namespace host::gdi

using namespace host::gdi;

extern "C" {

HPALETTE WINAPI CreatePalette(const LOGPALETTE* plpal) {
  // Only version 0x300 with at least one entry is accepted.
  if (!plpal || plpal->palVersion != 0x300 || plpal->palNumEntries == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto palette = std::make_shared<PaletteObject>();
  palette->entries.assign(plpal->palPalEntry, plpal->palPalEntry + plpal->palNumEntries);
  return static_cast<HPALETTE>(AddObject(palette));
}

// Looks up both the DC and the palette before failing, and returns the previously selected handle.
// Nothing is realised here. bForceBkgd only tells a later RealizePalette to realise in the
// background.
HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd) {
  GdiGuard guard(GdiLock());
  DcRef dc = LookupDcState(hdc);
  auto palette = FindPalette(hPal);
  if (!dc || !palette) return nullptr;
  HGDIOBJ previous = dc.a().palette.handle();
  dc.a().palette = Selection(hPal, palette);
  dc.a().paletteBackground = bForceBkgd != FALSE;
  return static_cast<HPALETTE>(previous);
}

UINT WINAPI RealizePalette(HDC hdc) {
  UINT remapped = 0;
  bool changed = false;
  {
    GdiGuard guard(GdiLock());
    DcRef dc = LookupDcState(hdc);
    if (!dc) return GDI_ERROR;
    auto* palette = dc.a().palette.as<PaletteObject>();
    // No palette, or the stock default palette: nothing is realised and 0 is returned.
    if (!palette || palette == LookupAs<PaletteObject>(GetStockObject(DEFAULT_PALETTE)).get()) return 0;
    if (ScreenDepth() != 8) {
      // Without a palette device the entries only map to the nearest colours.
      palette->systemIndex.clear();
      return 0;
    }
    bool foreground = !dc.a().paletteBackground;
    // Snapshots of the table and of the old mapping, taken so the changes can be measured after
    // Realize.
    ColourTable before = *SystemPalette();
    std::vector<int> mappedBefore = palette->systemIndex;
    Realize(*palette, foreground);
    const ColourTable& after = *SystemPalette();
    auto same = [](RGBQUAD a, RGBQUAD b) {
      return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
    };
    // Only a foreground realisation that altered some RGB value announces. A background one never
    // does.
    changed = foreground && !std::equal(before.begin(), before.end(), after.begin(), after.end(), same);
    // Entries that took a system colour anew or now map elsewhere: 0 when realising again changed nothing,
    // which is what a window answering WM_PALETTECHANGED tests before it repaints.
    for (size_t k = 0; k < palette->systemIndex.size(); ++k) {
      int index = palette->systemIndex[k];
      // With no earlier mapping (first realisation or after UnrealizeObject), only a colour change
      // counts. For example, realising the same foreground palette twice finds the same free
      // indices holding the same colours, so the count is 0.
      bool moved = k < mappedBefore.size() && mappedBefore[k] != index;
      if (moved || !same(before[index], after[index])) ++remapped;
    }
  }
  // Sent after the guard's block has ended, so GdiLock() is no longer held by this call while the
  // windows are notified.
  if (changed) AnnouncePaletteChange(hdc);
  return remapped;
}

UINT WINAPI GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, LPPALETTEENTRY pPalEntries) {
  GdiGuard guard(GdiLock());
  auto palette = FindPalette(hpal);
  if (!palette) return 0;
  UINT size = static_cast<UINT>(palette->entries.size());
  // A null buffer asks for the entry count only.
  if (!pPalEntries) return size;
  if (iStart >= size) return 0;
  UINT n = std::min(cEntries, size - iStart);
  std::copy_n(palette->entries.begin() + iStart, n, pPalEntries);
  return n;
}

// Stock palettes are refused. Changed colours reach the system palette only at the next
// RealizePalette, since neither systemIndex nor the table is touched here.
UINT WINAPI SetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, const PALETTEENTRY* pPalEntries) {
  GdiGuard guard(GdiLock());
  auto palette = FindPalette(hpal);
  if (!palette || !pPalEntries || palette->stock) return 0;
  UINT size = static_cast<UINT>(palette->entries.size());
  if (iStart >= size) return 0;
  UINT n = std::min(cEntries, size - iStart);
  std::copy_n(pPalEntries, n, palette->entries.begin() + iStart);
  return n;
}

UINT WINAPI GetSystemPaletteEntries(HDC hdc, UINT iStart, UINT cEntries, LPPALETTEENTRY pPalEntries) {
  GdiGuard guard(GdiLock());
  if (!LookupDcState(hdc) || ScreenDepth() != 8) return 0;
  // Valid only for an 8-bpp screen and a known DC. A null buffer returns the full count of 256.
  if (!pPalEntries) return 256;
  if (iStart >= 256) return 0;
  UINT n = std::min(cEntries, 256 - iStart);
  auto table = SystemPalette();
  for (UINT i = 0; i < n; ++i) {
    const RGBQUAD& q = (*table)[iStart + i];
    pPalEntries[i] = {q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
  }
  return n;
}

// Linear scan of the logical entries by squared RGB distance, first minimum winning. For example,
// RGB(200,200,200) against black and white scores 120000 against 9075, so it picks white's index.
UINT WINAPI GetNearestPaletteIndex(HPALETTE h, COLORREF color) {
  GdiGuard guard(GdiLock());
  auto palette = FindPalette(h);
  if (!palette) return CLR_INVALID;
  UINT best = 0;
  int bestDistance = INT_MAX;
  for (size_t i = 0; i < palette->entries.size(); ++i) {
    const PALETTEENTRY& e = palette->entries[i];
    int dr = e.peRed - GetRValue(color), dg = e.peGreen - GetGValue(color), db = e.peBlue - GetBValue(color);
    int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) bestDistance = d, best = static_cast<UINT>(i);
  }
  return best;
}

COLORREF WINAPI GetNearestColor(HDC hdc, COLORREF color) {
  GdiGuard guard(GdiLock());
  DcRef dc = LookupDcState(hdc);
  auto surface = dc ? dc.surface() : nullptr;
  if (!surface) return CLR_INVALID;
  // The answer is whatever the DC's surface can store: the colour is turned into a pixel and back.
  return surface->ToColour(ColourToPixel(dc, *surface, color));
}

// Changes PC_RESERVED entries in place; a realised palette changes the screen's colours at once.
BOOL WINAPI AnimatePalette(HPALETTE hPal, UINT iStartIndex, UINT cEntries, const PALETTEENTRY* ppe) {
  GdiGuard guard(GdiLock());
  auto palette = FindPalette(hPal);
  if (!palette || !ppe) return FALSE;
  UINT size = static_cast<UINT>(palette->entries.size());
  if (iStartIndex >= size) return FALSE;
  UINT n = std::min(cEntries, size - iStartIndex);
  auto table = SystemPalette();
  for (UINT i = 0; i < n; ++i) {
    PALETTEENTRY& e = palette->entries[iStartIndex + i];
    if (!(e.peFlags & PC_RESERVED)) continue;
    e.peRed = ppe[i].peRed;
    e.peGreen = ppe[i].peGreen;
    e.peBlue = ppe[i].peBlue;
    size_t k = iStartIndex + i;
    if (k < palette->systemIndex.size() && SystemPaletteUse().reserved[palette->systemIndex[k]])
      (*table)[palette->systemIndex[k]] = {e.peBlue, e.peGreen, e.peRed, 0};
  }
  return TRUE;
}

BOOL WINAPI UnrealizeObject(HGDIOBJ h) {
  GdiGuard guard(GdiLock());
  auto object = LookupAs<DrawObject>(h);
  if (!object) return FALSE;
  // For a palette, dropping systemIndex makes the next RealizePalette count every entry as new.
  // Any other object succeeds unchanged.
  if (auto* palette = dynamic_cast<PaletteObject*>(object.get())) palette->systemIndex.clear();
  return TRUE;
}

}  // extern "C"
