// The requests that feed and redraw display lists: vector batches (97), polylines (133), filled polygons (6
// and 101, through the polygon queues) and the redraw control (24). Request records are read field by field
// at their byte offsets; a record's size bounds every count taken from it.
#pragma once

#include <windows.h>

#include "display_list.h"

// A request record as the host passed it: `size` is how many bytes of it may be read (and written).
typedef struct DL_REQUEST {
  BYTE* bytes;
  DWORD size;
} DL_REQUEST;

WORD RequestWord(const DL_REQUEST* request, DWORD offset);  // 0 beyond the record
LONG RequestLong(const DL_REQUEST* request, DWORD offset);
void SetRequestStatus(DL_REQUEST* request, WORD status);

// Clears the chain, the queues and the pending flags (driver open, tests).
void ResetDisplayListRequests();

// Makes a viewport current and returns the list drawn into: its own, or for viewport 0 (the full-screen
// surface) the list of the viewport that was current. Null when there is none.
DISPLAY_LIST* SelectListViewport(WORD viewport);
WORD CurrentListViewport();  // 0 before any viewport was made current

// ---- vector chain (request 97)

#define VECTOR_CHAIN_POINTS 31
#define VECTOR_ENTRY_BYTES 22

// Request 97: count at 4, entries of 22 bytes from 6 (colour, unused word, x1, y1, x2, y2, viewport).
void EnterVectorBatch(const DL_REQUEST* request);
// Stores the chain as one 32-bit polyline packet (with a colour packet when the list's colour differs),
// posts it to the batch and empties the chain.
void EmitVectorChain();
WORD VectorChainPoints();
void ResetVectorChain();
BOOL VectorChainPending();
void SetVectorChainPending(BOOL pending);

// ---- polygon queues (requests 6 and 101)

#define POLYGON_QUEUE_ENTRIES 100
#define POLYGON_MAX_POINTS 12

// Queues a request-6 (16-bit) or request-101 (32-bit) polygon with a non-zero viewport; a full queue is
// flushed. Returns 0 when the viewport number is 0 (the request is for GDI drawing).
BOOL QueuePolygon(const DL_REQUEST* request, BOOL wide);
void FlushPolygonQueues();
BOOL PolygonsQueued();
WORD QueuedPolygons(BOOL wide);

// ---- polylines (request 133)

// Stores and posts the polyline; style bits 14 and 0x130 (backing copy, highlight list) are the caller's.
void EnterPolyline(const DL_REQUEST* request);

// ---- redraw control (request 24)

void ForceDisplayListInvalidation();
BOOL DisplayListInvalidationForced();
void RedrawControl(DL_REQUEST* request);
// Whether any viewport's list holds background-colour primitives (the Options dialog asks).
BOOL AnyListHasBackground();
