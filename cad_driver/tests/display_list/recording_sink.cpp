/*
 * Implements the recording sink used by the display-list tests. Each callback casts the opaque
 * context back to its Recorder and appends one Posted entry per call, while the viewport queries
 * answer from the Recorder's own maps. The Recorder constructor wires these callbacks into sink
 * with itself as context, so a Recorder must stay at one address while its sink is installed. The
 * file also builds little-endian request records and walks word buffers and leaf chains for the
 * tests. DisplayListTest resets the global display-list state around every test.
 */
#include "recording_sink.h"

namespace display_list_test {
namespace {

Recorder* Of(void* context) { return static_cast<Recorder*>(context); }

DWORD SurfaceContext(void* context) { return Of(context)->surfaceContext; }
// Keeps only the code's low 16 bits, so -5 becomes 0xFFFB.
DWORD ColourValue(void*, SHORT code) { return static_cast<DWORD>(code) & 0xFFFF; }

void PostColour(void* context, SHORT code, BOOL always) {
  Posted posted;
  posted.kind = Posted::kColour;
  posted.value = code;
  posted.always = always;
  Of(context)->posts.push_back(posted);
}

void PostBatch(void* context, const WORD* words, DWORD count) {
  Posted posted;
  posted.kind = Posted::kBatch;
  posted.words.assign(words, words + count);
  Of(context)->posts.push_back(posted);
}

void PostLeaf(void* context, const WORD* words, DWORD units) {
  Posted posted;
  posted.kind = Posted::kLeaf;
  // A leaf is posted in units of two words each.
  posted.words.assign(words, words + 2 * units);
  Of(context)->posts.push_back(posted);
}

void PostState(void* context, DL_STATE_PACKET state, WORD value) {
  Posted posted;
  posted.kind = Posted::kState;
  posted.state = state;
  posted.value = value;
  Of(context)->posts.push_back(posted);
}

// Stands in for the hardware path's triangulation: a fan from point 0.
DWORD BuildPolygon(void* context, const PACKET_POINT* points, DWORD count, BOOL wide, WORD* out, DWORD capacity) {
  const DWORD surface = Of(context)->surfaceContext;
  // Up to four points go into one packet. Larger polygons become a fan of count - 2 triangles from
  // point 0, so a pentagon gives three triangles.
  if (count <= 4) return BuildPolygonPacket(out, surface, points, count, wide);
  DWORD words = 0;
  for (DWORD i = 1; i + 1 < count; ++i) {
    const PACKET_POINT triangle[3] = {points[0], points[i], points[i + 1]};
    // 16 words is the size of a wide triangle packet: four header words and three 4-word points.
    // When the next triangle would not fit, only the triangles already built are returned.
    if (words + 16 > capacity) break;
    words += BuildPolygonPacket(out + words, surface, triangle, 3, wide);
  }
  return words;
}

DISPLAY_LIST* SelectViewport(void* context, WORD viewport) {
  Recorder* recorder = Of(context);
  Posted posted;
  // A select is recorded even for an undefined viewport, which then yields null.
  posted.kind = Posted::kSelect;
  posted.value = viewport;
  recorder->posts.push_back(posted);
  auto found = recorder->lists.find(viewport);
  return found == recorder->lists.end() ? nullptr : &found->second;
}

DISPLAY_LIST* ViewportList(void* context, WORD viewport) {
  auto& lists = Of(context)->lists;
  auto found = lists.find(viewport);
  return found == lists.end() ? nullptr : &found->second;
}

WORD ViewportCount(void* context) { return static_cast<WORD>(Of(context)->lists.size()); }

WORD NextViewport(void* context, WORD previous) {
  auto& lists = Of(context)->lists;
  // Gives the next key above previous in ascending order, or 0 when there is none. Passing 0 as
  // previous starts the walk at the lowest viewport above 0.
  auto next = lists.upper_bound(previous);
  return next == lists.end() ? 0 : next->first;
}

BOOL ViewportWindow(void* context, WORD viewport, DL_BOX* window) {
  auto& windows = Of(context)->windows;
  auto found = windows.find(viewport);
  // On FALSE, *window is left untouched.
  if (found == windows.end()) return FALSE;
  *window = found->second;
  return TRUE;
}

void RedrawSpyGlassFrame(void* context, WORD viewport) {
  // Frames are kept as decimal strings, so tests can compare them against literal vectors.
  Of(context)->spyGlassFrames.push_back(std::to_string(viewport));
}

}  // namespace

Recorder::Recorder() {
  // The sink points back at this Recorder, so every callback above reaches its own posts and maps.
  sink.context = this;
  sink.paletteMode = TRUE;
  sink.SurfaceContext = SurfaceContext;
  sink.ColourValue = ColourValue;
  sink.PostColour = PostColour;
  sink.PostBatch = PostBatch;
  sink.PostLeaf = PostLeaf;
  sink.PostState = PostState;
  sink.BuildPolygon = BuildPolygon;
  sink.SelectViewport = display_list_test::SelectViewport;
  sink.ViewportList = display_list_test::ViewportList;
  sink.ViewportCount = display_list_test::ViewportCount;
  sink.NextViewport = display_list_test::NextViewport;
  sink.ViewportWindow = display_list_test::ViewportWindow;
  sink.RedrawSpyGlassFrame = display_list_test::RedrawSpyGlassFrame;
}

DISPLAY_LIST* Recorder::Define(WORD viewport, DL_BOX window) {
  // std::map keeps node addresses stable, so the returned pointer survives later Defines.
  // Redefining an existing viewport reinitialises its list in place without releasing it, which is
  // why the tests release and clear all lists first.
  DISPLAY_LIST& list = lists[viewport];
  list = DISPLAY_LIST{};
  EXPECT_TRUE(InitialiseDisplayList(&list));
  windows[viewport] = window;
  return &list;
}

void Recorder::ReleaseAll() {
  // The lists stay in the map after release. TearDown relies on this release for its byte count
  // reaching zero.
  for (auto& [number, list] : lists) ReleaseDisplayList(&list);
}

std::vector<Posted> Recorder::Of(Posted::Kind kind) const {
  std::vector<Posted> out;
  for (const Posted& posted : posts)
    if (posted.kind == kind) out.push_back(posted);
  return out;
}

Record& Record::Word(size_t offset, DWORD value) {
  // Writes only the low 16 bits of value, low byte first.
  bytes[offset] = static_cast<BYTE>(value);
  bytes[offset + 1] = static_cast<BYTE>(value >> 8);
  return *this;
}

Record& Record::Long(size_t offset, LONG value) {
  // A 32-bit field is written as its low word followed by its high word.
  Word(offset, static_cast<DWORD>(value) & 0xFFFF);
  return Word(offset + 2, static_cast<DWORD>(value) >> 16);
}

Record VectorBatch(const std::vector<Vector>& vectors) {
  // Opcode 97 at byte 0, the entry count at byte 4, and entries from byte 6. Each entry holds its
  // colour at +0, a fixed word at +2, the endpoints at +4 to +19 and the viewport at +20. Bytes 2
  // and 3 stay zero for status() to read.
  Record record(6 + VECTOR_ENTRY_BYTES * vectors.size());
  record.Word(0, 97).Word(4, static_cast<DWORD>(vectors.size()));
  for (size_t i = 0; i < vectors.size(); ++i) {
    const size_t at = 6 + VECTOR_ENTRY_BYTES * i;
    const Vector& v = vectors[i];
    record.Word(at, static_cast<WORD>(v.colour)).Word(at + 2, 0xBEEF);
    record.Long(at + 4, v.x1).Long(at + 8, v.y1).Long(at + 12, v.x2).Long(at + 16, v.y2);
    record.Word(at + 20, v.viewport);
  }
  return record;
}

Record Polyline(WORD viewport, SHORT colour, WORD style, const std::vector<PACKET_POINT>& points) {
  // Opcode 133, then viewport, colour, style and point count at bytes 2 to 8, followed by 32-bit
  // point pairs from byte 10: four points take 10 + 32 = 42 bytes.
  Record record(10 + 8 * points.size());
  record.Word(0, 133).Word(2, viewport).Word(4, static_cast<WORD>(colour)).Word(6, style);
  record.Word(8, static_cast<DWORD>(points.size()));
  for (size_t i = 0; i < points.size(); ++i) record.Long(10 + 8 * i, points[i].x).Long(14 + 8 * i, points[i].y);
  return record;
}

Record Polygon(WORD viewport, SHORT colour, WORD style, const std::vector<PACKET_POINT>& points, BOOL wide) {
  // Both layouts are fixed at room for 12 points plus a trailing viewport word: 8 + 12 * 8 + 2 =
  // 106 bytes wide, 8 + 12 * 4 + 2 = 58 narrow. Points past 12 are dropped while the count word
  // keeps the full number, and the colour sits at byte 2.
  Record record(wide ? 106 : 58);
  record.Word(0, wide ? 101 : 6).Word(2, static_cast<WORD>(colour)).Word(4, style);
  record.Word(6, static_cast<DWORD>(points.size()));
  for (size_t i = 0; i < points.size() && i < 12; ++i) {
    if (wide) {
      record.Long(8 + 8 * i, points[i].x).Long(12 + 8 * i, points[i].y);
    } else {
      record.Word(8 + 4 * i, static_cast<WORD>(points[i].x)).Word(10 + 4 * i, static_cast<WORD>(points[i].y));
    }
  }
  record.Word(wide ? 104 : 56, viewport);
  return record;
}

std::vector<WORD> Opcodes(const WORD* words, DWORD count) {
  std::vector<WORD> out;
  for (DWORD at = 0; at < count;) {
    // The walk stops at the first packet the size rule rejects, so any trailing unknown or
    // truncated words are skipped.
    const DWORD size = PacketWords(words + at, count - at);
    if (size == 0) break;
    out.push_back(words[at]);
    at += size;
  }
  return out;
}

// Walks back from currentLeaf through previous to the first leaf, then forward through next.
std::vector<const DL_LEAF*> Leaves(const DISPLAY_LIST& list) {
  std::vector<const DL_LEAF*> out;
  const DL_LEAF* leaf = list.currentLeaf;
  while (leaf && leaf->previous) leaf = leaf->previous;
  for (; leaf; leaf = leaf->next) out.push_back(leaf);
  return out;
}

void DisplayListTest::SetUp() {
  // The display-list state is global, so every test starts from the same sink, width, hardware
  // flag, shape and cleanup setting.
  ResetDisplayListRequests();
  SetDisplayListSink(&recorder.sink);
  SetDisplayListWidth(TRUE);
  SetDisplayListHardware(TRUE);
  SetDisplayListShape(0, 0);
  SetAutoCleanUp(FALSE);
  SetDisplayListAllocator(nullptr, nullptr);
}

void DisplayListTest::TearDown() {
  // Lists must be released before the byte count is checked; the sink is uninstalled only
  // afterwards.
  recorder.ReleaseAll();
  // Every byte counted in was counted out again.
  EXPECT_EQ(DisplayListBytes(), 0u);
  ResetDisplayListRequests();
  SetDisplayListSink(nullptr);
}

}  // namespace display_list_test
