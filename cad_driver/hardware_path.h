/* The CAD driver's acceleration path: start-up checks, the adapter's hardware
 * description, surfaces (rendering contexts with their clip lists), the state
 * packets, the three ways of posting (immediate, batched, leaf replay), the
 * polygon and colour packet builders and the colour mapping table.
 *
 * Packets are 16-bit little-endian words: an opcode word, a word the opcode
 * gives a meaning to, the 32-bit rendering context (low word first), then the
 * packet's data. Every builder returns the number of words it wrote (0 when it
 * wrote nothing); every poster returns TRUE when the packet reached the
 * adapter. Nothing is ever posted on a surface whose set-up failed, nor
 * through a buffer that could not be allocated.
 *
 * Single-threaded: everything here runs on the host's user-interface thread. */
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Messages ------------------------------------------------------------ */

#define CAD_MSG_MODE_NOT_SUPPORTED 206 /* "Display mode 1280x1024x24 not supported... Exiting..." */
#define CAD_MSG_NOT_OVX_DRIVER 207     /* "Error! Not using a Swiftvue /2D driver!" */
#define CAD_MSG_HWPL_MISSING 208       /* "Orvane HWPL Dynamic Link Library not found!" */
#define CAD_MSG_NO_3D 209              /* "Cannot do 3D in current Window's mode!" */
#define CAD_MSG_CAPTION 218            /* "Swiftvue /2D Message" */

/* The texts are strings of the resource module, looked up with LoadCadText
 * (message_text.h), which has the fallbacks for a missing module. */

/* ---- Start-up and set-up ------------------------------------------------- */

#define CAD_HW_DESCRIPTION_BYTES 85

typedef struct CadHwDescription {
  BYTE raw[CAD_HW_DESCRIPTION_BYTES]; /* copy of the block orvGetHwData names */
  BOOL paletteMode;                   /* 8-bit palettised display */
  BOOL smoothCapable;                 /* double-buffered (Smooth) animation possible */
  BOOL smoothWarning;                 /* the user is told once that Smooth is unavailable */
  WORD screenWidth, screenHeight;     /* pixels */
  WORD bitsPerPixel;                  /* in packets: 8 in palette mode, else 32 */
} CadHwDescription;

/* The display-driver check, orvDisplayInit, the hardware description and
 * orvLoadHWPL. On failure its message (206 to 209, caption 218) has been shown
 * with owner `owner` (the focus window when NULL) and FALSE is returned; the
 * caller fails the open. *messageShown (when not NULL) receives the message
 * number, or 0 when none was shown. */
BOOL CadHwStartup(HWND owner, UINT* messageShown);
const CadHwDescription* CadHwGetDescription(void);

/* Buffers and the full-screen surface, after a successful start-up. TRUE when
 * the full-screen surface is ready (display lists then use fanout 32); FALSE
 * leaves the driver without acceleration (nothing is ever posted). */
BOOL CadHwSetUp(BOOL wideCoordinates);
/* Frees both buffers and the full-screen surface and unloads the library. */
void CadHwRelease(void);
BOOL CadHwReady(void);
BOOL CadHwWideCoordinates(void);

/* ---- Surfaces ------------------------------------------------------------ */

#define CAD_SURFACE_FIRST_CLIP_ENTRIES 10
#define CAD_SURFACE_FIRST_COPY_ENTRIES 20
#define CAD_SURFACE_LIGHT_SOURCES 3
/* The most clip rectangles installed at once (the block must fit one 64 KiB segment). */
#define CAD_MAX_CLIP_RECTS 4000

typedef struct CadSurface {
  DWORD context;       /* rendering context (orvAllocRC) */
  DWORD lightSources;  /* light-source block (orvAllocLSDB(3)) */
  WORD lightCount;     /* 3 */
  DWORD clipList;      /* orvAllocCL */
  DWORD clipCapacity;  /* rectangles the clip list holds */
  WORD installedCount; /* rectangles last installed */
  WORD copyCapacity;   /* rectangles rectCopy holds */
  SHORT* rectCopy;     /* left, top, right, bottom per rectangle */
  SHORT lastColour;    /* last colour code posted on it; 0x7FFF: none yet */
  BOOL ready;          /* context, clip list, light sources and copy all obtained */
} CadSurface;

/* Allocates the surface's handles and posts the surface-mode packets 0, 1, 0.
 * FALSE (and nothing held) when any allocation failed. */
BOOL CadSurfaceCreate(CadSurface* surface);
/* Posts the initial sequence, line pattern 0, the one-rectangle clip list, the
 * clip rectangle and the window packet for (x0, y0, x1, y1). */
BOOL CadSurfaceInitialise(CadSurface* surface, LONG x0, LONG y0, LONG x1, LONG y1);
/* Frees what the surface holds; the full-screen surface becomes current when
 * another, current one is released. Safe on a zeroed or failed surface. */
void CadSurfaceRelease(CadSurface* surface);
CadSurface* CadFullScreenSurface(void);
/* The surface whose context goes into packets; NULL selects the full-screen one. */
void CadMakeSurfaceCurrent(CadSurface* surface);
CadSurface* CadCurrentSurface(void);
DWORD CadCurrentContext(void); /* 0 when no ready surface is current */
/* Installs rects (count x left, top, right, bottom, 16-bit) as the surface's
 * clip list; count 0 installs (0, 0, 0, 0). Larger lists are allocated before
 * the old one is freed: on failure the old list stays installed and FALSE is
 * returned. More than CAD_MAX_CLIP_RECTS is refused. */
BOOL CadSurfaceInstallClip(CadSurface* surface, const SHORT* rects, UINT count);

/* ---- State packets (builders) -------------------------------------------- */

#define CAD_OP_CLIP_RECT 0x0002
#define CAD_OP_WINDOW16 0x0102
#define CAD_OP_WINDOW32 0x0702
#define CAD_OP_BUFFER_SELECT 0x0300
#define CAD_OP_LINE_PATTERN 0x0800
#define CAD_OP_FILL_PATTERN 0x0502
#define CAD_OP_FILL_COLOUR 0x1800
#define CAD_OP_HIGHLIGHT 0x1600
#define CAD_OP_CLEAR 0x0C00
#define CAD_OP_SURFACE_MODE 0x1300
#define CAD_OP_COLOUR 0x0402
#define CAD_OP_POLYLINE16 0x0602
#define CAD_OP_POLYLINE32 0x0A02
#define CAD_OP_POLYGON16 0x0302
#define CAD_OP_POLYGON32 0x0902
#define CAD_OP_REMOVED 0x0501

#define CAD_INITIAL_SEQUENCE_WORDS 30
#define CAD_COLOUR_PACKET_WORDS 10
#define CAD_LINE_PATTERNS 8

/* Line pattern i (0 to 7; others give 0xFFFF) and its 32-bit twin. */
WORD CadLinePattern(UINT index);
DWORD CadLinePattern32(UINT index);

UINT CadBuildClipRect(WORD* out, DWORD context, LONG x0, LONG y0, LONG x1, LONG y1); /* 8 words */
UINT CadBuildWindow(WORD* out, DWORD context, LONG x0, LONG y0, LONG x1, LONG y1, BOOL wide); /* 8 or 12 */
UINT CadBuildBufferSelect(WORD* out, DWORD context, BYTE a, BYTE b);                           /* 4 */
UINT CadBuildLinePattern(WORD* out, DWORD context, UINT index);                                /* 4 */
UINT CadBuildFillPattern(WORD* out, DWORD context, BOOL on, int colourCode);                   /* 16 */
UINT CadBuildHighlightBracket(WORD* out, DWORD context, BOOL on);                              /* 4 */
UINT CadBuildClear(WORD* out, DWORD context, WORD value);                                      /* 6 */
UINT CadBuildSurfaceMode(WORD* out, DWORD context, WORD mode);                                 /* 4 */
UINT CadBuildInitialSequence(WORD* out, DWORD context);                                        /* 30 */

/* ---- State packets posted at once on the current surface ----------------- */

BOOL CadPostClipRect(LONG x0, LONG y0, LONG x1, LONG y1);
BOOL CadPostWindow(LONG x0, LONG y0, LONG x1, LONG y1); /* 16- or 32-bit as set up */
/* Posted only when the driver is smooth-capable (else FALSE, nothing posted). */
BOOL CadPostBufferSelect(BYTE a, BYTE b);
BOOL CadPostLinePattern(UINT index);
BOOL CadPostFillPattern(BOOL on, int colourCode);
BOOL CadPostHighlightBracket(BOOL on);
BOOL CadPostClear(WORD value);
/* Posted only when the mode or the context differs from the last one posted
 * (FALSE then, as nothing was posted). */
BOOL CadPostSurfaceMode(WORD mode);

/* ---- Posting ------------------------------------------------------------- */

/* The most words one batch holds. */
#define CAD_BATCH_WORDS 8192

/* Posts n words (an odd n is padded with a zero word) followed by the 32-bit
 * value 1. FALSE when n does not fit the immediate buffer or no buffer exists. */
BOOL CadPostImmediate(const WORD* words, UINT n);
/* Appends n words to the batch, flushing it first when they would not fit.
 * More than CAD_BATCH_WORDS at once is refused. */
BOOL CadBatchAppend(const WORD* words, UINT n);
/* Posts the batch (after preparing every surface through the hooks) and
 * empties it; an empty batch, or one while the host window is minimised, is
 * discarded. */
BOOL CadBatchFlush(void);
UINT CadBatchLength(void);

/* What the batch flush asks of the viewport layer. Any member may be NULL. */
typedef struct CadFlushHooks {
  BOOL (*hostMinimised)(void);  /* TRUE discards the batch */
  void (*prepareSurfaces)(void); /* capture and post clip and window of the full-screen and every viewport surface */
  void (*restoreCurrent)(void);  /* after the post: make the remembered viewport current again */
} CadFlushHooks;
void CadSetFlushHooks(const CadFlushHooks* hooks);

/* Replays a display-list leaf of usedWords words (its packets end there; the
 * filler word 0x0101 is added) on the current surface: posts the surface-mode
 * packet 0 (when changed) and the words as one buffer of usedWords / 2 + 1
 * units. Packets recorded for another context are posted with the current
 * surface's context instead. Nothing is posted when primitives is 0. */
BOOL CadReplayLeaf(const WORD* words, UINT usedWords, UINT primitives);
/* Posts a leaf buffer as it is: `units` 32-bit units (its words, the filler
 * word and the padding), with no surface-mode packet and no rewriting (the
 * display list has done both). FALSE when it does not fit the immediate buffer. */
BOOL CadPostLeafBuffer(const WORD* words, UINT units);
/* Rewrites the context field of every packet in words[0..usedWords) (colour,
 * polylines, polygons, removed packets), stopping at an end word (1); the
 * number of packets rewritten. Unknown opcodes stop the walk. */
UINT CadRewriteContexts(WORD* words, UINT usedWords, DWORD context);

/* ---- Polygons ------------------------------------------------------------ */

/* Cuts a simple polygon of n points (xy: n x, y pairs) into n - 2 triangles by
 * ear clipping; writes their vertex indices (3 per triangle) and returns the
 * number of triangles (0 for fewer than 3 points or too little room). */
UINT CadTriangulate(const LONG* xy, UINT n, UINT* triangles, UINT capacity);
/* Filled polygon packets on the current context: nothing for fewer than 3
 * points, one packet for 3 or 4, triangles beyond. 16-bit coordinates are
 * truncated to 16 bits. 0 when out has fewer than `capacity` words needed. */
UINT CadBuildPolygonPackets(WORD* out, UINT capacity, const LONG* xy, UINT n, BOOL wide);

/* ---- Colours ------------------------------------------------------------- */

/* Colour codes: -18 to -2 name special colours, -1 the device XOR colour, 0 to
 * 255 palette indices. Codes outside -18..255 are treated as colour 1, as the
 * host's text requests are. The result is -1 or a palette index. */
int CadResolveColourCode(int code);
/* The special-colour table entry for codes -2 .. -18. */
int CadSpecialColour(int code);

/* Builds the colour mapping table from the device palette (256 entries; a NULL
 * palette or missing entries count as black): palette entries as RGB in true
 * colour, nearest system palette indices in palette mode. */
BOOL CadBuildColourMap(HDC dc, HPALETTE palette);
DWORD CadColourMapEntry(UINT index);
/* The system palette index nearest to colour (a PALETTEINDEX value is taken
 * directly); ties keep the first. */
UINT CadNearestSystemIndex(HDC dc, COLORREF colour);
/* The device XOR colour (its nearest palette index is used in palette mode). */
void CadSetXorColour(HDC dc, COLORREF colour);

/* The mapped value of a colour code: the palette index in palette mode, else
 * the RGB value (red in the low byte); -1 gives the device XOR colour. */
DWORD CadColourValue(int code);
/* The colour packet's three 32-bit values for a colour code: float components
 * in true colour, the palette index and two zeros in palette mode. */
void CadColourValues(int code, DWORD values[3]);
/* A colour packet (10 words) on context. */
UINT CadBuildColourPacket(WORD* out, DWORD context, int code);
/* A colour packet on the current surface, only when the colour's value differs
 * from the last one built on it (0 otherwise). */
UINT CadBuildColourPacketIfChanged(WORD* out, int code);

/* ---- Render requests ----------------------------------------------------- */

#define CAD_MSG_RENDER_DRIVER 204 /* "WIN ADI Combined Display/Render Driver" */

typedef struct CadRenderInfo {
  BOOL work24;       /* the screen has more than 8 bits per pixel */
  UINT bitsPerGun;   /* colour bits per component, 1 to 8 */
  UINT levels;       /* 1 << bitsPerGun */
  WORD viewportNumber; /* the render viewport (device offset 160 as last seen) */
  BOOL viewportFound;  /* its device rectangle is known: */
  LONG viewportX0, viewportY0, viewportWidth, viewportHeight;
} CadRenderInfo;

/* The screen's depth and colour resolution, as the driver reads them at load. */
void CadRenderInfoFromScreen(CadRenderInfo* info);
/* Scan-line stride of a saved render bitmap of this width. */
UINT CadScanLineStride(UINT width, BOOL work24);

/* Performs render request 75, 77, 2001, 2005, 2008, 2009, 2010, 2013, 2014,
 * 2015, 2016 or 2057 on the host's device record (at least 172 bytes) and
 * request record (recordBytes long: nothing is read or written past it, and
 * counts in the record are bounded by their slots). FALSE for another code or
 * a record too short for its code. */
BOOL CadRenderRequest(BYTE* device, BYTE* request, UINT recordBytes, const CadRenderInfo* info);

#ifdef __cplusplus
}
#endif
