/*
 * Encodes acceleration packets into word arrays and reads them back. The builders write colour,
 * polyline and polygon packets. PacketWords sizes any kept packet from its opcode, so stored
 * streams can be walked packet by packet. The offset helpers find points and masks inside
 * polylines split into 32-point groups, each group led by its own mask. Points are 16-bit pairs,
 * or 32-bit values stored low word first when wide.
 */
#include <windows.h>

#include "list_packets.h"

#include <string.h>

namespace {

// Copies the float's bytes into an integer, so the adapter receives the IEEE bit pattern
// unchanged.
DWORD FloatBits(float value) {
  DWORD bits;
  memcpy(&bits, &value, sizeof bits);
  return bits;
}

// One group holds up to 32 points, and longer counts round up to whole groups. Example: 70 points
// make 3 groups.
DWORD PolylineGroups(DWORD points) { return points <= POLYLINE_MAX_POINTS ? 1 : (points + 31) / 32; }

LONG SignExtend16(WORD value) { return static_cast<SHORT>(value); }

// The points of a polyline or polygon packet, 16- or 32-bit pairs; returns the word after the last.
WORD* WritePacketPoints(WORD* at, const PACKET_POINT* points, DWORD count, BOOL wide) {
  for (DWORD i = 0; i < count; ++i) {
    if (wide) {
      WritePacketLong(at, static_cast<DWORD>(points[i].x));
      WritePacketLong(at + 2, static_cast<DWORD>(points[i].y));
      at += 4;
    } else {
      at[0] = static_cast<WORD>(points[i].x);
      at[1] = static_cast<WORD>(points[i].y);
      at += 2;
    }
  }
  return at;
}

}  // namespace

DWORD BuildColourPacket(WORD* out, DWORD context, DWORD value, BOOL paletteMode) {
  out[0] = PACKET_COLOUR;
  out[1] = 0;
  WritePacketLong(out + 2, context);
  if (paletteMode) {
    WritePacketLong(out + 4, value);
    WritePacketLong(out + 6, 0);
    WritePacketLong(out + 8, 0);
  } else {
    // Each byte maps to 0..1. For example, red 255 becomes 1.0f and 51 becomes 0.2f.
    WritePacketLong(out + 4, FloatBits(static_cast<float>(value & 0xFF) / 255.0f));
    WritePacketLong(out + 6, FloatBits(static_cast<float>((value >> 8) & 0xFF) / 255.0f));
    WritePacketLong(out + 8, FloatBits(static_cast<float>((value >> 16) & 0xFF) / 255.0f));
  }
  return COLOUR_PACKET_WORDS;
}

DWORD BuildPolylinePacket(WORD* out, DWORD context, const PACKET_POINT* points, DWORD count, DWORD mask,
                          BOOL wide) {
  // Longer point lists are cut to one group, so the packet has a single mask.
  if (count > POLYLINE_MAX_POINTS) count = POLYLINE_MAX_POINTS;
  out[0] = wide ? PACKET_POLYLINE32 : PACKET_POLYLINE16;
  out[1] = static_cast<WORD>(count);
  WritePacketLong(out + 2, context);
  WritePacketLong(out + 4, mask & ~1u);  // bit 0 would join a previous group: never drawn here
  // Words written is the pointer difference. Example: 5 narrow points give 6 + 10 = 16.
  return static_cast<DWORD>(WritePacketPoints(out + 6, points, count, wide) - out);
}

DWORD BuildPolygonPacket(WORD* out, DWORD context, const PACKET_POINT* points, DWORD count, BOOL wide) {
  // Other counts write nothing and return 0.
  if (count != 3 && count != 4) return 0;
  out[0] = wide ? PACKET_POLYGON32 : PACKET_POLYGON16;
  out[1] = static_cast<WORD>(count);
  WritePacketLong(out + 2, context);
  return static_cast<DWORD>(WritePacketPoints(out + 4, points, count, wide) - out);
}

DWORD PacketWords(const WORD* words, DWORD available) {
  // Four words are the smallest header: opcode, count and the two-word context.
  if (available < 4) return 0;
  const DWORD count = words[1];
  DWORD size;
  switch (words[0]) {
    case PACKET_COLOUR:
      size = COLOUR_PACKET_WORDS;
      break;
    case PACKET_POLYLINE16:
      // Each group after the first adds its own 2-word mask. Example: 70 narrow points give 6 +
      // 140 + 4 = 150.
      size = 6 + 2 * count + 2 * (PolylineGroups(count) - 1);
      break;
    case PACKET_POLYLINE32:
      size = 6 + 4 * count + 2 * (PolylineGroups(count) - 1);
      break;
    case PACKET_POLYGON16:
      size = 4 + 2 * count;
      break;
    case PACKET_POLYGON32:
      size = 4 + 4 * count;
      break;
    // A removed packet is sized like a narrow polygon, so a walk skips it and keeps its place.
    case PACKET_REMOVED:
      size = 4 + 2 * count;
      break;
    default:
      return 0;
  }
  return size <= available ? size : 0;
}

// Example: segment 40 of a narrow polyline gives 4 + 1*(2+64) = 70.
DWORD PolylineMaskOffset(DWORD segment, BOOL wide) {
  // Each earlier group holds its mask (2 words) and 32 points.
  return 4 + (segment / 32) * (2 + 32 * (wide ? 4 : 2));
}

// Example: wide point 33 is in group 1, so 6 + 130 + 4 = 140.
DWORD PolylinePointOffset(DWORD point, BOOL wide) {
  const DWORD group = point / 32;
  const DWORD pairWords = wide ? 4 : 2;
  return 6 + group * (2 + 32 * pairWords) + (point % 32) * pairWords;
}

DWORD PacketContext(const WORD* packet) { return ReadPacketLong(packet + 2); }

void SetPacketContext(WORD* packet, DWORD context) { WritePacketLong(packet + 2, context); }

PACKET_POINT PolylinePoint(const WORD* packet, DWORD point, BOOL wide) {
  const WORD* at = packet + PolylinePointOffset(point, wide);
  if (wide) return {static_cast<LONG>(ReadPacketLong(at)), static_cast<LONG>(ReadPacketLong(at + 2))};
  // Narrow values are sign-extended, so 0xFFFF reads back as -1.
  return {SignExtend16(at[0]), SignExtend16(at[1])};
}

PACKET_POINT PolygonPoint(const WORD* packet, DWORD point, BOOL wide) {
  // Polygon points start right after the 4-word header, with no mask.
  const WORD* at = packet + 4 + point * (wide ? 4 : 2);
  if (wide) return {static_cast<LONG>(ReadPacketLong(at)), static_cast<LONG>(ReadPacketLong(at + 2))};
  return {SignExtend16(at[0]), SignExtend16(at[1])};
}
