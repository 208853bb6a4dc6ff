// The recording driver. Record sizes are the interface's own (each ends at the
// record's last field), so a host that sends a shorter record is caught by the
// sanitizer and one with a field at the wrong offset by the tests' tables.
#include "recording_driver.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace {

cadrec::Recorder g_recorder;
// Each of these three blocks outlives the call that fills it. BuildDescriptor rewrites the
// descriptor on every DSADI call and returns its address. The last string, "2.11" at 483, ends
// with its terminator exactly at byte 487.
BYTE g_descriptor[488];
// init_dsacad hands this zeroed block to the host as its context pointer; nothing in this file
// reads or writes it.
BYTE g_context[64];

// Little-endian: the byte at offset is the low byte, so bytes D9 07 read as 2009.
WORD Read16(const BYTE* p, DWORD offset) { return static_cast<WORD>(p[offset] | (p[offset + 1] << 8)); }
// Takes an int so that negative values keep their low 16 bits: -1 is written as FF FF.
void Write16(BYTE* p, DWORD offset, int value) {
  p[offset] = static_cast<BYTE>(value);
  p[offset + 1] = static_cast<BYTE>(static_cast<unsigned>(value) >> 8);
}
void Write32(BYTE* p, DWORD offset, DWORD value) {
  for (int i = 0; i < 4; ++i) p[offset + i] = static_cast<BYTE>(value >> (8 * i));
}

// The number of request bytes Record copies: a fixed size per code, or a header plus a count or
// length read from the record itself. For code 97 with 3 at offset 4, the size is 6 + 22 * 3 = 72,
// the same 22-byte entries that Draw walks from offset 6.
DWORD RecordSize(const BYTE* request) {
  switch (Read16(request, 0)) {
    case 1:
    case 57:
      return 54;
    case 2:
    case 2009:
    case 13:
      return 4;
    case 60:
      return 38;
    case 2001:
      return 86;
    case 75:
      return 82;
    case 2008:
      return 10;
    case 12:
      return 6 + Read16(request, 4);
    case 31:
      return 14 + Read16(request, 8);
    case 102:
      return 20;
    case 38:
    case 40:
    case 65:
      return 16;
    case 44:
      return 40;
    case 23:
      return 12;
    case 25:
      return 6 + Read16(request, 4);
    case 103:
    case 104:
      return 24;
    case 3:
    case 136:
      return 6;
    case 97:
      return 6 + 22 * Read16(request, 4);
    case 101:
      return 106;
    case 6:
      return 58;
    case 133:
      // Eight-byte points from offset 10, with the count at 8: 3 points give 34 bytes, the layout
      // Draw reads for 133.
      return 10 + 8 * Read16(request, 8);
    case 24:
    case 47:
      return 8;
    // Codes not listed keep only their code word and the word after it.
    default:
      return 4;
  }
}

// The lifecycle entries pass a null request, so their call keeps code -1 and no bytes. Both entry
// points call this before writing any reply, so bytes holds what the host sent.
void Record(const char* entry, const BYTE* request) {
  cadrec::Call call;
  call.entry = entry;
  if (request) {
    call.code = Read16(request, 0);
    call.bytes.assign(request, request + RecordSize(request));
  }
  g_recorder.calls.push_back(std::move(call));
}

// The initialise reply, with a text cell of 8 x 16 and a menu column 64 pixels wide.
void InitialiseReply(BYTE* device, BYTE* request) {
  // The device width and height sit at 84 and 86. Any menu word other than 1 at 102 reserves the
  // menu column.
  int width = Read16(device, 84), height = Read16(device, 86);
  bool menu = Read16(device, 102) != 1;
  // With a menu, width 640 gives maxX 640 - 64 - 2 = 574; without one it gives 639. Height 480
  // gives maxY 479.
  int maxX = menu ? width - 64 - 2 : width - 1, maxY = height - 1;
  // The text grid: 640 / 8 = 80 columns and 480 / 16 = 30 rows, with the cell size itself at 92
  // and 94.
  Write16(device, 88, width / 8);
  Write16(device, 90, height / 16);
  Write16(device, 92, 8);
  Write16(device, 94, 16);
  Write16(request, 12, maxX);
  Write16(request, 14, maxY);
  Write16(request, 22, menu ? height / 16 : 0);
  // The capability word is a fixed set of bits, and 0x40000 is added only while settings.wide is
  // set.
  Write32(request, 4, 0x3C456 | 0x1000 | 0x400 | (g_recorder.settings.wide ? 0x40000 : 0));
  Write16(request, 2, 1);
}

// Every request returns 1. Only request 60 is answered: the 20 characters plus terminator fill
// offsets 4 to 24, inside the 38 bytes recorded for code 60, and offset 2 gets the length without
// the terminator.
WORD WINAPI ConfigEntry(void*, BYTE*, BYTE* request) {
  Record("config", request);
  if (Read16(request, 0) == 60) {
    static const char kText[] = "Recorded config data";
    std::memcpy(request + 4, kText, sizeof kText);
    Write16(request, 2, sizeof kText - 1);
  }
  return 1;
}

// Drawing, so that a person can see where the host's coordinates land: each
// viewport maps its window onto its device rectangle, in the colours the host
// set with request 2008. Nothing is kept; a redraw draws nothing.
struct View {
  // The number is the host's viewport number. x0 to y1 are its inclusive device rectangle, counted
  // from the bottom row, since ToDevice flips y.
  int number, x0, y0, x1, y1;
  // LONG holds both the 16-bit corners of request 40 and the 32-bit ones of 103.
  LONG wx0, wy0, wx1, wy1;
};
// At most 16 viewports; Draw ignores any new number defined after that.
View g_views[16];
int g_viewCount = 0;
// Indexed by the low byte of a colour number; every entry is black until request 2008 sets it.
COLORREF g_colours[256];

View* FindView(int number) {
  for (int i = 0; i < g_viewCount; ++i)
    if (g_views[i].number == number) return &g_views[i];
  return nullptr;
}

// The scale is the device extent over the window extent, both inclusive. A viewport of 0..639 by
// 0..479 with window 0..6399 by 0..4799 gives sx = 0.1, so (3200, 0) lands at x 320 and on row 480
// - 1 - 0 = 479, the bottom row.
POINT ToDevice(const BYTE* device, const View& v, LONG x, LONG y) {
  double sx = static_cast<double>(v.x1 - v.x0 + 1) / (v.wx1 - v.wx0 + 1);
  double sy = static_cast<double>(v.y1 - v.y0 + 1) / (v.wy1 - v.wy0 + 1);
  int height = Read16(device, 86);
  return {static_cast<LONG>(v.x0 + (x - v.wx0) * sx), static_cast<LONG>(height - 1 - (v.y0 + (y - v.wy0) * sy))};
}

// The first four device bytes, read little-endian, are taken as the drawing DC.
HDC DeviceDc(const BYTE* device) {
  DWORD bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<DWORD>(device[i]) << (8 * i);
  return reinterpret_cast<HDC>(static_cast<DWORD_PTR>(bits));
}

void DrawPolyline(const BYTE* device, int viewport, int colour, const POINT* points, int count, bool fill) {
  View* v = FindView(viewport);
  // Nothing is drawn for an unknown viewport, with drawing off, or with fewer than two points.
  if (!v || !g_recorder.settings.draw || count < 2) return;
  HDC dc = DeviceDc(device);
  // The clip rectangle is flipped into GDI's top-down rows, with an exclusive right and bottom.
  // For height 480 and y 0..479, it runs from top 0 to bottom 480.
  HRGN clip = CreateRectRgn(v->x0, Read16(device, 86) - 1 - v->y1, v->x1 + 1, Read16(device, 86) - v->y0);
  SelectClipRgn(dc, clip);
  HPEN pen = CreatePen(PS_SOLID, 1, g_colours[colour & 0xFF]);
  HBRUSH brush = CreateSolidBrush(g_colours[colour & 0xFF]);
  // The old pen and brush are put back before the new ones are deleted, and the clip is removed
  // before its region is deleted, so the DC is left as it was found.
  HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
  std::vector<POINT> device_points(count);
  for (int i = 0; i < count; ++i) device_points[i] = ToDevice(device, *v, points[i].x, points[i].y);
  if (fill)
    Polygon(dc, device_points.data(), count);
  else
    Polyline(dc, device_points.data(), count);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip);
}

// Reads as signed so that negative 32-bit coordinates keep their sign.
LONG Read32(const BYTE* p, DWORD offset) {
  DWORD v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<DWORD>(p[offset + i]) << (8 * i);
  return static_cast<LONG>(v);
}

void Draw(const BYTE* device, const BYTE* request) {
  int code = Read16(request, 0);
  if (code == 1 || code == 57) {
    // Requests 1 and 57 clear the whole device area to black; this runs before Dispatch writes the
    // initialise reply.
    RECT area = {0, 0, Read16(device, 84), Read16(device, 86)};
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    if (g_recorder.settings.draw) FillRect(DeviceDc(device), &area, black);
    DeleteObject(black);
  } else if (code == 2008) {
    // The palette index is at 2 and red, green and blue are at 4, 6 and 8; RGB keeps only the low
    // byte of each.
    g_colours[Read16(request, 2) & 0xFF] = RGB(Read16(request, 4), Read16(request, 6), Read16(request, 8));
  } else if (code == 102 || code == 38) {
    // Requests 102 and 38 define a viewport: its number at 2 and its device rectangle at 4..10.
    // Defining one again resets its window to 0,0..1,1.
    View* v = FindView(Read16(request, 2));
    if (!v && g_viewCount < 16) v = &g_views[g_viewCount++];
    if (v)
      *v = {Read16(request, 2),
            Read16(request, 4),
            Read16(request, 6),
            Read16(request, 8),
            Read16(request, 10),
            0,
            0,
            1,
            1};
  } else if (code == 103 || code == 40) {
    // Only defined viewports take a window. Request 103 carries 32-bit corners at 4..16, and 40
    // carries 16-bit words at 4..10, sign-extended through short.
    if (View* v = FindView(Read16(request, 2))) {
      bool wide = code == 103;
      v->wx0 = wide ? Read32(request, 4) : static_cast<short>(Read16(request, 4));
      v->wy0 = wide ? Read32(request, 8) : static_cast<short>(Read16(request, 6));
      v->wx1 = wide ? Read32(request, 12) : static_cast<short>(Read16(request, 8));
      v->wy1 = wide ? Read32(request, 16) : static_cast<short>(Read16(request, 10));
    }
  } else if (code == 97) {
    for (int i = 0; i < Read16(request, 4); ++i) {
      const BYTE* e = request + 6 + 22 * i;
      // Each 22-byte vector holds its colour at 0, its endpoints at 4..16 and its viewport at 20.
      POINT line[2] = {{Read32(e, 4), Read32(e, 8)}, {Read32(e, 12), Read32(e, 16)}};
      DrawPolyline(device, Read16(e, 20), Read16(e, 0), line, 2, false);
    }
  } else if (code == 133) {
    std::vector<POINT> points(Read16(request, 8));
    for (size_t i = 0; i < points.size(); ++i) points[i] = {Read32(request, 10 + 8 * i), Read32(request, 14 + 8 * i)};
    DrawPolyline(device, Read16(request, 2), Read16(request, 4), points.data(), static_cast<int>(points.size()), false);
  } else if (code == 101 || code == 6) {
    // Filled polygons take their colour from 2 and their count from 6, with points from offset 8.
    // Request 101 uses 8-byte pairs and 6 uses 4-byte pairs, so each record has room for 12 points
    // before its viewport word at 104 or 56.
    bool wide = code == 101;
    std::vector<POINT> points(Read16(request, 6));
    for (size_t i = 0; i < points.size(); ++i)
      points[i] =
          wide ? POINT{Read32(request, 8 + 8 * i), Read32(request, 12 + 8 * i)}
               : POINT{static_cast<short>(Read16(request, 8 + 4 * i)), static_cast<short>(Read16(request, 10 + 4 * i))};
    DrawPolyline(device, Read16(request, wide ? 104 : 56), Read16(request, 2), points.data(),
                 static_cast<int>(points.size()), true);
  }
}

WORD WINAPI Dispatch(void*, BYTE* device, BYTE* request) {
  Record("dispatch", request);
  Draw(device, request);
  cadrec::Settings& s = g_recorder.settings;
  switch (Read16(request, 0)) {
    case 1:
      // The snapshot is taken before InitialiseReply writes the grid fields at 88..94, so tests
      // see the device record as the host filled it. Request 57 gets the same reply without a new
      // snapshot.
      g_recorder.deviceAtOpen.assign(device, device + 172);
      InitialiseReply(device, request);
      break;
    case 57:
      InitialiseReply(device, request);
      break;
    case 2001:
      Write16(request, 2, 0x0A50);
      Write16(request, 14, 255);
      break;
    case 24:
      Write16(request, 2, s.redrawStatus);
      break;
    case 47:
      // A pending command comes first: it is copied with its terminator from offset 8 and cleared,
      // so it is delivered once. Otherwise a pending event only sets 4 at offset 6, and its
      // coordinates wait for the next 104 or 65.
      if (!s.pendingCommand.empty()) {
        std::memcpy(request + 8, s.pendingCommand.c_str(), s.pendingCommand.size() + 1);
        s.pendingCommand.clear();
      } else if (s.pendingEvent) {
        Write16(request, 6, 4);
      }
      break;
    case 104:
    case 65:
      // Delivers the four event values once: 32-bit at 6..18 for 104, or their low 16 bits at
      // 6..12 for 65.
      if (s.pendingEvent) {
        bool wide = Read16(request, 0) == 104;
        Write16(request, 4, 2);
        for (int i = 0; i < 4; ++i) {
          if (wide)
            Write32(request, 6 + 4 * i, static_cast<DWORD>(s.event[i]));
          else
            Write16(request, 6 + 2 * i, s.event[i]);
        }
        s.pendingEvent = false;
      }
      break;
  }
  return 1;
}

void BuildDescriptor() {
  std::memset(g_descriptor, 0, sizeof g_descriptor);
  std::strcpy(reinterpret_cast<char*>(g_descriptor), "Recording display driver");
  // The two entry addresses are stored as 32-bit values, which hold a whole address only in a
  // 32-bit build.
  Write32(g_descriptor, 410, static_cast<DWORD>(reinterpret_cast<DWORD_PTR>(&ConfigEntry)));
  Write32(g_descriptor, 414, static_cast<DWORD>(reinterpret_cast<DWORD_PTR>(&Dispatch)));
  Write16(g_descriptor, 418, 0x60);
  Write16(g_descriptor, 432, 1);
  std::strcpy(reinterpret_cast<char*>(g_descriptor + 434), "$ACADDSNAME$");
  std::strcpy(reinterpret_cast<char*>(g_descriptor + 449), "Microsoft Windows Win32");
  std::strcpy(reinterpret_cast<char*>(g_descriptor + 483), "2.11");
}

}  // namespace

// Both arguments are ignored. The descriptor is rebuilt on each call and the same static buffer is
// returned.
extern "C" const BYTE* WINAPI DSADI(DWORD, DWORD) {
  Record("DSADI", nullptr);
  BuildDescriptor();
  return g_descriptor;
}

extern "C" void* WINAPI init_dsacad(DWORD) {
  Record("init_dsacad", nullptr);
  return g_context;
}

// Only records the call; the recorder and the views stay as they are.
extern "C" void WINAPI clsapp_dsacad(void*) { Record("clsapp_dsacad", nullptr); }

// Not recorded.
extern "C" void WINAPI WEP(DWORD) {}

// Tests use this live recorder to change settings between host calls and to read the calls
// recorded so far.
extern "C" cadrec::Recorder* WINAPI RecorderControl() { return &g_recorder; }
