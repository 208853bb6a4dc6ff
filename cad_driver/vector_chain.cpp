// Request 97: AutoCAD's vectors chained into polylines of up to 31 points, one packet per chain.
#include <windows.h>

#include "list_requests.h"

#include <string.h>

namespace {

struct VECTOR_CHAIN {
  PACKET_POINT points[VECTOR_CHAIN_POINTS];
  WORD count;
  DWORD mask;
  SHORT colour;
  WORD viewport;
};

VECTOR_CHAIN g_chain;
BOOL g_chainPending = FALSE;

// A request holds at most 65535 entries: the processing order of one run and which entries are done.
WORD g_runOrder[65536];
BYTE g_done[65536];

struct VECTOR_ENTRY {
  SHORT colour;
  PACKET_POINT start;
  PACKET_POINT end;
  WORD viewport;
};

VECTOR_ENTRY ReadVectorEntry(const DL_REQUEST* request, DWORD index) {
  const DWORD at = 6 + index * VECTOR_ENTRY_BYTES;
  VECTOR_ENTRY entry;
  entry.colour = static_cast<SHORT>(RequestWord(request, at));
  entry.start = {RequestLong(request, at + 4), RequestLong(request, at + 8)};
  entry.end = {RequestLong(request, at + 12), RequestLong(request, at + 16)};
  entry.viewport = RequestWord(request, at + 20);
  return entry;
}

BOOL SamePoint(PACKET_POINT a, PACKET_POINT b) { return a.x == b.x && a.y == b.y; }

void AppendVector(const VECTOR_ENTRY& entry) {
  const BOOL continues = g_chain.count > 0 && SamePoint(entry.start, g_chain.points[g_chain.count - 1]);
  const WORD needed = continues ? 1 : 2;
  // Emitting first whenever the points would not fit keeps the chain inside its buffer: a break (two new
  // points) at 30 points goes into the next chain.
  if (g_chain.count > 0 && (entry.colour != g_chain.colour || entry.viewport != g_chain.viewport ||
                            g_chain.count + needed > VECTOR_CHAIN_POINTS))
    EmitVectorChain();
  if (g_chain.count == 0) {
    // The viewport is made current once per chain: nothing else draws until the chain is emitted, and
    // emitting makes the chain's viewport current again.
    if (!SelectListViewport(entry.viewport)) return;  // unknown viewport: nothing to draw into
    g_chain.colour = entry.colour;
    g_chain.viewport = entry.viewport;
    g_chain.points[0] = entry.start;
    g_chain.points[1] = entry.end;
    g_chain.count = 2;
    g_chain.mask = 2;
    return;
  }
  if (continues) {
    g_chain.mask |= 1u << g_chain.count;
    g_chain.points[g_chain.count++] = entry.end;
  } else {
    g_chain.points[g_chain.count++] = entry.start;
    g_chain.mask |= 1u << g_chain.count;  // the jump to the start is not drawn
    g_chain.points[g_chain.count++] = entry.end;
  }
}

// One run (entries first, first + stride, ...): in order, or grouped by colour keeping each group's order.
void EnterRun(const DL_REQUEST* request, DWORD first, DWORD stride, DWORD count, BOOL keepOrder) {
  DWORD length = 0;
  for (DWORD i = first; i < count; i += stride) g_runOrder[length++] = static_cast<WORD>(i);
  if (keepOrder) {
    for (DWORD k = 0; k < length; ++k) AppendVector(ReadVectorEntry(request, g_runOrder[k]));
    return;
  }
  memset(g_done, 0, length);
  for (DWORD k = 0; k < length; ++k) {
    if (g_done[k]) continue;
    const SHORT colour = static_cast<SHORT>(RequestWord(request, 6 + g_runOrder[k] * VECTOR_ENTRY_BYTES));
    for (DWORD j = k; j < length; ++j) {
      if (g_done[j] || static_cast<SHORT>(RequestWord(request, 6 + g_runOrder[j] * VECTOR_ENTRY_BYTES)) != colour)
        continue;
      g_done[j] = 1;
      AppendVector(ReadVectorEntry(request, g_runOrder[j]));
    }
  }
}

}  // namespace

void EnterVectorBatch(const DL_REQUEST* request) {
  g_chainPending = TRUE;
  DWORD count = RequestWord(request, 4);
  const DWORD fit = request->size > 6 ? (request->size - 6) / VECTOR_ENTRY_BYTES : 0;
  if (count > fit) count = fit;
  BOOL keepOrder = FALSE;
  for (DWORD i = 0; i < count && !keepOrder; ++i)
    keepOrder = RequestWord(request, 6 + i * VECTOR_ENTRY_BYTES) == 0;
  const DISPLAY_LIST_SINK* sink = DisplayListSink();
  DWORD stride = sink && sink->ViewportCount ? sink->ViewportCount(sink->context) : 1;
  if (stride == 0) stride = 1;
  for (DWORD first = 0; first < stride && first < count; ++first) EnterRun(request, first, stride, count, keepOrder);
}

void EmitVectorChain() {
  if (g_chain.count == 0) return;
  const DISPLAY_LIST_SINK* sink = DisplayListSink();
  // Other requests may have made another viewport current since the chain began.
  DISPLAY_LIST* list = SelectListViewport(g_chain.viewport);
  if (list && list->colour != g_chain.colour) StoreListColour(list, g_chain.colour);
  // The batch is drawn with the surface's colour: it gets the chain's (nothing is posted when it has it).
  if (sink && sink->PostColour) sink->PostColour(sink->context, g_chain.colour, FALSE);
  WORD packet[PACKET_MAX_WORDS];
  const DWORD context = sink && sink->SurfaceContext ? sink->SurfaceContext(sink->context) : 0;
  const BOOL wide = DisplayListWide();
  const DWORD words = BuildPolylinePacket(packet, context, g_chain.points, g_chain.count, g_chain.mask, wide);
  if (list) {
    const DL_BOX box = PointsBox(g_chain.points, g_chain.count);
    StoreDisplayPacket(list, packet, words, &box);
  }
  if (sink && sink->PostBatch) sink->PostBatch(sink->context, packet, words);
  g_chain.count = 0;
  g_chain.mask = 0;
}

WORD VectorChainPoints() { return g_chain.count; }
BOOL VectorChainPending() { return g_chainPending; }
void SetVectorChainPending(BOOL pending) { g_chainPending = pending; }

void ResetVectorChain() {
  g_chain = VECTOR_CHAIN();
  g_chainPending = FALSE;
}
