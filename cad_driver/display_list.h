// Per-viewport display lists: the drawing's packets in an append-only tree of fixed-size leaves with bounding
// boxes, replayed through the acceleration interface to redraw, zoom and pan without a regeneration.
//
// Everything the lists need of the hardware path and of the viewports reaches them through one table of
// functions, the sink, set with SetDisplayListSink at initialisation (tests record through it).
#pragma once

#include <windows.h>

#include "list_packets.h"

typedef struct DL_BOX {
  LONG minX;
  LONG maxX;
  LONG minY;
  LONG maxY;
} DL_BOX;

struct DL_NODE;
struct DL_LEAF;
struct DISPLAY_LIST;

typedef struct DL_ENTRY {
  DL_BOX box;
  WORD used;  // words of packets; the word after them is always 0x0101
  WORD hasBackground;
  WORD primitives;
  WORD* words;  // capacity words (and two more of fill)
  // The context the packets were built for, unless they differ (replay then checks each packet).
  DWORD context;
  BOOL mixedContexts;
} DL_ENTRY;

typedef struct DL_LEAF {
  DL_BOX box;
  WORD primitives;
  WORD index;  // in the parent
  struct DL_NODE* parent;
  struct DL_LEAF* previous;
  struct DL_LEAF* next;
  DL_ENTRY entry;
} DL_LEAF;

typedef struct DL_NODE {
  DL_BOX box;
  WORD index;  // in the parent
  WORD level;  // 1: the children are leaves
  struct DL_NODE* parent;
  void* children[1];  // fanout slots, null when empty
} DL_NODE;

typedef struct DL_FRAME {
  DL_NODE* node;
  WORD nextChild;
} DL_FRAME;

typedef struct DL_TRAVERSAL {
  DL_BOX window;
  BOOL hasWindow;
  int levels;  // frames
  int depth;
  DL_FRAME frames[1];  // one per level of the tree
} DL_TRAVERSAL;

// Replays one leaf into the current surface (ReplayLeafToSurface unless a caller substitutes its own).
typedef void (*DL_REPLAY_LEAF)(struct DISPLAY_LIST* list, const DL_LEAF* leaf);

typedef struct DISPLAY_LIST {
  SHORT colour;  // current colour number, -1 after initialisation
  BOOL invalid;  // memory ran out: AutoCAD must regenerate
  BOOL hasBackground;
  DL_LEAF* currentLeaf;
  DL_NODE* root;
  DL_LEAF* lastHitLeaf;
  WORD lastHitEntry;
  WORD fanout;
  WORD capacity;  // words per leaf
  DL_BOX box;
  DL_REPLAY_LEAF replayLeaf;
  DL_TRAVERSAL* traversal;
  DWORD bytes;  // this list's share of the system-wide byte counter
} DISPLAY_LIST;

// State packets the lists ask the hardware path to post on the current surface.
typedef enum DL_STATE_PACKET {
  DL_LINE_PATTERN,       // value: pattern number (0 solid, 1 dashed)
  DL_FILL_PATTERN,       // value: 1 on, 0 off (the surface's colour goes with it)
  DL_HIGHLIGHT_BRACKET,  // value: 1 before highlighted polygons, 0 after
  DL_SURFACE_MODE,       // value: the mode (posted only when it changed)
  DL_BUFFER_SELECT,      // value: the two buffer numbers, a in the high byte, b in the low one
  DL_CLEAR,              // value: the clear value
} DL_STATE_PACKET;

typedef struct DISPLAY_LIST_SINK {
  void* context;  // passed back to every call
  BOOL paletteMode;
  // The rendering context of the current surface: the context field of every packet built.
  DWORD (*SurfaceContext)(void* context);
  // The mapped value of a colour code: RGB (red in the low byte) or, in palette mode, the palette index.
  DWORD (*ColourValue)(void* context, SHORT colourCode);
  // Posts a colour packet on the current surface, unless `always` is clear and the surface has that colour.
  void (*PostColour)(void* context, SHORT colourCode, BOOL always);
  // Appends packets to the hardware batch.
  void (*PostBatch)(void* context, const WORD* words, DWORD count);
  // Posts one leaf buffer of `units` 32-bit units as is (words, its fill word and one more).
  void (*PostLeaf)(void* context, const WORD* words, DWORD units);
  void (*PostState)(void* context, DL_STATE_PACKET packet, WORD value);
  // Filled polygon packets for `count` points (more than 4 are cut into triangles); returns the words written
  // into `out` (room for `capacity` words), 0 when none.
  DWORD (*BuildPolygon)(void* context, const PACKET_POINT* points, DWORD count, BOOL wide, WORD* out,
                        DWORD capacity);
  // Makes a viewport current (surface, clip list, clip rectangle and window posted) and returns its list; null
  // for an unknown viewport. Viewport 0 selects the full-screen surface and returns null.
  DISPLAY_LIST* (*SelectViewport)(void* context, WORD viewport);
  // A viewport's list without making the viewport current; null for an unknown viewport.
  DISPLAY_LIST* (*ViewportList)(void* context, WORD viewport);
  WORD (*ViewportCount)(void* context);
  // Viewport numbers in creation order: the first after 0, then the one after `previous`; 0 at the end.
  WORD (*NextViewport)(void* context, WORD previous);
  // The viewport's current window in virtual coordinates.
  BOOL (*ViewportWindow)(void* context, WORD viewport, DL_BOX* window);
  // Redraws the SpyGlass frame when the SpyGlass shows this viewport (may be null).
  void (*RedrawSpyGlassFrame)(void* context, WORD viewport);
} DISPLAY_LIST_SINK;

// Leaf shapes: with hardware surfaces fanout 32 and 2000 words (32-bit lists) or 500 (16-bit); without, fanout
// 40 and 500 words.
#define DL_FANOUT_HARDWARE 32
#define DL_FANOUT_PLAIN 40
#define DL_CAPACITY_WIDE 2000
#define DL_CAPACITY_NARROW 500
// Every packet the driver builds, with the colour packet a new leaf starts with, fits in one leaf.
#define DL_CAPACITY_MIN (PACKET_MAX_WORDS + COLOUR_PACKET_WORDS + 2)

// The module-wide display-list state: the sink, the coordinate width, the leaf shape, AutoCleanUp.
void SetDisplayListSink(const DISPLAY_LIST_SINK* sink);
const DISPLAY_LIST_SINK* DisplayListSink();
void SetDisplayListWidth(BOOL wide);  // 32-bit coordinates (the default) or 16-bit
BOOL DisplayListWide();
void SetDisplayListHardware(BOOL hardwareSurfaces);  // picks the fanout and capacity of lists initialised later
// Overrides the shape (fanout at least 2; capacity between DL_CAPACITY_MIN and 2000).
void SetDisplayListShape(WORD fanout, WORD capacity);
void SetAutoCleanUp(BOOL on);
BOOL AutoCleanUpOn();
DWORD DisplayListBytes();  // system-wide byte counter (About dialog)

// Memory for nodes, leaves and buffers (tests make it fail); null restores malloc and free.
void SetDisplayListAllocator(void* (*allocate)(DWORD bytes), void (*release)(void* block));

// Initialises a list (releasing what it held first): colour -1, a level-1 root and its first leaf. Returns 0
// and sets the invalid flag when memory runs out.
BOOL InitialiseDisplayList(DISPLAY_LIST* list);
// Frees the traversal stack and every node and leaf, subtracts the list's bytes, clears the invalid flag.
void ReleaseDisplayList(DISPLAY_LIST* list);

// Appends one packet of `count` words with its box (null for a colour packet). With AutoCleanUp on and the
// list's colour 0, the packet is an erase instead. Returns 0 when it could not be stored (the list is then
// released and marked invalid if memory ran out).
BOOL StoreDisplayPacket(DISPLAY_LIST* list, const WORD* packet, DWORD count, const DL_BOX* box);
// Stores a colour packet for `colour` on the current surface and makes it the list's colour.
BOOL StoreListColour(DISPLAY_LIST* list, SHORT colour);

// The AutoCleanUp search: removes the first stored polygon with the same points, or clears the first drawn
// polyline segment from `points[0]` to `points[1]` (count 2, polygon false). Returns 1 on a hit.
BOOL RemoveMatching(DISPLAY_LIST* list, const PACKET_POINT* points, DWORD count, BOOL polygon, BOOL wide);

// Draws every leaf overlapping the window (null: all), left to right.
void DrawDisplayList(DISPLAY_LIST* list, const DL_BOX* window);
BOOL StartTraversal(DISPLAY_LIST* list, const DL_BOX* window);
BOOL StepTraversal(DISPLAY_LIST* list);  // 1 when the traversal is complete
void EndTraversal(DISPLAY_LIST* list);

// Posts the surface-mode packet 0 and the leaf's words; into a surface other than the recorded one, a copy
// with every packet's context rewritten.
void ReplayLeafToSurface(DISPLAY_LIST* list, const DL_LEAF* leaf);

BOOL BoxesOverlap(const DL_BOX* a, const DL_BOX* b);
void WidenBox(DL_BOX* box, const DL_BOX* by);
DL_BOX EmptyBox();
DL_BOX PointsBox(const PACKET_POINT* points, DWORD count);
