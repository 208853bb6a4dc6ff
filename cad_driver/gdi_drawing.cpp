// GDI primitives, the backing copy, and the highlight-segment and dotted-line lists.
#include "gdi_drawing.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "hardware_path.h"
#include "list_packets.h"
#include "list_requests.h"
#include "request_record.h"
#include "viewports.h"

namespace {

// ---- pens and brushes

struct PenPlan {
  int style;
  COLORREF colour;
  // R2_XORPEN for colour -1, otherwise R2_COPYPEN.
  int rop;
  // OPAQUE only for dotted pens that get a background colour.
  int bkMode;
  COLORREF background;
};

BYTE* Device(const CadDriverContext* context) { return context ? context->device : nullptr; }

HDC DrawDC(const CadDriverContext* context) {
  return Device(context) ? CadDeviceDC(Device(context), CAD_DEV_DRAW_DC) : nullptr;
}

HDC CopyDC(const CadDriverContext* context) {
  return Device(context) ? CadDeviceDC(Device(context), CAD_DEV_COPY_DC) : nullptr;
}

// The record's XOR colour, used for every drawing in colour -1.
COLORREF XorColour(const CadDriverContext* context) { return CadDeviceDword(Device(context), CAD_DEV_XOR_COLOUR); }

// PALETTEINDEX values carry 0x01 in their top byte.
bool IsPaletteIndexValue(COLORREF colour) { return (colour >> 24) == 0x01; }

// The palette entry's own colour (the device palette's), or the index itself when there is none.
COLORREF PaletteRgb(const CadDriverContext* context, SHORT index) {
  auto palette = static_cast<HPALETTE>(CadDeviceObject(Device(context), CAD_DEV_PALETTE));
  PALETTEENTRY entry;
  // GetPaletteEntries returns the number of entries it copied, so 1 means the index lies inside
  // the device palette.
  if (palette && GetPaletteEntries(palette, static_cast<UINT>(index), 1, &entry) == 1)
    return RGB(entry.peRed, entry.peGreen, entry.peBlue);
  return PALETTEINDEX(index);
}

// Colour -1 draws in XOR with the record's XOR colour; any other colour is a palette index. Style
// bit 0x01 gives a dotted pen on an opaque background. For colour -1 that background is the XOR
// colour when it is a palette index, else the mode falls back to transparent. For other colours
// the pen takes the palette's RGB and the background is the record's background. Bit 0x08, without
// 0x01, gives a dotted pen on a transparent background.
PenPlan MakePenPlan(const CadDriverContext* context, SHORT colour, WORD style) {
  PenPlan plan = {PS_SOLID, 0, R2_COPYPEN, TRANSPARENT, 0};
  if (colour == -1) {
    plan.colour = XorColour(context);
    plan.rop = R2_XORPEN;
  } else {
    plan.colour = PALETTEINDEX(colour);
  }
  if (style & 0x01) {
    plan.style = PS_DOT;
    plan.bkMode = OPAQUE;
    if (colour == -1) {
      if (IsPaletteIndexValue(plan.colour))
        plan.background = plan.colour;
      else
        plan.bkMode = TRANSPARENT;
    } else {
      plan.colour = PaletteRgb(context, colour);
      plan.background = CadDeviceDword(Device(context), CAD_DEV_BACKGROUND);
    }
  } else if (style & 0x08) {
    plan.style = PS_DOT;
  }
  return plan;
}

void ApplyMode(HDC dc, const PenPlan& plan) {
  SetROP2(dc, plan.rop);
  SetBkMode(dc, plan.bkMode);
  if (plan.bkMode == OPAQUE) SetBkColor(dc, plan.background);
}

// Replaces the object of a slot in a DC: the new one selected, the old one deleted.
template <class Handle>
void ReplaceSelected(HDC dc, Handle* slot, Handle created) {
  // When the DC or the new object is missing, the new object is deleted and the slot keeps its old
  // one.
  if (!dc || !created) {
    if (created) DeleteObject(created);
    return;
  }
  SelectObject(dc, created);
  // The old object is deleted only after the new one has replaced it in the DC.
  if (*slot) DeleteObject(*slot);
  *slot = created;
}

SHORT Resolve(const CadDriverContext* context, SHORT colour) {
  // Codes above 255 become 1; the rest go through the context's special-colour table.
  if (colour > 255) return 1;
  return CadContextColour(context, colour);
}

// Device points (y from the top) of host points, the last one moved so that GDI lights it too.
POINT* DevicePoints(const CadDriverContext* context, const POINT* points, UINT count, UINT* deviceCount) {
  // One spare point for the extra pixel the last step may add.
  auto* out = static_cast<POINT*>(std::malloc((count + 1) * sizeof(POINT)));
  if (!out) return nullptr;
  // Host y counts from the bottom: with maxY 479, host y 0 becomes device y 479.
  for (UINT i = 0; i < count; ++i) out[i] = {points[i].x, context->maxY - points[i].y};
  *deviceCount = count;
  if (count < 2) return out;
  POINT& last = out[count - 1];
  const POINT& before = out[count - 2];
  LONG dx = last.x - before.x, dy = last.y - before.y;
  // GDI leaves a polyline's last pixel unlit. A horizontal or vertical last step is therefore
  // extended by one pixel in its own direction: (10,5) to (20,5) ends at (21,5). A diagonal or
  // zero-length step instead gets an extra point one pixel to the right.
  if (dy == 0 && dx != 0)
    last.x += dx > 0 ? 1 : -1;
  else if (dx == 0 && dy != 0)
    last.y += dy > 0 ? 1 : -1;
  else
    out[(*deviceCount)++] = {last.x + 1, last.y};
  return out;
}

// ---- lists

template <class Entry>
struct LineList {
  // A slot holds a live entry only where used is true; freed slots below end are reused.
  Entry entries[CAD_LINE_LIST_ENTRIES];
  bool used[CAD_LINE_LIST_ENTRIES];
  // Toggle and At search only slots below end.
  UINT end = 0;  // slots ever used; the end marker follows them
  UINT count = 0;

  // An entry equal to a stored one removes it. Otherwise the entry goes into the first free slot
  // below end, or extends end. The result is FULL only when no slot is free and end has reached
  // CAD_LINE_LIST_ENTRIES.
  CadToggleResult Toggle(const Entry& entry, bool (*same)(const Entry&, const Entry&)) {
    for (UINT i = 0; i < end; ++i) {
      if (used[i] && same(entries[i], entry)) {
        used[i] = false;
        --count;
        return CAD_TOGGLE_REMOVED;
      }
    }
    UINT slot = 0;
    while (slot < end && used[slot]) ++slot;
    if (slot == CAD_LINE_LIST_ENTRIES) return CAD_TOGGLE_FULL;
    if (slot == end) ++end;
    entries[slot] = entry;
    used[slot] = true;
    ++count;
    return CAD_TOGGLE_ADDED;
  }
  // Whether toggling would need a slot the list does not have.
  bool WouldOverflow(const Entry& entry, bool (*same)(const Entry&, const Entry&)) const {
    // Below capacity a slot can always be found. At capacity only an equal entry, which toggling
    // would remove, avoids overflow.
    if (count < CAD_LINE_LIST_ENTRIES) return false;
    for (UINT i = 0; i < end; ++i)
      if (used[i] && same(entries[i], entry)) return false;
    return true;
  }
  // The index counts live entries only: with slots 0 and 2 in use, index 1 returns slot 2, and an
  // index past the last live entry gives null.
  const Entry* At(UINT index) const {
    for (UINT i = 0; i < end; ++i)
      if (used[i] && index-- == 0) return &entries[i];
    return nullptr;
  }
  void Drop(WORD viewport) {
    for (UINT i = 0; i < end; ++i) {
      // Viewport 0 drops every entry.
      if (used[i] && (viewport == 0 || entries[i].viewport == viewport)) {
        used[i] = false;
        --count;
      }
    }
    while (end > 0 && !used[end - 1]) --end;
  }
};

bool SameSegment(const CadHighlightSegment& a, const CadHighlightSegment& b) {
  // Colour is not compared, so segments that differ only in colour count as the same.
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 && a.viewport == b.viewport &&
         a.style1 == b.style1 && a.style2 == b.style2;
}

bool SameDottedLine(const CadDottedLine& a, const CadDottedLine& b) {
  return a.x == b.x && a.y == b.y && a.stepX == b.stepX && a.stepY == b.stepY && a.count == b.count &&
         a.viewport == b.viewport && a.mode == b.mode;
}

LineList<CadHighlightSegment> g_highlights;
LineList<CadDottedLine> g_dotted;

// ---- posting

void Append(const WORD* words, UINT n) {
  // A builder that returned 0 words posts nothing.
  if (n) CadBatchAppend(words, n);
}

void PostColourCode(int colour) {
  WORD words[CAD_COLOUR_PACKET_WORDS];
  Append(words, CadBuildColourPacket(words, CadCurrentContext(), colour));
}

void PostLinePattern(UINT pattern) {
  WORD words[4];
  Append(words, CadBuildLinePattern(words, CadCurrentContext(), pattern));
}

void PostFillPattern(BOOL on, int colour) {
  WORD words[16];
  Append(words, CadBuildFillPattern(words, CadCurrentContext(), on, colour));
}

void PostLine(LONG x1, LONG y1, LONG x2, LONG y2) {
  PACKET_POINT points[2] = {{x1, y1}, {x2, y2}};
  WORD words[PACKET_MAX_WORDS];
  // The pair of points goes out as a two-point polyline packet in the hardware path's current
  // coordinate width.
  Append(words, BuildPolylinePacket(words, CadCurrentContext(), points, 2, 0x2, CadHwWideCoordinates()));
}

// Makes the viewport (0: the full screen) current; FALSE for a viewport that does not exist.
BOOL SelectLineViewport(WORD number) {
  // Viewport 0 selects the full-screen surface and always succeeds.
  if (number == 0) {
    CadMakeSurfaceCurrent(nullptr);
    return TRUE;
  }
  CadViewport* viewport = CadFindViewport(number);
  if (!viewport) return FALSE;
  CadMakeViewportCurrent(viewport);
  return TRUE;
}

// The sum is taken in 64 bits and then truncated to LONG.
LONG Step(LONG base, LONGLONG offset) { return static_cast<LONG>(static_cast<LONGLONG>(base) + offset); }

// Dot i lies at base + i * step. Without wide coordinates both parts are 16.16 fixed point and the
// truncated sum is shifted down. With wide coordinates the mode chooses which part is fixed point.
// Mode 1 shifts only the step: x 100, stepX 0x18000 and i 2 give 100 + (0x30000 >> 16) = 103. Mode
// 2 shifts only the base. Mode 3 sums both in 64 bits before shifting. Other modes use both as
// they stand.
POINT DotAt(const CadDottedLine& line, LONG i) {
  const LONGLONG sx = static_cast<LONGLONG>(i) * line.stepX, sy = static_cast<LONGLONG>(i) * line.stepY;
  if (!CadHwWideCoordinates()) return {Step(line.x, sx) >> 16, Step(line.y, sy) >> 16};
  switch (line.mode) {
    case 1:
      return {Step(line.x, sx >> 16), Step(line.y, sy >> 16)};
    case 2:
      return {Step(line.x >> 16, sx), Step(line.y >> 16, sy)};
    case 3:
      return {static_cast<LONG>((line.x + sx) >> 16), static_cast<LONG>((line.y + sy) >> 16)};
    default:
      return {Step(line.x, sx), Step(line.y, sy)};
  }
}

void DrawDottedLine(const CadDottedLine& line) {
  // A line in a viewport that does not exist draws nothing.
  if (!SelectLineViewport(line.viewport)) return;
  PostLinePattern(1);
  PostColourCode(-1);
  // The count is clamped to 0 through CAD_MAX_DOTS.
  LONG count = line.count < 0 ? 0 : line.count > CAD_MAX_DOTS ? CAD_MAX_DOTS : line.count;
  for (LONG i = 0; i < count; ++i) {
    POINT dot = DotAt(line, i);
    // Each dot is posted as a zero-length line.
    PostLine(dot.x, dot.y, dot.x, dot.y);
  }
  PostLinePattern(0);
}

void PostHighlight(const CadHighlightSegment& segment, BOOL fillPattern) {
  // Negative colours get the dashed pattern, and the fill-pattern packets bracket the line when
  // asked for. Both are switched off again after the line.
  PostColourCode(segment.colour);
  if (segment.colour < 0) PostLinePattern(1);
  if (fillPattern) PostFillPattern(TRUE, segment.colour);
  PostLine(segment.x1, segment.y1, segment.x2, segment.y2);
  if (fillPattern) PostFillPattern(FALSE, segment.colour);
  if (segment.colour < 0) PostLinePattern(0);
}

void FillClearRect(HDC dc, const CadDriverContext* context, HBRUSH brush) {
  if (!dc || !brush) return;
  RECT rect = {context->clearRect[0], context->clearRect[1], context->clearRect[2], context->clearRect[3]};
  // The ROP is forced to copy for the fill and restored afterwards.
  int rop = SetROP2(dc, R2_COPYPEN);
  FillRect(dc, &rect, brush);
  SetROP2(dc, rop);
}

// The highlight line in the backing copy, through the viewport's mapping of its window.
void CopyHighlightToBacking(CadDriverContext* context, const CadHighlightSegment& segment) {
  CadDriverState* state = CadState();
  HDC copy = CopyDC(context);
  if (!copy) return;
  // Any highlight copied into the backing copy schedules its clear at the next redraw request.
  state->pendingClear = TRUE;
  auto brush = static_cast<HBRUSH>(CadDeviceObject(Device(context), CAD_DEV_BACKGROUND_BRUSH));
  // Only the first copy since clearedOnce was last reset clears the clear rectangle, in both the
  // window and the copy.
  if (!state->clearedOnce) {
    FillClearRect(DrawDC(context), context, brush);
    FillClearRect(copy, context, brush);
    state->clearedOnce = TRUE;
  }
  POINT points[2] = {{segment.x1, segment.y1}, {segment.x2, segment.y2}};
  // Endpoints are mapped into the viewport's rectangle only when the viewport exists; otherwise
  // they are used as they stand.
  if (CadViewport* viewport = CadFindViewport(segment.viewport)) {
    RECT target = {viewport->x0, viewport->y0, viewport->x1, viewport->y1};
    for (POINT& point : points) point = CadMapVirtualPoint(viewport, point.x, point.y, &target);
  }
  // Selecting the pen here sets it in both DCs, though only the copy is drawn into.
  CadSelectDrawingPen(context, segment.colour, segment.style1);
  UINT n = 0;
  POINT* device = DevicePoints(context, points, 2, &n);
  if (!device) return;
  Polyline(copy, device, static_cast<int>(n));
  std::free(device);
}

}  // namespace

// The cached key is the resolved colour and style bits 0x09 only. The pens are rebuilt when either
// changes or when no draw pen exists. The ROP and background mode are set on both DCs on every
// call, even without a rebuild.
void CadSelectDrawingPen(CadDriverContext* context, SHORT colour, WORD style) {
  if (!Device(context)) return;
  colour = Resolve(context, colour);
  PenPlan plan = MakePenPlan(context, colour, style);
  WORD key = style & 0x09;
  bool rebuild = context->penColour != colour || context->penStyle != static_cast<SHORT>(key) || !context->drawPen;
  if (rebuild) {
    context->penColour = colour;
    context->penStyle = static_cast<SHORT>(key);
    // The draw and copy pens are created separately from the same plan, so each DC owns its own.
    ReplaceSelected(DrawDC(context), &context->drawPen, CreatePen(plan.style, 1, plan.colour));
    ReplaceSelected(CopyDC(context), &context->copyPen, CreatePen(plan.style, 1, plan.colour));
  }
  for (HDC dc : {DrawDC(context), CopyDC(context)})
    if (dc) ApplyMode(dc, plan);
}

void CadSelectDrawingBrush(CadDriverContext* context, SHORT colour, WORD style) {
  if (!Device(context)) return;
  colour = Resolve(context, colour);
  WORD key = static_cast<WORD>((style & 0x09) | 0x10);
  // Colour -1 fills with the XOR colour; other colours use their palette index.
  COLORREF fill = colour == -1 ? XorColour(context) : PALETTEINDEX(colour);
  bool rebuild =
      context->brushColour != colour || context->brushStyle != static_cast<SHORT>(key) || !context->drawBrush;
  if (rebuild) {
    context->brushColour = colour;
    context->brushStyle = static_cast<SHORT>(key);
    auto make = [&]() {
      // Style bit 0x01 gives a cross-hatch brush in palette index 0; the fill colour becomes the
      // DC's opaque background below.
      return (style & 0x01) ? CreateHatchBrush(HS_DIAGCROSS, PALETTEINDEX(0)) : CreateSolidBrush(fill);
    };
    ReplaceSelected(DrawDC(context), &context->drawBrush, make());
    ReplaceSelected(CopyDC(context), &context->copyBrush, make());
  }
  for (HDC dc : {DrawDC(context), CopyDC(context)}) {
    if (!dc) continue;
    // Colour -1 fills in XOR, all others in copy mode.
    SetROP2(dc, colour == -1 ? R2_XORPEN : R2_COPYPEN);
    if (style & 0x01) {
      SetBkMode(dc, OPAQUE);
      SetBkColor(dc, fill);
    }
  }
}

BOOL CadDrawVector(CadDriverContext* context, const POINT* points, UINT count, SHORT colour, WORD style) {
  HDC dc = DrawDC(context);
  // Needs a draw DC and at least two points; the same device points are drawn again in the copy
  // when mirroring.
  if (!dc || !points || count < 2) return FALSE;
  CadSelectDrawingPen(context, colour, style);
  UINT n = 0;
  POINT* device = DevicePoints(context, points, count, &n);
  if (!device) return FALSE;
  Polyline(dc, device, static_cast<int>(n));
  if (CadDeviceMirrors(Device(context))) Polyline(CopyDC(context), device, static_cast<int>(n));
  std::free(device);
  return TRUE;
}

BOOL CadFillPolygonGdi(CadDriverContext* context, const POINT* points, UINT count, SHORT colour, WORD style) {
  HDC dc = DrawDC(context);
  if (!dc || !points || count < 3) return FALSE;
  CadSelectDrawingBrush(context, colour, style);
  auto* device = static_cast<POINT*>(std::malloc(count * sizeof(POINT)));
  if (!device) return FALSE;
  // Polygons are filled exactly, so only y is flipped and no end pixel is added.
  for (UINT i = 0; i < count; ++i) device[i] = {points[i].x, context->maxY - points[i].y};
  HDC dcs[2] = {dc, CadDeviceMirrors(Device(context)) ? CopyDC(context) : nullptr};
  HBRUSH brushes[2] = {context->drawBrush, context->copyBrush};
  for (int i = 0; i < 2; ++i) {
    if (!dcs[i] || !brushes[i]) continue;
    HGDIOBJ oldBrush = SelectObject(dcs[i], brushes[i]);
    // The null pen leaves the polygon unoutlined. The context's brushes are selected explicitly
    // and the previous objects restored afterwards.
    HGDIOBJ oldPen = SelectObject(dcs[i], GetStockObject(NULL_PEN));
    Polygon(dcs[i], device, static_cast<int>(count));
    SelectObject(dcs[i], oldPen);
    SelectObject(dcs[i], oldBrush);
  }
  std::free(device);
  return TRUE;
}

void CadReleaseDrawingObjects(CadDriverContext* context) {
  if (!context) return;
  struct Slot {
    HDC dc;
    HGDIOBJ* object;
    int stock;
  } slots[] = {
      {DrawDC(context), reinterpret_cast<HGDIOBJ*>(&context->drawPen), BLACK_PEN},
      {DrawDC(context), reinterpret_cast<HGDIOBJ*>(&context->drawBrush), WHITE_BRUSH},
      {CopyDC(context), reinterpret_cast<HGDIOBJ*>(&context->copyPen), BLACK_PEN},
      {CopyDC(context), reinterpret_cast<HGDIOBJ*>(&context->copyBrush), WHITE_BRUSH},
  };
  // Stock objects are selected into each DC before our object is deleted; empty slots are skipped.
  for (Slot& slot : slots) {
    if (!*slot.object) continue;
    if (slot.dc) SelectObject(slot.dc, GetStockObject(slot.stock));
    DeleteObject(*slot.object);
    *slot.object = nullptr;
  }
  // With drawPen now null the next pen selection rebuilds whatever these hold. The brush cache
  // needs no reset, since drawBrush is null too.
  context->penColour = 300;
  context->penStyle = -1;
}

BOOL CadCreateBackingBitmap(CadDriverContext* context) {
  BYTE* device = Device(context);
  HDC copy = CopyDC(context);
  HDC dc = DrawDC(context);
  if (!copy || !dc) return FALSE;
  // Width and height are read as signed shorts, and values of zero or below are raised to 1 for
  // the bitmap. The fill below still uses the values as read.
  int width = static_cast<SHORT>(CadDeviceWord(device, CAD_DEV_WIDTH));
  int height = static_cast<SHORT>(CadDeviceWord(device, CAD_DEV_HEIGHT));
  HBITMAP bitmap = CreateCompatibleBitmap(dc, width > 0 ? width : 1, height > 0 ? height : 1);
  if (!bitmap) return FALSE;
  HGDIOBJ old = SelectObject(copy, bitmap);
  auto previous = static_cast<HBITMAP>(CadDeviceObject(device, CAD_DEV_COPY_BITMAP));
  // The earlier bitmap is deleted only when it is the one just taken out of the copy DC.
  if (previous && previous == old) DeleteObject(previous);
  CadSetDeviceDword(device, CAD_DEV_COPY_BITMAP, static_cast<DWORD>(reinterpret_cast<UINT_PTR>(bitmap)));
  auto brush = static_cast<HBRUSH>(CadDeviceObject(device, CAD_DEV_BACKGROUND_BRUSH));
  RECT area = {0, 0, width, height};
  // A new backing copy starts filled with the record's background brush.
  if (brush) FillRect(copy, &area, brush);
  return TRUE;
}

void CadReleaseBackingCopy(CadDriverContext* context) {
  BYTE* device = Device(context);
  HDC copy = CopyDC(context);
  if (!copy) return;
  auto bitmap = static_cast<HBITMAP>(CadDeviceObject(device, CAD_DEV_COPY_BITMAP));
  // A stock one-pixel bitmap takes the place of ours before it is deleted.
  HBITMAP placeholder = CreateBitmap(1, 1, 1, 1, nullptr);
  // The copy's bitmap is taken out of the DC before it is deleted.
  if (placeholder) SelectObject(copy, placeholder);
  if (bitmap) DeleteObject(bitmap);
  // The copy pen and brush are deleted only after stock objects have replaced them in the DC.
  if (context->copyPen || context->copyBrush) {
    SelectObject(copy, GetStockObject(BLACK_PEN));
    SelectObject(copy, GetStockObject(WHITE_BRUSH));
    if (context->copyPen) DeleteObject(context->copyPen);
    if (context->copyBrush) DeleteObject(context->copyBrush);
    context->copyPen = nullptr;
    context->copyBrush = nullptr;
  }
  // Stock pen, brush, font and palette are selected so the DC holds none of the driver's objects
  // when it is deleted.
  SelectObject(copy, GetStockObject(BLACK_PEN));
  SelectObject(copy, GetStockObject(BLACK_BRUSH));
  SelectObject(copy, GetStockObject(SYSTEM_FIXED_FONT));
  SelectPalette(copy, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  DeleteDC(copy);
  if (placeholder) DeleteObject(placeholder);
  // With the copy DC field zeroed, CadDeviceMirrors gives FALSE from now on.
  CadSetDeviceDword(device, CAD_DEV_COPY_BITMAP, 0);
  CadSetDeviceDword(device, CAD_DEV_COPY_DC, 0);
}

void CadCopySegmentToBacking(CadDriverContext* context, const CadHighlightSegment* segment) {
  if (context && segment) CopyHighlightToBacking(context, *segment);
}

CadToggleResult CadToggleHighlight(const CadHighlightSegment* segment) {
  return g_highlights.Toggle(*segment, SameSegment);
}

CadToggleResult CadToggleDottedLine(const CadDottedLine* line) { return g_dotted.Toggle(*line, SameDottedLine); }

UINT CadHighlightCount(void) { return g_highlights.count; }
UINT CadDottedLineCount(void) { return g_dotted.count; }
const CadHighlightSegment* CadHighlightAt(UINT index) { return g_highlights.At(index); }
const CadDottedLine* CadDottedLineAt(UINT index) { return g_dotted.At(index); }

void CadDropViewportLines(WORD viewport) {
  g_highlights.Drop(viewport);
  g_dotted.Drop(viewport);
}

void CadClearLineLists(void) { CadDropViewportLines(0); }

BOOL CadHighlightLineRequest(CadDriverContext* context, BYTE* request, UINT bytes) {
  CadRequestRecord record(request, bytes);
  // The record needs 26 bytes: colour at 4, style at 6, the two endpoints as longs from 8 to 20,
  // and the viewport at 24.
  if (!record.Has(26)) return record.Refuse();
  CadHighlightSegment segment = {};
  segment.colour = record.Short(4);
  segment.style1 = record.Word(6);
  segment.x1 = record.Long(8);
  segment.y1 = record.Long(12);
  segment.x2 = record.Long(16);
  segment.y2 = record.Long(20);
  segment.viewport = record.Word(24);
  const bool listed = (segment.style1 & CAD_HIGHLIGHT_LISTED_STYLES) != 0;
  // A listed segment that would overflow the list is refused before anything is drawn.
  if (listed && g_highlights.WouldOverflow(segment, SameSegment)) return record.Refuse();
  // An unknown viewport is refused, and nothing is posted or listed.
  if (!SelectLineViewport(segment.viewport)) return record.Refuse();
  // Style bit 0x01 brackets the line with the fill pattern on the hardware path only.
  PostHighlight(segment, (segment.style1 & 0x01) != 0);
  if (segment.style1 & CAD_HIGHLIGHT_BACKING_COPY) CopyHighlightToBacking(context, segment);
  // A listed segment that is already stored is removed from the list rather than added twice.
  if (listed) CadToggleHighlight(&segment);
  SetVectorChainPending(TRUE);
  return TRUE;
}

BOOL CadDottedLineRequest(BYTE* request, UINT bytes) {
  CadRequestRecord record(request, bytes);
  if (!record.Has(26)) return record.Refuse();
  // Seven fields are read from offsets 2 to 24 and fill CadDottedLine in its declaration order.
  CadDottedLine line = {record.Long(2),  record.Long(6),  record.Long(10), record.Long(14),
                        record.Long(18), record.Word(22), record.Word(24)};
  if (line.viewport != 0 && !CadFindViewport(line.viewport)) return record.Refuse();
  // Toggling happens before drawing, so the line is drawn whether it was added or removed; only a
  // full list refuses.
  if (CadToggleDottedLine(&line) == CAD_TOGGLE_FULL) return record.Refuse();
  DrawDottedLine(line);
  CadBatchFlush();
  return TRUE;
}

BOOL CadClearRequest(CadDriverContext* context, BYTE* request, UINT bytes) {
  CadRequestRecord record(request, bytes);
  BYTE* device = Device(context);
  if (!record.Has(6) || !device) return record.Refuse();
  const WORD number = record.Word(4);
  // Viewport 0 clears the whole clear rectangle and drops every listed line; an unknown viewport
  // is refused.
  CadViewport* viewport = number ? CadFindViewport(number) : nullptr;
  if (number && !viewport) return record.Refuse();
  CadDropViewportLines(number);
  HDC dc = DrawDC(context);
  auto palette = static_cast<HPALETTE>(CadDeviceObject(device, CAD_DEV_PALETTE));
  if (dc && palette) {
    SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
  }
  RECT area = {context->clearRect[0], context->clearRect[1], context->clearRect[2], context->clearRect[3]};
  if (viewport) {
    CadMakeViewportCurrent(viewport);
    // The viewport's inclusive host rectangle becomes a device rectangle with y flipped and
    // exclusive right and bottom. With maxY 479, y0 0 and y1 99 give top 380 and bottom 480.
    area = {viewport->x0, context->maxY - viewport->y1, viewport->x1 + 1, context->maxY - viewport->y0 + 1};
  }
  auto brush = static_cast<HBRUSH>(CadDeviceObject(device, CAD_DEV_BACKGROUND_BRUSH));
  HDC targets[2] = {dc, CadDeviceMirrors(device) ? CopyDC(context) : nullptr};
  for (HDC target : targets) {
    if (!target || !brush) continue;
    int rop = SetROP2(target, R2_COPYPEN);
    FillRect(target, &area, brush);
    SetROP2(target, rop);
  }
  record.PutStatus(0);  // the request answers 0 whatever it cleared
  return TRUE;
}

// Dotted lines are replayed first and then the listed highlights, drawn without the fill pattern.
// Segments whose viewport no longer exists are skipped, and the batch is flushed once at the end.
void CadRedrawLineLists(void) {
  for (UINT i = 0; const CadDottedLine* line = g_dotted.At(i); ++i) DrawDottedLine(*line);
  for (UINT i = 0; const CadHighlightSegment* segment = g_highlights.At(i); ++i) {
    if (!SelectLineViewport(segment->viewport)) continue;
    PostHighlight(*segment, FALSE);
  }
  CadBatchFlush();
}
