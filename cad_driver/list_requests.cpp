// Polylines (133), the polygon queues (6, 101) and the redraw control (24) over the viewports' display lists.
#include <windows.h>

#include "list_requests.h"

#include <string.h>

namespace {

// A queue entry is the polygon record followed by a 2-byte viewport. The record has colour at 2,
// style at 4, count at 6 and points from 8. For twelve 4-byte points that is 8 + 48 = 56 bytes.
#define POLYGON16_ENTRY_BYTES 58
#define POLYGON32_ENTRY_BYTES 106

// Rows are sized for the wide entry so both queues share one type. entryBytes says how much of
// each row is used.
struct POLYGON_QUEUE {
  BOOL wide;
  DWORD entryBytes;
  WORD count;
  BYTE entries[POLYGON_QUEUE_ENTRIES][POLYGON32_ENTRY_BYTES];
};

POLYGON_QUEUE g_queue16 = {FALSE, POLYGON16_ENTRY_BYTES, 0, {}};
POLYGON_QUEUE g_queue32 = {TRUE, POLYGON32_ENTRY_BYTES, 0, {}};
BOOL g_polygonsQueued = FALSE;
// Set when the last replayed polygon had a nonzero style and was only posted, not stored.
// EnterPolyline then posts its colour again.
BOOL g_lastPolygonUnstored = FALSE;
BOOL g_forcedInvalidation = FALSE;
// The list of the last nonzero viewport selected. SelectListViewport returns it for viewport 0.
DISPLAY_LIST* g_currentList = nullptr;
WORD g_currentViewport = 0;

// Per-packet boxes of a request-133 polyline: from the packet's first point to the request's last one.
#define POLYLINE_MAX_PACKETS (65535 / (POLYLINE_MAX_POINTS - 1) + 1)
// Sized for a count word of 65535. Packets share their boundary point, so each adds 31 points:
// 65535/31 + 1 = 2115 boxes.
DL_BOX g_tailBoxes[POLYLINE_MAX_PACKETS];

// Each wrapper below does nothing, or returns 0 or null, when there is no sink or the callback is
// missing.
const DISPLAY_LIST_SINK* Sink() { return DisplayListSink(); }

void PostColour(SHORT colour, BOOL always) {
  const DISPLAY_LIST_SINK* sink = Sink();
  if (sink && sink->PostColour) sink->PostColour(sink->context, colour, always);
}

void PostState(DL_STATE_PACKET packet, WORD value) {
  const DISPLAY_LIST_SINK* sink = Sink();
  if (sink && sink->PostState) sink->PostState(sink->context, packet, value);
}

void PostBatch(const WORD* words, DWORD count) {
  const DISPLAY_LIST_SINK* sink = Sink();
  if (sink && sink->PostBatch && count) sink->PostBatch(sink->context, words, count);
}

DWORD SurfaceContext() {
  const DISPLAY_LIST_SINK* sink = Sink();
  return sink && sink->SurfaceContext ? sink->SurfaceContext(sink->context) : 0;
}

// Wide points are two 32-bit values. Narrow points are two sign-extended 16-bit words.
PACKET_POINT RequestPoint(const DL_REQUEST* request, DWORD offset, BOOL wide) {
  if (wide) return {RequestLong(request, offset), RequestLong(request, offset + 4)};
  return {static_cast<SHORT>(RequestWord(request, offset)), static_cast<SHORT>(RequestWord(request, offset + 2))};
}

DISPLAY_LIST* ViewportListOf(WORD viewport) {
  const DISPLAY_LIST_SINK* sink = Sink();
  return sink && sink->ViewportList ? sink->ViewportList(sink->context, viewport) : nullptr;
}

// ---- polygon queues

DWORD BuildPolygons(const PACKET_POINT* points, DWORD count, BOOL wide, WORD* out, DWORD capacity) {
  // The sink's builder is used when present. Otherwise one packet is built, which
  // BuildPolygonPacket writes only for 3 or 4 points.
  if (count < 3) return 0;
  const DISPLAY_LIST_SINK* sink = Sink();
  if (sink && sink->BuildPolygon) return sink->BuildPolygon(sink->context, points, count, wide, out, capacity);
  return BuildPolygonPacket(out, SurfaceContext(), points, count, wide);
}

void StorePolygons(DISPLAY_LIST* list, const WORD* packets, DWORD words, const DL_BOX* box) {
  // Stops at the first word that starts no kept packet or would run past words. Every packet gets
  // the same box.
  for (DWORD at = 0; at < words;) {
    const DWORD size = PacketWords(packets + at, words - at);
    if (size == 0) break;
    StoreDisplayPacket(list, packets + at, size, box);
    at += size;
  }
}

// Replays one queued polygon; `selected` is the viewport made current by the previous one of this flush (0 at
// first), so a run of polygons for one viewport makes it current once.
void ReplayQueuedPolygon(const POLYGON_QUEUE& queue, const BYTE* entryBytes, WORD* selected) {
  const DL_REQUEST entry = {const_cast<BYTE*>(entryBytes), queue.entryBytes};
  const SHORT colour = static_cast<SHORT>(RequestWord(&entry, 2));
  const WORD style = RequestWord(&entry, 4);
  DWORD count = RequestWord(&entry, 6);
  if (count > POLYGON_MAX_POINTS) count = POLYGON_MAX_POINTS;
  const WORD viewport = RequestWord(&entry, queue.entryBytes - 2);
  // The viewport is reselected only when it changes within a flush.
  DISPLAY_LIST* list = viewport == *selected ? ViewportListOf(viewport) : SelectListViewport(viewport);
  if (!list) return;
  *selected = viewport;
  PostColour(colour, FALSE);
  PACKET_POINT points[POLYGON_MAX_POINTS];
  for (DWORD i = 0; i < count; ++i) points[i] = RequestPoint(&entry, 8 + i * (queue.wide ? 8 : 4), queue.wide);
  // Twelve points make ten triangles of at most 20 words each.
  WORD packets[(POLYGON_MAX_POINTS - 2) * 20];
  const DWORD words = BuildPolygons(points, count, queue.wide, packets, sizeof packets / sizeof packets[0]);
  if (words == 0) return;
  // Only style 0 is stored in the list. A colour change is stored first so replays pick it up.
  // Every style is posted.
  if (style == 0) {
    if (list->colour != colour) StoreListColour(list, colour);
    const DL_BOX box = PointsBox(points, count);
    StorePolygons(list, packets, words, &box);
  }
  g_lastPolygonUnstored = style != 0;
  // Style bit 0 wraps the post in the highlight bracket.
  if (style & 1) PostState(DL_HIGHLIGHT_BRACKET, 1);
  PostBatch(packets, words);
  if (style & 1) PostState(DL_HIGHLIGHT_BRACKET, 0);
}

SHORT QueuedColour(const POLYGON_QUEUE& queue, WORD index) {
  return static_cast<SHORT>(queue.entries[index][2] | queue.entries[index][3] << 8);
}

// If any queued colour is 0, entries replay in arrival order. Otherwise they are grouped by colour
// in order of each colour's first appearance. Example: colours 5, 7, 5 replay as entries 0, 2, 1,
// which cuts colour changes.
void FlushQueue(POLYGON_QUEUE* queue) {
  if (queue->count == 0) return;
  BOOL keepOrder = FALSE;
  for (WORD i = 0; i < queue->count && !keepOrder; ++i) keepOrder = QueuedColour(*queue, i) == 0;
  BYTE done[POLYGON_QUEUE_ENTRIES] = {};
  WORD selected = 0;
  for (WORD i = 0; i < queue->count; ++i) {
    if (done[i]) continue;
    if (keepOrder) {
      ReplayQueuedPolygon(*queue, queue->entries[i], &selected);
      continue;
    }
    const SHORT colour = QueuedColour(*queue, i);
    for (WORD j = i; j < queue->count; ++j) {
      if (done[j] || QueuedColour(*queue, j) != colour) continue;
      done[j] = 1;
      ReplayQueuedPolygon(*queue, queue->entries[j], &selected);
    }
  }
  queue->count = 0;
  SetVectorChainPending(TRUE);
}

// ---- redraw control

// The selected viewports: the one named, or every one for 0.
WORD FirstSelected(WORD viewport) {
  if (viewport) return viewport;
  const DISPLAY_LIST_SINK* sink = Sink();
  return sink && sink->NextViewport ? sink->NextViewport(sink->context, 0) : 0;
}

WORD NextSelected(WORD viewport, WORD previous) {
  if (viewport) return 0;
  const DISPLAY_LIST_SINK* sink = Sink();
  return sink && sink->NextViewport ? sink->NextViewport(sink->context, previous) : 0;
}

void EmptySelectedLists(WORD viewport) {
  for (WORD v = FirstSelected(viewport); v; v = NextSelected(viewport, v)) {
    DISPLAY_LIST* list = SelectListViewport(v);
    if (!list) continue;
    ReleaseDisplayList(list);
    InitialiseDisplayList(list);
    // After the list is emptied, buffer 0 is selected and the surface cleared.
    PostState(DL_BUFFER_SELECT, 0);
    PostState(DL_CLEAR, 0);
  }
}

BOOL AnySelectedInvalid(WORD viewport) {
  for (WORD v = FirstSelected(viewport); v; v = NextSelected(viewport, v)) {
    const DISPLAY_LIST* list = ViewportListOf(v);
    if (list && list->invalid) return TRUE;
  }
  return FALSE;
}

BOOL WindowOf(WORD viewport, DL_BOX* window) {
  const DISPLAY_LIST_SINK* sink = Sink();
  return sink && sink->ViewportWindow && sink->ViewportWindow(sink->context, viewport, window);
}

// Each list is stepped to the end, culled to its viewport window when the sink gives one.
// EndTraversal runs only after every selected list is drawn.
void TraverseSelected(WORD viewport) {
  const DISPLAY_LIST_SINK* sink = Sink();
  for (WORD v = FirstSelected(viewport); v; v = NextSelected(viewport, v)) {
    DISPLAY_LIST* list = SelectListViewport(v);
    if (!list) continue;
    DL_BOX window;
    const DL_BOX* cull = WindowOf(v, &window) ? &window : nullptr;
    if (StartTraversal(list, cull)) {
      while (!StepTraversal(list)) {
      }
    } else {
      DrawDisplayList(list, cull);  // no memory for the stack: the recursive walk needs none
    }
    if (sink && sink->RedrawSpyGlassFrame) sink->RedrawSpyGlassFrame(sink->context, v);
  }
  for (WORD v = FirstSelected(viewport); v; v = NextSelected(viewport, v))
    if (DISPLAY_LIST* list = ViewportListOf(v)) EndTraversal(list);
}

}  // namespace

// ---- request records

WORD RequestWord(const DL_REQUEST* request, DWORD offset) {
  // Written so offset + 2 cannot overflow. A null or short record reads 0. Example: size 8 reads
  // offset 6, but offset 7 gives 0.
  if (!request->bytes || offset > request->size || request->size - offset < 2) return 0;
  return static_cast<WORD>(request->bytes[offset] | request->bytes[offset + 1] << 8);
}

LONG RequestLong(const DL_REQUEST* request, DWORD offset) {
  if (!request->bytes || offset > request->size || request->size - offset < 4) return 0;
  const BYTE* p = request->bytes + offset;
  return static_cast<LONG>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<DWORD>(p[3]) << 24);
}

// Bytes 2–3 hold the status. Records shorter than 4 bytes are left unchanged.
void SetRequestStatus(DL_REQUEST* request, WORD status) {
  if (!request->bytes || request->size < 4) return;
  request->bytes[2] = static_cast<BYTE>(status);
  request->bytes[3] = static_cast<BYTE>(status >> 8);
}

void ResetDisplayListRequests() {
  ResetVectorChain();
  g_queue16.count = 0;
  g_queue32.count = 0;
  g_polygonsQueued = FALSE;
  g_lastPolygonUnstored = FALSE;
  g_forcedInvalidation = FALSE;
  g_currentList = nullptr;
  g_currentViewport = 0;
}

// The sink's SelectViewport is called even for viewport 0, so the surface still switches. A failed
// lookup leaves the current list and viewport unchanged.
DISPLAY_LIST* SelectListViewport(WORD viewport) {
  const DISPLAY_LIST_SINK* sink = Sink();
  DISPLAY_LIST* list = sink && sink->SelectViewport ? sink->SelectViewport(sink->context, viewport) : nullptr;
  if (viewport == 0) return g_currentList;  // the full-screen surface keeps the current viewport's list
  if (!list) return nullptr;
  g_currentList = list;
  g_currentViewport = viewport;
  return list;
}

WORD CurrentListViewport() { return g_currentViewport; }

// ---- polygon queues

BOOL QueuePolygon(const DL_REQUEST* request, BOOL wide) {
  POLYGON_QUEUE* queue = wide ? &g_queue32 : &g_queue16;
  // The viewport is read from the last 2 bytes of the record area. A zero viewport is not queued
  // and returns FALSE.
  const DWORD recordBytes = queue->entryBytes - 2;
  const WORD viewport = RequestWord(request, recordBytes);
  if (viewport == 0) return FALSE;
  BYTE* entry = queue->entries[queue->count];
  memset(entry, 0, queue->entryBytes);
  // At most the record length is copied. Short requests keep the zeros from memset.
  const DWORD available = request->size < recordBytes ? request->size : recordBytes;
  if (request->bytes) memcpy(entry, request->bytes, available);
  entry[recordBytes] = static_cast<BYTE>(viewport);
  entry[recordBytes + 1] = static_cast<BYTE>(viewport >> 8);
  ++queue->count;
  g_polygonsQueued = TRUE;
  // Flushing when full keeps count below POLYGON_QUEUE_ENTRIES before the next entry is written.
  if (queue->count >= POLYGON_QUEUE_ENTRIES) FlushQueue(queue);
  return TRUE;
}

void FlushPolygonQueues() {
  FlushQueue(&g_queue16);
  FlushQueue(&g_queue32);
  g_polygonsQueued = FALSE;
}

BOOL PolygonsQueued() { return g_polygonsQueued && (g_queue16.count || g_queue32.count); }
WORD QueuedPolygons(BOOL wide) { return wide ? g_queue32.count : g_queue16.count; }

// ---- polylines

void EnterPolyline(const DL_REQUEST* request) {
  // Layout: viewport at 2, colour at 4, style at 6, count at 8, then 8-byte points from 10. The
  // count is cut to what the record holds; for example, size 50 fits 5 points.
  const WORD viewport = RequestWord(request, 2);
  const SHORT colour = static_cast<SHORT>(RequestWord(request, 4));
  const WORD style = RequestWord(request, 6);
  DWORD count = RequestWord(request, 8);
  const DWORD fit = request->size > 10 ? (request->size - 10) / 8 : 0;
  if (count > fit) count = fit;
  // Selected before the count check, so even a polyline too short to draw switches the viewport.
  DISPLAY_LIST* list = SelectListViewport(viewport);
  if (count < 2) return;
  const DWORD step = POLYLINE_MAX_POINTS - 1;
  // Packets share boundary points. Example: 70 points make 68/31 + 1 = 3 packets, starting at
  // points 0, 31 and 62, with 32, 32 and 8 points.
  const DWORD packets = (count - 2) / step + 1;
  if (style == 0) {
    if (list && list->colour != colour) {
      StoreListColour(list, colour);
      PostColour(colour, TRUE);
    } else if (!list || g_lastPolygonUnstored) {
      PostColour(colour, list != nullptr);
    }
    DL_BOX tail = EmptyBox();
    // Walks backwards, widening one box. At each packet start it saves the box from that point to
    // the end.
    for (DWORD i = count; i-- > 0;) {
      const PACKET_POINT point = RequestPoint(request, 10 + i * 8, TRUE);
      const DL_BOX box = {point.x, point.x, point.y, point.y};
      WidenBox(&tail, &box);
      if (i % step == 0 && i / step < packets) g_tailBoxes[i / step] = tail;
    }
  } else {
    // Styled polylines are only posted. A negative colour turns on the line pattern and style bit
    // 0 the fill pattern, and both are turned off after the packets.
    PostColour(colour, TRUE);
    if (colour < 0) PostState(DL_LINE_PATTERN, 1);
    if (style & 1) PostState(DL_FILL_PATTERN, 1);
  }
  const DWORD context = SurfaceContext();
  for (DWORD k = 0; k < packets; ++k) {
    const DWORD first = k * step;
    const DWORD n = count - first < POLYLINE_MAX_POINTS ? count - first : POLYLINE_MAX_POINTS;
    PACKET_POINT points[POLYLINE_MAX_POINTS];
    for (DWORD i = 0; i < n; ++i) points[i] = RequestPoint(request, 10 + (first + i) * 8, TRUE);
    // 1u << 32 is undefined, so a full group is written directly. Example: n = 8 gives 0xFE.
    const DWORD mask = n == 32 ? 0xFFFFFFFEu : ((1u << n) - 1) & ~1u;
    WORD packet[PACKET_MAX_WORDS];
    const DWORD words = BuildPolylinePacket(packet, context, points, n, mask, TRUE);
    if (style == 0 && list) StoreDisplayPacket(list, packet, words, &g_tailBoxes[k]);
    PostBatch(packet, words);
  }
  if (style != 0) {
    if (style & 1) PostState(DL_FILL_PATTERN, 0);
    if (colour < 0) PostState(DL_LINE_PATTERN, 0);
  }
}

// ---- redraw control

void ForceDisplayListInvalidation() { g_forcedInvalidation = TRUE; }
BOOL DisplayListInvalidationForced() { return g_forcedInvalidation; }

// Flags are at 4 and the viewport at 6, and the branches are tested in order. 0x1570 only reports
// 1. Bit 0 empties the lists. 0 or bit 2 empties invalid lists with status 0; otherwise 0 draws
// unculled and bit 2 traverses. 0x10 draws culled. 4 traverses. 8 ends traversals. Other flags
// leave the status untouched.
void RedrawControl(DL_REQUEST* request) {
  const WORD flags = RequestWord(request, 4);
  const WORD viewport = RequestWord(request, 6);
  if (flags == 0x1570) {
    SetRequestStatus(request, 1);
  } else if (flags & 1) {
    EmptySelectedLists(viewport);
    g_forcedInvalidation = FALSE;
  } else if (flags == 0 || (flags & 2)) {
    if (g_forcedInvalidation || AnySelectedInvalid(viewport)) {
      EmptySelectedLists(viewport);
      g_forcedInvalidation = FALSE;
      SetRequestStatus(request, 0);  // AutoCAD regenerates
      return;
    }
    if (flags == 0) {
      for (WORD v = FirstSelected(viewport); v; v = NextSelected(viewport, v))
        if (DISPLAY_LIST* list = SelectListViewport(v)) DrawDisplayList(list, nullptr);
    } else {
      TraverseSelected(viewport);
    }
    SetRequestStatus(request, 1);
  } else if (flags & 0x10) {
    for (WORD v = FirstSelected(viewport); v; v = NextSelected(viewport, v)) {
      DISPLAY_LIST* list = SelectListViewport(v);
      DL_BOX window;
      if (list) DrawDisplayList(list, WindowOf(v, &window) ? &window : nullptr);
    }
    SetRequestStatus(request, 1);
  } else if (flags & 4) {
    TraverseSelected(viewport);
    SetRequestStatus(request, 1);
  } else if (flags & 8) {
    for (WORD v = FirstSelected(viewport); v; v = NextSelected(viewport, v))
      if (DISPLAY_LIST* list = ViewportListOf(v)) EndTraversal(list);
    SetRequestStatus(request, 1);
  }
}

// Looks at every viewport's list and reports whether any non-empty one has a background.
BOOL AnyListHasBackground() {
  for (WORD v = FirstSelected(0); v; v = NextSelected(0, v)) {
    const DISPLAY_LIST* list = ViewportListOf(v);
    if (list && list->root && list->hasBackground) return TRUE;
  }
  return FALSE;
}
