// Regeneration as a CAD program does it: the drawing's world coordinates go
// through the regeneration window onto the virtual screen, what lies outside is
// culled or clipped, and the rest leaves in requests: lines in vector batches
// interleaved by viewport, polylines cut to the host's request size, filled
// polygons split to the polygon point limit.
#pragma once

#include <windows.h>

#include <cad_host/primitives.h>

#include <functional>
#include <vector>

#include "requests.h"

namespace cadhost {

// World → virtual screen: virtual = (world - origin) x scale, the same for every viewport.
struct Transform {
  double originX = 0, originY = 0, scale = 1;
  LONG extentX = 1, extentY = 1;
  VirtualPoint ToVirtual(const Point& p) const;
  Point ToWorld(double vx, double vy) const;
  // The world rectangle the virtual screen holds.
  double worldX1() const { return originX + extentX / scale; }
  double worldY1() const { return originY + extentY / scale; }
};

// The transform that puts `world` (centre and size kept, widened to the screen's
// aspect) on a virtual screen of the given extents; `margin` 1.1 leaves a twentieth on each side.
Transform FitWorld(const Box& world, LONG extentX, LONG extentY, double margin = 1.1);

// A polygon as pieces of at most `limit` points that fill the same area: a fan
// for a convex polygon, triangles for any other.
std::vector<std::vector<Point>> SplitPolygon(const std::vector<Point>& points, int limit);

struct RegenerationCounts {
  unsigned batches = 0, polylines = 0, polygons = 0, culled = 0;
};

// Sends the drawing, culled to the transform's world rectangle, to every
// viewport in `viewportNumbers`, through `send`.
RegenerationCounts SendDrawing(const Drawing& drawing, const Transform& transform,
                               const std::vector<int>& viewportNumbers, bool wide,
                               const std::function<void(Record&)>& send);

}  // namespace cadhost
