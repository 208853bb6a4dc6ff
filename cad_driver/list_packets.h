// The acceleration packets kept in display lists: 16-bit little-endian words, each packet an opcode word, a
// count word and the 32-bit rendering context it is drawn into, then its body. Builders write the exact words
// the adapter receives, so a redraw copies leaf buffers without re-encoding.
#pragma once

#include <windows.h>

#define PACKET_COLOUR 0x0402
#define PACKET_POLYLINE16 0x0602
#define PACKET_POLYLINE32 0x0A02
#define PACKET_POLYGON16 0x0302
#define PACKET_POLYGON32 0x0902
#define PACKET_REMOVED 0x0501

#define COLOUR_PACKET_WORDS 10
// Points of one polyline packet built here (a reader still skips longer ones by their size).
#define POLYLINE_MAX_POINTS 32
// The largest packet the driver builds: a 32-bit polyline of 32 points.
#define PACKET_MAX_WORDS (6 + 4 * POLYLINE_MAX_POINTS)

// A point list: x, y pairs as 32-bit values (16-bit packets keep the low halves).
typedef struct PACKET_POINT {
  LONG x;
  LONG y;
} PACKET_POINT;

// Colour packet. `value` is the mapped colour: an RGB value (red in the low byte) in true-colour mode, written
// as three floats component / 255; the palette index in palette mode, written as an integer and two zeros.
DWORD BuildColourPacket(WORD* out, DWORD context, DWORD value, BOOL paletteMode);

// Polyline packet of `count` points (at most POLYLINE_MAX_POINTS) with one segment mask; bit i set draws the
// segment from point i-1 to point i. Returns the words written.
DWORD BuildPolylinePacket(WORD* out, DWORD context, const PACKET_POINT* points, DWORD count, DWORD mask,
                          BOOL wide);

// Filled polygon of 3 or 4 points (0 words for any other count).
DWORD BuildPolygonPacket(WORD* out, DWORD context, const PACKET_POINT* points, DWORD count, BOOL wide);

// The size in words of the packet at `words`, by the size rule of its opcode; 0 when the word there starts no
// packet kept in lists (the 0x0101 fill after a leaf's last packet, or anything else) or the packet would run
// past `available` words.
DWORD PacketWords(const WORD* words, DWORD available);

// The mask of segment `segment` (1 .. n-1) of a polyline packet and the position of its word pair: each group
// of 32 points is preceded by its own 32-bit mask.
DWORD PolylineMaskOffset(DWORD segment, BOOL wide);  // word offset of the mask covering the segment
DWORD PolylinePointOffset(DWORD point, BOOL wide);  // word offset of a point's x

DWORD PacketContext(const WORD* packet);
void SetPacketContext(WORD* packet, DWORD context);

// Reads a point of a polyline or polygon packet (16-bit values sign-extended).
PACKET_POINT PolylinePoint(const WORD* packet, DWORD point, BOOL wide);
PACKET_POINT PolygonPoint(const WORD* packet, DWORD point, BOOL wide);

// 32-bit values as word pairs, low word first.
inline DWORD ReadPacketLong(const WORD* words) { return words[0] | static_cast<DWORD>(words[1]) << 16; }
inline void WritePacketLong(WORD* words, DWORD value) {
  words[0] = static_cast<WORD>(value);
  words[1] = static_cast<WORD>(value >> 16);
}
