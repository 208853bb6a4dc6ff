// The render side of the combined display/render interface: identification
// replies, the device palette, filled polygons and scan lines drawn with GDI.
// Records are the host's: every field is read and written at its offset,
// little-endian, and only inside the record's length.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "hardware_path.h"
#include "message_text.h"

namespace {

// Device record offsets.
constexpr UINT kDeviceDrawingDC = 0;
constexpr UINT kDeviceBackingDC = 4;
constexpr UINT kDeviceMainWindow = 16;
constexpr UINT kDevicePalette = 56;
constexpr UINT kDeviceBackground = 64;
constexpr UINT kDeviceWidth = 84;
constexpr UINT kDeviceHeight = 86;
constexpr UINT kDeviceCharWidth = 92;
constexpr UINT kDeviceCharHeight = 94;
constexpr UINT kDeviceFlags = 128;
constexpr UINT kDeviceSavedPalette = 164;
// Bit of the dword at kDeviceFlags; while it is set, drawing also goes to the backing DC.
constexpr DWORD kDeviceMirroring = 0x01;

// Polygon requests have room for 10 points; a larger count is cut to 10.
constexpr UINT kPolygonSlots = 10;
constexpr int kPaletteEntries = 256;

// Reads and writes a host record little-endian inside `size` bytes: an out-of-range read gives 0
// and an out-of-range write is skipped.
class Record {
 public:
  Record(BYTE* bytes, UINT size) : bytes_(bytes), size_(size) {}
  // Compares against size minus offset so that offset plus bytes cannot wrap; with size 10, Has(8,
  // 2) holds and Has(9, 2) fails.
  bool Has(UINT offset, UINT bytes) const { return offset <= size_ && bytes <= size_ - offset; }
  WORD Word(UINT at) const { return Has(at, 2) ? static_cast<WORD>(bytes_[at] | bytes_[at + 1] << 8) : 0; }
  SHORT Short(UINT at) const { return static_cast<SHORT>(Word(at)); }
  // Two word reads: when only the low word fits, the high half reads 0.
  DWORD Dword(UINT at) const { return Word(at) | static_cast<DWORD>(Word(at + 2)) << 16; }
  double Double(UINT at) const {
    double value = 0;
    if (Has(at, 8)) std::memcpy(&value, bytes_ + at, 8);  // IEEE little-endian, as on x86
    return value;
  }
  void PutWord(UINT at, WORD value) {
    if (!Has(at, 2)) return;
    bytes_[at] = LOBYTE(value);
    bytes_[at + 1] = HIBYTE(value);
  }
  void PutDword(UINT at, DWORD value) {
    PutWord(at, LOWORD(value));
    PutWord(at + 2, HIWORD(value));
  }
  BYTE* At(UINT at) const { return bytes_ + at; }
  UINT size() const { return size_; }

 private:
  BYTE* bytes_;
  UINT size_;
};

template <class Handle>
Handle HandleAt(const Record& device, UINT at) {
  // Handles are kept in the record as 32-bit values and widened to pointer size.
  return reinterpret_cast<Handle>(static_cast<UINT_PTR>(device.Dword(at)));
}

bool EightBitWork(const CadRenderInfo& info) { return !info.work24; }

// Converts between 8-bit components and the device's bits per gun, clamped to 0..255: with 6 bits
// per gun the shift is 2, so left turns 63 into 252 and right turns 252 into 63.
BYTE Shifted(int component, const CadRenderInfo& info, bool left) {
  int shift = 8 - static_cast<int>(info.bitsPerGun);
  int value = left ? component << shift : component >> shift;
  return static_cast<BYTE>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// A null main window never counts as active.
bool HostActive(HWND main) {
  HWND active = GetActiveWindow();
  return main && (active == main || active == GetLastActivePopup(main));
}

void RealisePaletteIn(HDC dc, HPALETTE palette) {
  if (!dc || !palette) return;
  SelectPalette(dc, palette, FALSE);
  RealizePalette(dc);
}

// The device palette realised in the drawing DC (or, while the host is not
// active, in its last active popup's DC) and in the backing copy.
void RealiseDevicePalette(const Record& device) {
  auto palette = HandleAt<HPALETTE>(device, kDevicePalette);
  HWND main = HandleAt<HWND>(device, kDeviceMainWindow);
  // With no main window the drawing DC is used as well; the popup's DC is fetched only for the
  // realisation and released right after.
  if (HostActive(main) || !main) {
    RealisePaletteIn(HandleAt<HDC>(device, kDeviceDrawingDC), palette);
  } else {
    HWND popup = GetLastActivePopup(main);
    HDC dc = GetDC(popup);
    RealisePaletteIn(dc, palette);
    if (dc) ReleaseDC(popup, dc);
  }
  RealisePaletteIn(HandleAt<HDC>(device, kDeviceBackingDC), palette);
}

// Draws into the drawing DC and, when mirroring, the backing copy.
template <class Draw>
void OnDeviceDCs(const Record& device, Draw draw) {
  // A null drawing DC is skipped; the backing DC needs both a handle and the mirroring flag.
  if (HDC dc = HandleAt<HDC>(device, kDeviceDrawingDC)) draw(dc);
  HDC backing = HandleAt<HDC>(device, kDeviceBackingDC);
  if (backing && (device.Dword(kDeviceFlags) & kDeviceMirroring)) draw(backing);
}

void FillPolygon(const Record& device, COLORREF colour, const POINT* points, UINT count) {
  // Fewer than 3 points draws nothing. The null pen leaves the outline undrawn, and the old
  // objects are put back before the brush is deleted, since a brush still selected into a DC
  // cannot be deleted.
  if (count < 3) return;
  HBRUSH brush = CreateSolidBrush(colour);
  OnDeviceDCs(device, [&](HDC dc) {
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, points, static_cast<int>(count));
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
  });
  DeleteObject(brush);
}

bool IdentificationReply(Record& r, const CadRenderInfo& info, const Record& device) {
  // Needs 86 bytes. Without 24-bit work the reply gives 256 at 12 and the level count at 16, with
  // it both are 0; the word at 14 is levels minus one, e.g. 63 for 64 levels.
  if (!r.Has(0, 86)) return false;
  bool eight = EightBitWork(info);
  r.PutWord(2, eight ? 0x0A50 : 0x0B50);
  r.PutWord(4, device.Word(kDeviceWidth));
  r.PutWord(6, device.Word(kDeviceHeight));
  r.PutWord(8, 1);
  r.PutWord(10, 1);
  r.PutWord(12, eight ? 256 : 0);
  r.PutWord(14, static_cast<WORD>(info.levels - 1));
  r.PutWord(16, eight ? static_cast<WORD>(info.levels) : 0);
  const CadText name = LoadCadText(CAD_MSG_RENDER_DRIVER);
  LPCSTR text = name.text;
  // The name field runs from 18 to 84: it is zeroed, then the text is copied, truncated to 65
  // characters and a terminator.
  std::memset(r.At(18), 0, 84 - 18);
  lstrcpynA(reinterpret_cast<char*>(r.At(18)), text, 84 - 18);
  r.PutWord(84, 1);
  return true;
}

bool InitialisationReply(Record& r, const CadRenderInfo& info, const Record& device) {
  if (!r.Has(0, 82)) return false;
  bool eight = EightBitWork(info);
  WORD width = device.Word(kDeviceWidth), height = device.Word(kDeviceHeight);
  WORD charWidth = device.Word(kDeviceCharWidth), charHeight = device.Word(kDeviceCharHeight);
  // Width and height are reported as their last pixel index: 640 x 480 gives 639 and 479.
  r.PutWord(4, static_cast<WORD>(width - 1));
  r.PutWord(6, static_cast<WORD>(height - 1));
  // The bits already at 8 and 10 are kept and the listed ones added.
  r.PutWord(8, r.Word(8) | 0xA010);
  r.PutDword(10, r.Dword(10) | 0x1001);
  r.PutDword(14, (info.work24 ? 8u : 4u) | 0x800 | 0x20000);
  const WORD fixed[][2] = {{18, 1}, {20, 96}, {22, 0}, {24, 2}, {26, 0}, {28, 8}, {36, 0}, {54, 1}, {56, 1}, {68, 0}};
  for (const auto& field : fixed) r.PutWord(field[0], field[1]);
  r.PutWord(30, eight ? 256 : 0);
  r.PutWord(32, static_cast<WORD>(info.levels - 1));
  r.PutWord(34, eight ? static_cast<WORD>(info.levels) : 0);
  r.PutWord(38, width);
  r.PutWord(40, height);
  r.PutWord(42, charWidth);
  r.PutWord(44, charHeight);
  // Text columns and rows, guarded against a zero character size: 640 pixels of 8-pixel characters
  // give 80 columns.
  r.PutWord(46, charWidth ? width / charWidth : 0);
  r.PutWord(48, charHeight ? height / charHeight : 0);
  r.PutWord(50, width);
  r.PutWord(52, height);
  r.PutWord(58, info.viewportNumber);
  // The viewport fields are written only for a non-zero viewport, and as zeros when that viewport
  // was not found.
  if (info.viewportNumber) {
    bool found = info.viewportFound != FALSE;
    r.PutWord(60, found ? static_cast<WORD>(info.viewportWidth) : 0);
    r.PutWord(62, found ? static_cast<WORD>(info.viewportHeight) : 0);
    r.PutWord(64, found ? static_cast<WORD>(info.viewportX0) : 0);
    r.PutWord(66, found ? static_cast<WORD>(info.viewportY0) : 0);
  }
  r.PutDword(70, width);
  r.PutDword(74, height);
  r.PutDword(78, 0);
  return true;
}

bool SetPaletteEntry(const Record& r, const CadRenderInfo& info, const Record& device) {
  if (!r.Has(0, 10)) return false;
  WORD index = r.Word(2);
  auto palette = HandleAt<HPALETTE>(device, kDevicePalette);
  // An index of 256 or more, or no palette, is accepted without any change.
  if (index >= kPaletteEntries || !palette) return true;
  // The request's components use the device's bits per gun and are shifted up to 8 bits.
  PALETTEENTRY entry = {Shifted(r.Word(4), info, true), Shifted(r.Word(6), info, true), Shifted(r.Word(8), info, true),
                        0};
  if (!HostActive(HandleAt<HWND>(device, kDeviceMainWindow))) entry.peFlags = PC_RESERVED;
  SetPaletteEntries(palette, index, 1, &entry);
  return true;
}

bool IndexedPolygon(const Record& r, const Record& device) {
  // The 50 bytes hold the colour at 4, the count at 8, ten x coordinates at 10..29 and ten y at
  // 30..49; only the colour word's low byte is used as a palette index.
  if (!r.Has(0, 50)) return false;
  UINT count = r.Word(8);
  if (count > kPolygonSlots) count = kPolygonSlots;
  POINT points[kPolygonSlots];
  for (UINT i = 0; i < count; ++i) points[i] = {r.Short(10 + 2 * i), r.Short(30 + 2 * i)};
  FillPolygon(device, PALETTEINDEX(r.Word(4) & 0xFF), points, count);
  return true;
}

BYTE Intensity(double component, double intensity) {
  double value = component * intensity * 255.0;
  // Scales a 0..1 component by the intensity to 0..255, truncating: 0.5 at intensity 1 gives 127.
  // Negative values and NaN (the value != value test) give 0.
  return static_cast<BYTE>(value <= 0 || value != value ? 0 : value >= 255 ? 255 : value);
}

bool RgbPolygon(const Record& r, const Record& device) {
  // The 102 bytes hold doubles for red, green and blue at 4, 12 and 20, the intensity at 52, the
  // count at 60, and ten x and y coordinates at 62..81 and 82..101.
  if (!r.Has(0, 102)) return false;
  double intensity = r.Double(52);
  COLORREF colour =
      RGB(Intensity(r.Double(4), intensity), Intensity(r.Double(12), intensity), Intensity(r.Double(20), intensity));
  UINT count = r.Word(60);
  if (count > kPolygonSlots) count = kPolygonSlots;
  POINT points[kPolygonSlots];
  for (UINT i = 0; i < count; ++i) points[i] = {r.Short(62 + 2 * i), r.Short(82 + 2 * i)};
  FillPolygon(device, colour, points, count);
  return true;
}

// A one-line DIB header: 8-bit with palette-index colours, or 24-bit.
struct LineBitmap {
  BITMAPINFOHEADER header;
  // With DIB_PAL_COLORS the colour table holds WORD indices into the DC's realised palette; this
  // identity table makes pixel value i mean palette entry i.
  WORD indices[kPaletteEntries];
};

void PrepareLine(LineBitmap& line, LONG width, bool work24) {
  std::memset(&line, 0, sizeof line);
  line.header.biSize = sizeof(BITMAPINFOHEADER);
  line.header.biWidth = width;
  line.header.biHeight = 1;
  line.header.biPlanes = 1;
  line.header.biBitCount = work24 ? 24 : 8;
  line.header.biCompression = BI_RGB;
  for (int i = 0; i < kPaletteEntries; ++i) line.indices[i] = static_cast<WORD>(i);
}

bool ScanLineOut(const Record& r, const CadRenderInfo& info, const Record& device) {
  if (!r.Has(0, 12)) return false;
  // The byte count is clamped to what follows the 12-byte header, and only whole pixels are drawn:
  // 100 bytes in 24-bit work make 33 pixels and the last byte is ignored.
  UINT bytes = r.Word(10);
  if (bytes > r.size() - 12) bytes = r.size() - 12;
  UINT pixelBytes = info.work24 ? 3 : 1;
  LONG width = static_cast<LONG>(bytes / pixelBytes);
  if (width == 0) return true;
  LineBitmap line;
  PrepareLine(line, width, info.work24);
  UINT usage = info.work24 ? DIB_RGB_COLORS : DIB_PAL_COLORS;
  // DIB lines are whole DWORDs.
  UINT stride = (width * pixelBytes + 3) & ~3u;
  // For 33 24-bit pixels the stride is (99 + 3) & ~3 = 100 bytes, and calloc leaves the padding
  // zero; a failed allocation draws nothing but still reports success.
  BYTE* bits = static_cast<BYTE*>(std::calloc(stride, 1));
  if (!bits) return true;
  std::memcpy(bits, r.At(12), width * pixelBytes);
  LONG x = r.Short(4);
  // Rows are counted from the bottom: with a device height of 480, row 0 is drawn at y 479.
  LONG y = device.Short(kDeviceHeight) - r.Short(6) - 1;
  // A repeat of 0 or 1 draws once; n copies are drawn side by side, each `width` pixels right of
  // the last.
  UINT repeat = r.Word(8) >= 2 ? r.Word(8) : 1;
  OnDeviceDCs(device, [&](HDC dc) {
    for (UINT i = 0; i < repeat; ++i)
      SetDIBitsToDevice(dc, x + static_cast<LONG>(i) * width, y, width, 1, 0, 0, 0, 1, bits,
                        reinterpret_cast<BITMAPINFO*>(&line), usage);
  });
  std::free(bits);
  return true;
}

bool ScanLineIn(Record& r, const CadRenderInfo& info, const Record& device) {
  if (!r.Has(0, 12)) return false;
  UINT pixelBytes = info.work24 ? 3 : 1;
  // Pixels are limited to what the record has room for after its 12-byte header.
  UINT room = (r.size() - 12) / pixelBytes;
  LONG count = r.Word(10) < room ? r.Word(10) : static_cast<LONG>(room);
  if (count == 0) return true;
  // The backing copy is read while mirroring and present, otherwise the drawing DC; with neither
  // DC the record is left as it was.
  bool mirroring = (device.Dword(kDeviceFlags) & kDeviceMirroring) && HandleAt<HDC>(device, kDeviceBackingDC);
  HDC source = HandleAt<HDC>(device, mirroring ? kDeviceBackingDC : kDeviceDrawingDC);
  if (!source) return true;
  LONG x = r.Short(4), y = device.Short(kDeviceHeight) - r.Short(6) - 1;
  // The row is copied into a one-line bitmap compatible with the source, deselected, and read out
  // by GetDIBits in 8- or 24-bit form; a failed read leaves the record's pixels unchanged.
  HDC copy = CreateCompatibleDC(source);
  HBITMAP bitmap = CreateCompatibleBitmap(source, count, 1);
  HGDIOBJ old = SelectObject(copy, bitmap);
  BitBlt(copy, 0, 0, count, 1, source, x, y, SRCCOPY);
  SelectObject(copy, old);
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[kPaletteEntries];
  } format = {};
  format.header.biSize = sizeof(BITMAPINFOHEADER);
  format.header.biWidth = count;
  format.header.biHeight = 1;
  format.header.biPlanes = 1;
  format.header.biBitCount = info.work24 ? 24 : 8;
  UINT stride = (count * pixelBytes + 3) & ~3u;
  BYTE* bits = static_cast<BYTE*>(std::calloc(stride, 1));
  if (bits && GetDIBits(copy, bitmap, 0, 1, bits, reinterpret_cast<BITMAPINFO*>(&format), DIB_RGB_COLORS))
    std::memcpy(r.At(12), bits, count * pixelBytes);
  std::free(bits);
  DeleteObject(bitmap);
  DeleteDC(copy);
  return true;
}

bool ColourQuery(Record& r, const CadRenderInfo& info, const Record& device) {
  if (!r.Has(0, 10)) return false;
  SHORT index = r.Short(2);
  // Index -1 gets 256 in all three words; any other negative index gets the device's background
  // colour, 0..255 a palette entry, and 256 or more black.
  if (index == -1) {
    for (UINT at : {4u, 6u, 8u}) r.PutWord(at, 256);
    return true;
  }
  BYTE red = 0, green = 0, blue = 0;
  if (index < 0) {
    COLORREF background = device.Dword(kDeviceBackground);
    red = GetRValue(background), green = GetGValue(background), blue = GetBValue(background);
  } else if (index < kPaletteEntries) {
    PALETTEENTRY entry = {};
    if (auto palette = HandleAt<HPALETTE>(device, kDevicePalette)) GetPaletteEntries(palette, index, 1, &entry);
    red = entry.peRed, green = entry.peGreen, blue = entry.peBlue;
  }
  r.PutWord(4, Shifted(red, info, false));
  r.PutWord(6, Shifted(green, info, false));
  r.PutWord(8, Shifted(blue, info, false));
  return true;
}

bool ZeroReply(Record& r) {
  if (!r.Has(0, 52)) return false;
  std::memset(r.At(2), 0, 50);
  r.PutDword(6, r.Dword(6) | 0x81);
  return true;
}

bool CopyPaletteEntries(HPALETTE from, HPALETTE to) {
  // False when either palette is missing, so the callers then skip realisation.
  if (!from || !to) return false;
  PALETTEENTRY entries[kPaletteEntries] = {};
  GetPaletteEntries(from, 0, kPaletteEntries, entries);
  SetPaletteEntries(to, 0, kPaletteEntries, entries);
  return true;
}

HPALETTE CopyOfPalette(HPALETTE palette) {
  if (!palette) return nullptr;
  struct {
    WORD version, count;
    PALETTEENTRY entries[kPaletteEntries];
  } copy = {0x300, kPaletteEntries, {}};
  GetPaletteEntries(palette, 0, kPaletteEntries, copy.entries);
  return CreatePalette(reinterpret_cast<LOGPALETTE*>(&copy));
}

bool PaletteSaveRestore(Record& r, Record& device) {
  if (!r.Has(0, 10)) return false;
  // The saved copy's handle lives as a dword at offset 4 of the request, and the word at 8 is
  // cleared on every call.
  auto stored = HandleAt<HPALETTE>(r, 4);
  auto palette = HandleAt<HPALETTE>(device, kDevicePalette);
  r.PutWord(8, 0);
  // 0 deletes the saved copy and clears its handle, 1 stores a new copy of the device palette, 2
  // restores the saved copy and 3 the device's saved palette at 164, realising it when the copy
  // succeeded; other values change only the word at 8.
  switch (r.Word(2)) {
    case 0:
      if (stored) DeleteObject(stored);
      r.PutDword(4, 0);
      break;
    case 1:
      r.PutDword(4, static_cast<DWORD>(reinterpret_cast<UINT_PTR>(CopyOfPalette(palette))));
      break;
    case 2:
      if (CopyPaletteEntries(stored, palette)) RealiseDevicePalette(device);
      break;
    case 3:
      if (CopyPaletteEntries(HandleAt<HPALETTE>(device, kDeviceSavedPalette), palette)) RealiseDevicePalette(device);
      break;
    default:
      break;
  }
  return true;
}

}  // namespace

extern "C" {

void CadRenderInfoFromScreen(CadRenderInfo* info) {
  if (!info) return;
  std::memset(info, 0, sizeof *info);
  HDC screen = GetDC(nullptr);
  // Without a screen DC, 8 bits per pixel are assumed, which means 8-bit work.
  int bits = screen ? GetDeviceCaps(screen, BITSPIXEL) : 8;
  info->work24 = bits > 8;
  info->bitsPerGun = 8;
  // Palette devices report their total colour resolution: 18 gives 6 bits per gun and 64 levels;
  // otherwise it stays 8 bits and 256 levels.
  if (screen && (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE)) {
    int perGun = GetDeviceCaps(screen, COLORRES) / 3;
    if (perGun > 0 && perGun <= 8) info->bitsPerGun = static_cast<UINT>(perGun);
  }
  info->levels = 1u << info->bitsPerGun;
  if (screen) ReleaseDC(nullptr, screen);
}

// Rounds to whole DWORDs: an 8-bit width of 10 gives 12 bytes, a 24-bit width of 10 gives 33
// rounded down to 32.
UINT CadScanLineStride(UINT width, BOOL work24) { return (work24 ? (width + 1) * 3 : width + 3) & ~3u; }

BOOL CadRenderRequest(BYTE* deviceBytes, BYTE* requestBytes, UINT recordBytes, const CadRenderInfo* info) {
  // A record of fewer than 2 bytes has no request code.
  if (!deviceBytes || !requestBytes || !info || recordBytes < 2) return FALSE;
  // The device record is taken as 172 bytes, which covers the saved palette handle at 164.
  Record device(deviceBytes, 172);
  Record r(requestBytes, recordBytes);
  // Unknown codes return FALSE, as does any request whose record is shorter than its handler
  // needs; 2009 only realises the device palette.
  switch (r.Word(0)) {
    case 75:
      return InitialisationReply(r, *info, device);
    case 77:
      return PaletteSaveRestore(r, device);
    case 2001:
    case 2005:
      return IdentificationReply(r, *info, device);
    case 2008:
      return SetPaletteEntry(r, *info, device);
    case 2009:
      RealiseDevicePalette(device);
      return TRUE;
    case 2010:
      return IndexedPolygon(r, device);
    case 2013:
      return RgbPolygon(r, device);
    case 2014:
      return ScanLineOut(r, *info, device);
    case 2015:
      return ScanLineIn(r, *info, device);
    case 2016:
      return ColourQuery(r, *info, device);
    case 2057:
      return ZeroReply(r);
    default:
      return FALSE;
  }
}

}  // extern "C"
