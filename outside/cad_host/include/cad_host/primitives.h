// The CAD host's drawing database: world-coordinate lines, polylines and
// filled polygons with colour numbers, read from a primitive file
// (tools/dxf_to_primitives.py writes them; layout in outside/cad_host/README.md).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace cadhost {

enum class PrimitiveKind : BYTE { Line = 1, Polyline = 2, Polygon = 3 };

struct Point {
  double x = 0, y = 0;
};

struct Primitive {
  PrimitiveKind kind = PrimitiveKind::Line;
  WORD colour = 7;
  std::vector<Point> points;
};

struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty = true;
  void Add(const Point& p);
};

struct Drawing {
  std::vector<Primitive> primitives;
  Box extents;
};

// The most points a file may hold in all; a larger file is refused, not read in part.
inline constexpr DWORD kMaxFilePoints = 4u * 1024 * 1024;

// Reads a primitive file's bytes field by field. False with a message naming
// the record and field at fault; `drawing` is left empty then.
bool ReadPrimitives(const BYTE* data, DWORD size, Drawing* drawing, std::string* error);
// Reads a file by its Windows path through CreateFileA.
bool LoadPrimitiveFile(const std::string& windowsPath, Drawing* drawing, std::string* error);
// The file form of a drawing (for tests and tools).
std::vector<BYTE> WritePrimitives(const Drawing& drawing);

}  // namespace cadhost
