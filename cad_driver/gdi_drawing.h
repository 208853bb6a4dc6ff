// What the driver draws with GDI rather than through a display list: vectors and filled polygons with the
// context's pens and brushes (repeated in the backing copy when the device mirrors), the backing copy
// itself, and the two lists of highlight lines (segments and dotted lines) that a full repaint draws again.
#pragma once

#include <windows.h>

#include "driver_context.h"

// ---- Pens, brushes and primitives. Points are the host's (y growing upwards); colour codes go through
// the context's special-colour table, -1 is the device XOR colour.

// Rebuilds the pen of both DCs when the colour or style bits 0 and 3 changed.
void CadSelectDrawingPen(CadDriverContext* context, SHORT colour, WORD style);
// Rebuilds the fill brush when the colour or style bits 0 and 4 changed.
void CadSelectDrawingBrush(CadDriverContext* context, SHORT colour, WORD style);
// A polyline whose last pixel is lit too. FALSE for fewer than 2 points or no drawing DC.
BOOL CadDrawVector(CadDriverContext* context, const POINT* points, UINT count, SHORT colour, WORD style);
// A filled polygon without an outline. FALSE for fewer than 3 points or no drawing DC.
BOOL CadFillPolygonGdi(CadDriverContext* context, const POINT* points, UINT count, SHORT colour, WORD style);
// Deletes the context's four pens and brushes (each DC gets a stock object first).
void CadReleaseDrawingObjects(CadDriverContext* context);

// ---- Backing copy

// A compatible bitmap of the drawing window's size selected into the backing DC (the old one deleted),
// filled with the background brush.
BOOL CadCreateBackingBitmap(CadDriverContext* context);
// Selects the stock objects back, deletes the bitmap and the DC and clears them in the device record.
void CadReleaseBackingCopy(CadDriverContext* context);

// ---- Highlight lines

#define CAD_LINE_LIST_ENTRIES 1999
#define CAD_HIGHLIGHT_LISTED_STYLES 0x130  // style bits that keep a segment in the list
#define CAD_HIGHLIGHT_BACKING_COPY 0x4000  // style bit: also draw into the backing copy
#define CAD_MAX_DOTS 65536                 // dots one dotted line may have

typedef struct CadHighlightSegment {
  LONG x1, y1, x2, y2;
  SHORT colour;
  WORD viewport;
  WORD style1, style2;
} CadHighlightSegment;

typedef struct CadDottedLine {
  LONG x, y, stepX, stepY, count;  // 16.16 positions as the mode says
  WORD viewport;
  WORD mode;
} CadDottedLine;

typedef enum CadToggleResult { CAD_TOGGLE_REMOVED, CAD_TOGGLE_ADDED, CAD_TOGGLE_FULL } CadToggleResult;

// An equal entry is removed, else the entry takes the first free slot; a full list refuses it.
CadToggleResult CadToggleHighlight(const CadHighlightSegment* segment);
CadToggleResult CadToggleDottedLine(const CadDottedLine* line);
UINT CadHighlightCount(void);
UINT CadDottedLineCount(void);
// The entries in list order (null past the count).
const CadHighlightSegment* CadHighlightAt(UINT index);
const CadDottedLine* CadDottedLineAt(UINT index);
// Drops the entries of one viewport (0: all of them).
void CadDropViewportLines(WORD viewport);
void CadClearLineLists(void);

// Request 96: posts the highlight line on its viewport (0: the full screen). A viewport that does not exist,
// a short record or a full list answers status 0 and draws nothing.
BOOL CadHighlightLineRequest(CadDriverContext* context, BYTE* request, UINT bytes);
// Request 73: toggles the dotted line in its list and draws it (XOR), under the same rules.
BOOL CadDottedLineRequest(BYTE* request, UINT bytes);
// Request 3: drops the viewport's highlight segments and dotted lines (all of them for viewport 0), realises
// the device palette, then clears the whole graphics area (viewport 0) or the viewport's device rectangle
// with the background brush, in the backing copy too when mirroring. Always answers status 0; FALSE (nothing
// cleared or dropped) for a viewport that does not exist.
BOOL CadClearRequest(CadDriverContext* context, BYTE* request, UINT bytes);
// Draws a segment (virtual coordinates of its viewport) with GDI into the backing copy, as request 96 does for
// style bit 14: the pending-clear flag is set and, the first time after a full repaint, the clear rectangle
// is filled in both DCs first.
void CadCopySegmentToBacking(CadDriverContext* context, const CadHighlightSegment* segment);
// After a full repaint: every dotted line, then every highlight segment, then the batch is flushed.
void CadRedrawLineLists(void);
