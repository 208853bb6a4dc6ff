// The request records, field by field at the offsets of the display-driver
// interface. Sizes end at each record's last field (replies included).
#include "requests.h"

#include <windows.h>

namespace cadhost {

// Writes the value low byte first, keeping only its low 16 bits, so -1 becomes FF FF. A field that
// would run past the record's end is dropped without a word, so a record sized too small loses
// that field instead of growing.
void Put16(Record& record, DWORD offset, int value) {
  if (offset + 2 > record.size()) return;
  record[offset] = static_cast<BYTE>(value);
  record[offset + 1] = static_cast<BYTE>(static_cast<unsigned>(value) >> 8);
}

// Writes four bytes, lowest first. As with Put16, a field that does not fit inside the record is
// skipped, never appended.
void Put32(Record& record, DWORD offset, LONG value) {
  if (offset + 4 > record.size()) return;
  DWORD bits = static_cast<DWORD>(value);
  for (DWORD i = 0; i < 4; ++i) record[offset + i] = static_cast<BYTE>(bits >> (8 * i));
}

// Reads low byte then high byte and sign-extends through short, so FF FF reads as -1. A field
// beyond the end reads as 0, which a caller cannot tell apart from a stored zero.
int Get16(const Record& record, DWORD offset) {
  if (offset + 2 > record.size()) return 0;
  return static_cast<short>(record[offset] | (record[offset + 1] << 8));
}

// Assembles the four bytes lowest first and reinterprets them as signed. Any field not wholly
// inside the record gives 0.
LONG Get32(const Record& record, DWORD offset) {
  if (offset + 4 > record.size()) return 0;
  DWORD bits = 0;
  for (DWORD i = 0; i < 4; ++i) bits |= static_cast<DWORD>(record[offset + i]) << (8 * i);
  return static_cast<LONG>(bits);
}

// Collects bytes from `offset` up to the first zero byte or the record's end, whichever comes
// first. An offset at or past the end gives an empty string.
std::string GetText(const Record& record, DWORD offset) {
  std::string text;
  for (DWORD i = offset; i < record.size() && record[i]; ++i) text += static_cast<char>(record[i]);
  return text;
}

// Sizes under 4 are raised to 4 so the code at 0 and the status at 2 always fit. The zero fill is
// what makes the status 0 and every field a builder leaves unwritten 0.
Record MakeRequest(WORD code, DWORD size) {
  Record record(size < 4 ? 4 : size, 0);
  Put16(record, 0, code);
  return record;
}

// The code alone at 0; the 34 bytes after the 4-byte header stay zero.
Record ConfigRequest() { return MakeRequest(60, 4 + 34); }
// Open and initialise share the initialise reply, whose last field is the 32-bit value at 50.
Record OpenRequest() { return MakeRequest(1, 54); }
Record InitialiseRequest() { return MakeRequest(57, 54); }
Record CloseRequest() { return MakeRequest(2, 4); }
// Both rendering records carry only their code; their bodies stay zero at the sizes given.
Record RenderIdentificationRequest() { return MakeRequest(2001, 86); }
Record RenderInitialisationRequest() { return MakeRequest(75, 82); }

// Index at 2, then red, green and blue as 16-bit values at 4, 6 and 8; 10 bytes end exactly at the
// blue field.
Record PaletteEntryRequest(int index, int red, int green, int blue) {
  Record record = MakeRequest(2008, 10);
  Put16(record, 2, index);
  Put16(record, 4, red);
  Put16(record, 6, green);
  Put16(record, 8, blue);
  return record;
}

Record RealisePaletteRequest() { return MakeRequest(2009, 4); }

// Four bytes leave room for the line number only in the status slot at 2.
Record MenuLineRequest(int line) {
  Record record = MakeRequest(13, 4);
  Put16(record, 2, line);
  return record;
}

// Length at 4 and the characters from 6 with no terminator, so the record ends right after the
// text: "BLOCKS" makes a 12-byte record.
Record MenuTextRequest(const std::string& text) {
  Record record = MakeRequest(12, 6 + static_cast<DWORD>(text.size()));
  Put16(record, 4, static_cast<int>(text.size()));
  for (size_t i = 0; i < text.size(); ++i) record[6 + i] = static_cast<BYTE>(text[i]);
  return record;
}

// Column, row, mode, length and the two colours sit in 16-bit fields at 2 to 12, and the
// characters follow from 14. The record ends with the last character.
Record TextRequest(int column, int row, const std::string& text, int background, int foreground) {
  Record record = MakeRequest(31, 14 + static_cast<DWORD>(text.size()));
  Put16(record, 2, column);
  Put16(record, 4, row);
  Put16(record, 6, 0);  // character cells, opaque
  Put16(record, 8, static_cast<int>(text.size()));
  Put16(record, 10, background);
  Put16(record, 12, foreground);
  for (size_t i = 0; i < text.size(); ++i) record[14 + i] = static_cast<BYTE>(text[i]);
  return record;
}

// The wide form (code 102, 20 bytes) carries the extents as 32-bit values at 12 and 16. The narrow
// form (code 38, 16 bytes) has 16-bit slots at 12 and 14, so only the extents' low 16 bits reach a
// narrow driver.
Record DefineViewportRequest(bool wide, int number, int x0, int y0, int x1, int y1, LONG extentX, LONG extentY) {
  Record record = MakeRequest(wide ? 102 : 38, wide ? 20 : 16);
  Put16(record, 2, number);
  Put16(record, 4, x0);
  Put16(record, 6, y0);
  Put16(record, 8, x1);
  Put16(record, 10, y1);
  if (wide) {
    Put32(record, 12, extentX);
    Put32(record, 16, extentY);
  } else {
    Put16(record, 12, extentX);
    Put16(record, 14, extentY);
  }
  return record;
}

// Viewport number at 2, view flag at 6, the 16-bit field at 4 left zero. Eight 32-bit parameters
// fill 8 to 39, which is where the 40-byte size ends.
Record ViewParametersRequest(int number, int viewFlag) {
  Record record = MakeRequest(44, 8 + 8 * 4);
  Put16(record, 2, number);
  Put16(record, 6, viewFlag);
  // A plan view: view direction (0, 0, 1), target at the origin, no twist, lens 50, no clipping.
  const LONG parameters[8] = {0, 0, 1, 0, 0, 0, 0, 50};
  for (int i = 0; i < 8; ++i) Put32(record, 8 + 4 * i, parameters[i]);
  return record;
}

// The narrow form (code 40) puts the corners in 16-bit fields at 4 to 10, leaving 12 to 15 zero.
// The wide form (code 103) puts them in 32-bit fields at 4 to 16, leaving 20 to 23 zero.
Record SetWindowRequest(bool wide, int number, LONG x0, LONG y0, LONG x1, LONG y1) {
  if (!wide) {
    Record record = MakeRequest(40, 16);
    Put16(record, 2, number);
    Put16(record, 4, x0);
    Put16(record, 6, y0);
    Put16(record, 8, x1);
    Put16(record, 10, y1);
    return record;
  }
  Record record = MakeRequest(103, 24);
  Put16(record, 2, number);
  Put32(record, 4, x0);
  Put32(record, 8, y0);
  Put32(record, 12, x1);
  Put32(record, 16, y1);
  return record;
}

// Each entry is 22 bytes: colour at 0, the pad at 2, from x and y at 4 and 8, to x and y at 12 and
// 16, viewport at 20. The count sits at 4 and entries start at 6. No cap applies here: 120 entries
// make 6 + 2640 = 2646 bytes, and limiting a batch to kBatchEntries is the caller's job.
Record VectorBatchRequest(const std::vector<VectorEntry>& entries) {
  constexpr DWORD kEntry = 22;
  Record record = MakeRequest(97, 6 + kEntry * static_cast<DWORD>(entries.size()));
  Put16(record, 4, static_cast<int>(entries.size()));
  DWORD at = 6;
  for (const VectorEntry& entry : entries) {
    Put16(record, at, entry.colour);
    Put16(record, at + 2, 0);  // not read by the driver
    Put32(record, at + 4, entry.from.x);
    Put32(record, at + 8, entry.from.y);
    Put32(record, at + 12, entry.to.x);
    Put32(record, at + 16, entry.to.y);
    Put16(record, at + 20, entry.viewport);
    at += kEntry;
  }
  return record;
}

Record PolygonRequest(bool wide, int colour, int style, const std::vector<VirtualPoint>& points, int viewport) {
  // Points past kPolygonPointLimit are dropped, not split, so callers pass pieces from
  // SplitPolygon. The size is fixed at room for 12 points plus the viewport: wide 8 + 12×8 = 104
  // plus 2 gives 106, narrow 8 + 12×4 = 56 plus 2 gives 58. Unused point slots stay zero.
  int count = static_cast<int>(points.size() > kPolygonPointLimit ? kPolygonPointLimit : points.size());
  Record record = MakeRequest(wide ? 101 : 6, wide ? 106 : 58);
  Put16(record, 2, colour);
  Put16(record, 4, style);
  Put16(record, 6, count);
  for (int i = 0; i < count; ++i) {
    if (wide) {
      Put32(record, 8 + 8 * i, points[i].x);
      Put32(record, 12 + 8 * i, points[i].y);
    } else {
      Put16(record, 8 + 4 * i, points[i].x);
      Put16(record, 10 + 4 * i, points[i].y);
    }
  }
  // The viewport sits after the full 12-point area whatever the count, at 104 wide or 56 narrow.
  Put16(record, wide ? 104 : 56, viewport);
  return record;
}

// One form only, with 32-bit coordinates in 8 bytes per point after a 10-byte header. The size
// grows with the points, so cutting at kPolylineRequestPoints falls to the caller.
Record PolylineRequest(int viewport, int colour, int style, const std::vector<VirtualPoint>& points) {
  Record record = MakeRequest(133, 10 + 8 * static_cast<DWORD>(points.size()));
  Put16(record, 2, viewport);
  Put16(record, 4, colour);
  Put16(record, 6, style);
  Put16(record, 8, static_cast<int>(points.size()));
  for (size_t i = 0; i < points.size(); ++i) {
    Put32(record, 10 + 8 * static_cast<DWORD>(i), points[i].x);
    Put32(record, 14 + 8 * static_cast<DWORD>(i), points[i].y);
  }
  return record;
}

// Viewport at 4; the 16-bit field at 2 stays at the zero status.
Record ClearRequest(int viewport) {
  Record record = MakeRequest(3, 6);
  Put16(record, 4, viewport);
  return record;
}

// Flags at 4, viewport at 6; the tests send 0 for a redraw from the driver's list and 1 to empty
// the lists first.
Record RedrawControlRequest(int flags, int viewport) {
  Record record = MakeRequest(24, 8);
  Put16(record, 4, flags);
  Put16(record, 6, viewport);
  return record;
}

// Only the field at 10 is written. The WORD cast turns -1 into FFFF, which Get16 reads back as -1.
Record ModeChangeRequest(int mode) {
  Record record = MakeRequest(23, 12);
  Put16(record, 10, static_cast<WORD>(mode));
  return record;
}

// Length at 4, the name from 6; the record is at least as long as the driver reads.
Record NamedCommandRequest(const std::string& name) {
  // Length at 4 and the characters from 6, with the name area padded to at least 8 bytes: a
  // 3-character name still gets a 14-byte record with zeros after it.
  Record record = MakeRequest(25, static_cast<DWORD>(6 + (name.size() < 8 ? 8 : name.size())));
  Put16(record, 4, static_cast<WORD>(name.size()));
  for (size_t i = 0; i < name.size(); ++i) record[6 + i] = static_cast<BYTE>(name[i]);
  return record;
}

// An 8-byte header plus kPollTextSize bytes of text space, 88 bytes in all.
Record PollRequest() { return MakeRequest(47, 8 + kPollTextSize); }

// The wide fetch is 24 bytes with code 104, the narrow one 16 bytes with code 65.
Record FetchEventRequest(bool wide) { return wide ? MakeRequest(104, 24) : MakeRequest(65, 16); }

// The DC handle goes in as 32 bits at 2, so only its low 32 bits travel; the 6 bytes end at that
// field.
Record RepaintRequest(HDC dc) {
  Record record = MakeRequest(136, 6);
  Put32(record, 2, static_cast<LONG>(reinterpret_cast<DWORD_PTR>(dc)));
  return record;
}

}  // namespace cadhost
