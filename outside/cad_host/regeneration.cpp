/*
 * Turns the drawing's world primitives into display-list requests for the driver. SendDrawing
 * clips each primitive to the world window the transform shows, maps what survives to integer
 * virtual-screen points, and hands it to Sender. Sender batches single lines into vector requests
 * and cuts polylines into requests of bounded length. It repeats every request or batch entry once
 * per target viewport. Polygons longer than the point limit are first fanned or ear-clipped into
 * smaller pieces. The last partial vector batch goes out only on the final FlushVectors, and the
 * counts Sender keeps are returned.
 */
#include "regeneration.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

namespace cadhost {

namespace {

struct WorldRect {
  double x0, y0, x1, y1;
};

// Liang-Barsky: false when the segment lies wholly outside.
bool ClipSegment(Point& a, Point& b, const WorldRect& r) {
  // t0..t1 is the parameter range of a to b still inside; each edge (left, right, bottom, top)
  // narrows it. Example: a=(-5,5), b=(5,5) against 0..10: the left edge gives t=0.5, so a becomes
  // (0,5).
  double t0 = 0, t1 = 1, dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - r.x0, r.x1 - a.x, a.y - r.y0, r.y1 - a.y};
  for (int i = 0; i < 4; ++i) {
    // A segment parallel to this edge is either wholly outside it (q < 0) or unlimited by it.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    double t = q[i] / p[i];
    if (p[i] < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  // Both ends are computed from the unmoved a, so callers can compare them with the original
  // vertices to see whether clipping moved an end.
  Point start{a.x + t0 * dx, a.y + t0 * dy}, end{a.x + t1 * dx, a.y + t1 * dy};
  a = start;
  b = end;
  return true;
}

// The pieces of a polyline that lie inside the rectangle.
std::vector<std::vector<Point>> ClipPolyline(const std::vector<Point>& points, const WorldRect& r) {
  std::vector<std::vector<Point>> pieces;
  bool open = false;
  for (size_t i = 1; i < points.size(); ++i) {
    Point a = points[i - 1], b = points[i];
    if (!ClipSegment(a, b, r)) {
      open = false;
      continue;
    }
    // A new piece starts when the previous segment was cut short or this one's start was moved.
    // Example: a path that leaves and re-enters the rectangle yields two pieces.
    bool continues = open && a.x == points[i - 1].x && a.y == points[i - 1].y;
    if (!continues) pieces.push_back({a});
    pieces.back().push_back(b);
    // The piece goes on only while the segment ended at its own end point.
    open = b.x == points[i].x && b.y == points[i].y;
  }
  return pieces;
}

// Sutherland-Hodgman against one edge at a time.
std::vector<Point> ClipPolygon(std::vector<Point> points, const WorldRect& r) {
  // Each pass keeps the points inside one edge and inserts a crossing point wherever the outline
  // crosses that edge; each pass feeds the next, so after four passes only the part inside the
  // rectangle remains.
  auto clipEdge = [&points](auto inside, auto intersect) {
    std::vector<Point> out;
    for (size_t i = 0; i < points.size(); ++i) {
      const Point& current = points[i];
      const Point& previous = points[(i + points.size() - 1) % points.size()];
      bool in = inside(current), wasIn = inside(previous);
      if (in != wasIn) out.push_back(intersect(previous, current));
      if (in) out.push_back(current);
    }
    points = std::move(out);
  };
  // Called only when the two points lie on opposite sides of the line x, so b.x - a.x is never
  // zero here; atY likewise.
  auto atX = [](const Point& a, const Point& b, double x) {
    return Point{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)};
  };
  auto atY = [](const Point& a, const Point& b, double y) {
    return Point{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y};
  };
  clipEdge([&](const Point& p) { return p.x >= r.x0; },
           [&](const Point& a, const Point& b) { return atX(a, b, r.x0); });
  clipEdge([&](const Point& p) { return p.x <= r.x1; },
           [&](const Point& a, const Point& b) { return atX(a, b, r.x1); });
  clipEdge([&](const Point& p) { return p.y >= r.y0; },
           [&](const Point& a, const Point& b) { return atY(a, b, r.y0); });
  clipEdge([&](const Point& p) { return p.y <= r.y1; },
           [&](const Point& a, const Point& b) { return atY(a, b, r.y1); });
  return points;
}

double Cross(const Point& o, const Point& a, const Point& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Collinear triples (cross 0) are skipped; the outline is convex when every nonzero turn has the
// same sign.
bool IsConvex(const std::vector<Point>& points) {
  int sign = 0;
  size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    double c = Cross(points[i], points[(i + 1) % n], points[(i + 2) % n]);
    int s = c > 0 ? 1 : c < 0 ? -1 : 0;
    if (s == 0) continue;
    if (sign == 0) sign = s;
    if (s != sign) return false;
  }
  return true;
}

bool InTriangle(const Point& p, const Point& a, const Point& b, const Point& c) {
  double d1 = Cross(a, b, p), d2 = Cross(b, c, p), d3 = Cross(c, a, p);
  // A point on an edge gives a zero and counts as inside, so a vertex touching a candidate ear
  // blocks it.
  bool negative = d1 < 0 || d2 < 0 || d3<0, positive = d1> 0 || d2 > 0 || d3 > 0;
  return !(negative && positive);
}

// Fans from point 0 into pieces of at most `limit` points; neighbouring pieces share a diagonal.
// Example: 10 points, limit 4: 0,1,2,3 then 0,3,4,5 then 0,5,6,7 then 0,7,8,9. The limit must be
// at least 3 for i to advance.
std::vector<std::vector<Point>> Fan(const std::vector<Point>& points, int limit) {
  std::vector<std::vector<Point>> pieces;
  size_t n = points.size();
  for (size_t i = 1; i + 1 < n;) {
    size_t last = std::min(i + static_cast<size_t>(limit) - 2, n - 1);
    std::vector<Point> piece{points[0]};
    piece.insert(piece.end(), points.begin() + static_cast<long>(i), points.begin() + static_cast<long>(last) + 1);
    pieces.push_back(std::move(piece));
    i = last;
  }
  return pieces;
}

// Ear clipping; what is left when no ear is found (a self-crossing outline) goes as a fan.
std::vector<std::vector<Point>> Triangulate(std::vector<Point> points, int limit) {
  // Shoelace sum of twice the signed area; a clockwise outline is reversed so every ear below is a
  // left turn (positive cross).
  double area = 0;
  for (size_t i = 0; i < points.size(); ++i) area += Cross(Point{}, points[i], points[(i + 1) % points.size()]);
  if (area < 0) std::reverse(points.begin(), points.end());
  std::vector<std::vector<Point>> pieces;
  while (points.size() > 3) {
    size_t n = points.size();
    bool clipped = false;
    for (size_t i = 0; i < n && !clipped; ++i) {
      const Point &a = points[(i + n - 1) % n], &b = points[i], &c = points[(i + 1) % n];
      // A reflex or straight corner cannot be an ear.
      if (Cross(a, b, c) <= 0) continue;
      bool empty = true;
      for (size_t j = 0; j < n && empty; ++j) {
        // The ear's own three corners are skipped; any other vertex inside or on it would make the
        // cut cross the outline.
        if (j == i || j == (i + n - 1) % n || j == (i + 1) % n) continue;
        if (InTriangle(points[j], a, b, c)) empty = false;
      }
      if (!empty) continue;
      pieces.push_back({a, b, c});
      // Removing b shortens the outline by one and the scan restarts, so the cost grows at least
      // quadratically; SplitPolygon therefore fans outlines over 1000 points.
      points.erase(points.begin() + static_cast<long>(i));
      clipped = true;
    }
    // No ear means the remainder crosses itself or is degenerate; it goes as a fan so nothing is
    // dropped.
    if (!clipped) {
      auto rest = Fan(points, limit);
      pieces.insert(pieces.end(), rest.begin(), rest.end());
      return pieces;
    }
  }
  // The last three points form the final triangle.
  pieces.push_back(points);
  return pieces;
}

template <typename T>
void DropRepeats(std::vector<T>& points, bool closed) {
  points.erase(
      std::unique(points.begin(), points.end(), [](const T& a, const T& b) { return a.x == b.x && a.y == b.y; }),
      points.end());
  if (closed && points.size() > 1 && points.front().x == points.back().x && points.front().y == points.back().y)
    points.pop_back();
}

class Sender {
 public:
  Sender(const Transform& transform, const std::vector<int>& viewports, bool wide,
         const std::function<void(Record&)>& send)
      : transform_(transform), viewports_(viewports), wide_(wide), send_(send) {
    // Each vector takes one entry per viewport. Example: were kBatchEntries 64, four viewports
    // would allow 16 vectors per batch; the floor of 1 keeps batching going when viewports
    // outnumber entries.
    vectorsPerBatch_ = std::max<size_t>(1, kBatchEntries / std::max<size_t>(1, viewports.size()));
  }

  void Line(WORD colour, const VirtualPoint& from, const VirtualPoint& to) {
    pending_.push_back({colour, from, to, 0});
    if (pending_.size() == vectorsPerBatch_) FlushVectors();
  }

  // Entries i, i + V, i + 2V ... belong to one viewport: each vector is repeated once per viewport.
  void FlushVectors() {
    if (pending_.empty()) return;
    std::vector<VectorEntry> entries;
    for (const VectorEntry& vector : pending_) {
      for (int number : viewports_) {
        VectorEntry entry = vector;
        entry.viewport = static_cast<WORD>(number);
        entries.push_back(entry);
      }
    }
    pending_.clear();
    Record record = VectorBatchRequest(entries);
    send_(record);
    ++counts.batches;
  }

  void Polyline(WORD colour, const std::vector<VirtualPoint>& points) {
    // Pending vectors go first, so requests reach the driver in drawing order.
    FlushVectors();
    // Each request after the first starts at the previous one's last point.
    for (size_t start = 0; start + 1 < points.size(); start += kPolylineRequestPoints - 1) {
      // Example: were kPolylineRequestPoints 100, a 250-point polyline would go as points 0..99,
      // 99..198 and 198..249, each sent to every viewport.
      size_t end = std::min(points.size(), start + kPolylineRequestPoints);
      std::vector<VirtualPoint> piece(points.begin() + static_cast<long>(start),
                                      points.begin() + static_cast<long>(end));
      for (int number : viewports_) {
        Record record = PolylineRequest(number, colour, 0, piece);
        send_(record);
      }
      // Counts pieces, not per-viewport requests.
      ++counts.polylines;
    }
  }

  void Polygon(WORD colour, const std::vector<VirtualPoint>& points) {
    FlushVectors();
    for (int number : viewports_) {
      // Polygons alone pass the driver's wide flag to their request builder.
      Record record = PolygonRequest(wide_, colour, 0, points, number);
      send_(record);
    }
    ++counts.polygons;
  }

  RegenerationCounts counts;

 private:
  // Held by reference: the transform, viewport list and callback must outlive the Sender, as they
  // do inside SendDrawing.
  const Transform& transform_;
  const std::vector<int>& viewports_;
  bool wide_;
  const std::function<void(Record&)>& send_;
  size_t vectorsPerBatch_;
  std::vector<VectorEntry> pending_;
};

std::vector<VirtualPoint> ToVirtual(const Transform& transform, const std::vector<Point>& points) {
  std::vector<VirtualPoint> out;
  out.reserve(points.size());
  for (const Point& p : points) out.push_back(transform.ToVirtual(p));
  return out;
}

}  // namespace

VirtualPoint Transform::ToVirtual(const Point& p) const {
  // Rounds to the nearest virtual unit and clamps into 0..extent, so a clipped point a rounding
  // error outside the window still lands on its edge.
  double x = std::clamp(std::round((p.x - originX) * scale), 0.0, static_cast<double>(extentX));
  double y = std::clamp(std::round((p.y - originY) * scale), 0.0, static_cast<double>(extentY));
  return {static_cast<LONG>(x), static_cast<LONG>(y)};
}

// Inverse of ToVirtual, without rounding or clamping.
Point Transform::ToWorld(double vx, double vy) const { return {originX + vx / scale, originY + vy / scale}; }

Transform FitWorld(const Box& world, LONG extentX, LONG extentY, double margin) {
  Transform transform;
  // An extent below 1 is raised to 1, so the scale stays finite.
  transform.extentX = std::max<LONG>(1, extentX);
  transform.extentY = std::max<LONG>(1, extentY);
  // An empty drawing is fitted as the unit square.
  double x0 = world.empty ? 0 : world.x0, x1 = world.empty ? 1 : world.x1;
  double y0 = world.empty ? 0 : world.y0, y1 = world.empty ? 1 : world.y1;
  // Never a zero size (a drawing of one point).
  double width = std::max(x1 - x0, 1e-9) * margin, height = std::max(y1 - y0, 1e-9) * margin;
  // One scale keeps the aspect, and the smaller ratio makes the whole box fit; the origin centres
  // it. Example: box 0..100 by 0..50, margin 1, extents 1000 by 1000: scale 10, originX 0, originY
  // -25.
  transform.scale = std::min(transform.extentX / width, transform.extentY / height);
  transform.originX = (x0 + x1) / 2 - transform.extentX / 2.0 / transform.scale;
  transform.originY = (y0 + y1) / 2 - transform.extentY / 2.0 / transform.scale;
  return transform;
}

std::vector<std::vector<Point>> SplitPolygon(const std::vector<Point>& points, int limit) {
  // Fewer than 3 points yield no piece; an outline within the limit goes unchanged.
  if (points.size() < 3) return {};
  if (static_cast<int>(points.size()) <= limit) return {points};
  // Large outlines (flattened circles) are convex; a large concave one goes as a fan, as ear clipping would be slow.
  if (IsConvex(points) || points.size() > 1000) return Fan(points, limit);
  return Triangulate(points, limit);
}

RegenerationCounts SendDrawing(const Drawing& drawing, const Transform& transform,
                               const std::vector<int>& viewportNumbers, bool wide,
                               const std::function<void(Record&)>& send) {
  Sender sender(transform, viewportNumbers, wide, send);
  // Every primitive is clipped to this window, so nothing outside the transform's view reaches the
  // driver.
  const WorldRect window{transform.originX, transform.originY, transform.worldX1(), transform.worldY1()};
  for (const Primitive& primitive : drawing.primitives) {
    switch (primitive.kind) {
      case PrimitiveKind::Line: {
        Point a = primitive.points[0], b = primitive.points[1];
        if (!ClipSegment(a, b, window)) {
          ++sender.counts.culled;
          break;
        }
        sender.Line(primitive.colour, transform.ToVirtual(a), transform.ToVirtual(b));
        break;
      }
      case PrimitiveKind::Polyline: {
        auto pieces = ClipPolyline(primitive.points, window);
        // A polyline counts as culled only when no piece survives.
        if (pieces.empty()) ++sender.counts.culled;
        for (const auto& piece : pieces) {
          std::vector<VirtualPoint> points = ToVirtual(transform, piece);
          // Rounding can map neighbouring points to one virtual point; repeats are dropped, and a
          // piece that collapses to one point is not sent.
          DropRepeats(points, false);
          if (points.size() >= 2) sender.Polyline(primitive.colour, points);
        }
        break;
      }
      case PrimitiveKind::Polygon: {
        std::vector<Point> clipped = ClipPolygon(primitive.points, window);
        // A clipped outline whose last point repeats its first loses it; fewer than 3 distinct
        // points enclose no area.
        DropRepeats(clipped, true);
        if (clipped.size() < 3) {
          ++sender.counts.culled;
          break;
        }
        for (const auto& piece : SplitPolygon(clipped, kPolygonPointLimit)) {
          std::vector<VirtualPoint> points = ToVirtual(transform, piece);
          // Repeats are removed again after rounding, as nearby world points can share a virtual
          // point.
          DropRepeats(points, true);
          if (points.size() >= 3) sender.Polygon(primitive.colour, points);
        }
        break;
      }
    }
  }
  // Sends the vectors left in the last partial batch; without it the final lines would never reach
  // the driver.
  sender.FlushVectors();
  return sender.counts;
}

}  // namespace cadhost
