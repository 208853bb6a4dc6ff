// Filled polygons: more than four points are cut into triangles by ear
// clipping, so the adapter only ever fills triangles and quadrilaterals.
#include <windows.h>

#include "hardware_internal.h"

namespace cad_hw {
namespace {

constexpr UINT kMaxPolygonPoints = 64;

struct Point {
  long long x, y;
};

// The turn of c against the edge a -> b; its sign tells the side. Products of
// two 33-bit differences pass 64 bits: they are taken in long double, whose
// 64-bit mantissa keeps the sign of all but nearly collinear turns.
long double Turn(Point a, Point b, Point c) {
  return static_cast<long double>(b.y - a.y) * (c.x - a.x) - static_cast<long double>(c.y - a.y) * (b.x - a.x);
}

class EarClipper {
 public:
  EarClipper(const LONG* xy, UINT n) : n_(n) {
    for (UINT i = 0; i < n; ++i) {
      points_[i] = {xy[2 * i], xy[2 * i + 1]};
      remaining_[i] = i;
    }
    // Twice the signed area, from the closing term on.
    long double sum = static_cast<long double>(points_[n - 1].x) * points_[0].y -
                      static_cast<long double>(points_[n - 1].y) * points_[0].x;
    for (UINT i = 0; i + 1 < n; ++i)
      sum += static_cast<long double>(points_[i].x) * points_[i + 1].y -
             static_cast<long double>(points_[i].y) * points_[i + 1].x;
    clockwiseNegative_ = sum < 0;
  }

  UINT Run(UINT* triangles) {
    UINT count = 0;
    while (left_() > 3) {
      UINT k = ChooseEar();
      UINT m = left_();
      triangles[3 * count] = remaining_[(k + m - 1) % m];
      triangles[3 * count + 1] = remaining_[k];
      triangles[3 * count + 2] = remaining_[(k + 1) % m];
      ++count;
      for (UINT i = k; i + 1 < m; ++i) remaining_[i] = remaining_[i + 1];
      --n_;
    }
    triangles[3 * count] = remaining_[0];
    triangles[3 * count + 1] = remaining_[1];
    triangles[3 * count + 2] = remaining_[2];
    return count + 1;
  }

 private:
  UINT left_() const { return n_; }
  Point At(UINT k) const { return points_[remaining_[k % n_]]; }

  bool Agrees(long double turn) const { return clockwiseNegative_ ? turn < 0 : turn > 0; }

  // Strictly inside the triangle (v, prev, next): on the inner side of all
  // three of its edges.
  bool Inside(Point v, Point prev, Point next, Point q) const {
    return Agrees(Turn(v, prev, q)) && Agrees(Turn(prev, next, q)) && Agrees(Turn(next, v, q));
  }

  bool IsEar(UINT k) const {
    UINT m = left_();
    Point prev = At(k + m - 1), v = At(k), next = At(k + 1);
    if ((Turn(prev, next, v) < 0) != clockwiseNegative_) return false;
    for (UINT j = 0; j < m; ++j) {
      if (j == k || j == (k + m - 1) % m || j == (k + 1) % m) continue;
      if (Inside(v, prev, next, At(j))) return false;
    }
    return true;
  }

  // The ear whose neighbours are closest; the first on ties; vertex 0 when none.
  UINT ChooseEar() const {
    UINT m = left_();
    UINT best = 0;
    double bestDistance = -1;
    for (UINT k = 0; k < m; ++k) {
      if (!IsEar(k)) continue;
      Point prev = At(k + m - 1), next = At(k + 1);
      double dx = static_cast<double>(next.x - prev.x), dy = static_cast<double>(next.y - prev.y);
      double distance = dx * dx + dy * dy;
      if (bestDistance < 0 || distance < bestDistance) {
        bestDistance = distance;
        best = k;
      }
    }
    return best;
  }

  UINT n_;
  bool clockwiseNegative_ = false;
  Point points_[kMaxPolygonPoints];
  UINT remaining_[kMaxPolygonPoints];
};

UINT PolygonPacket(WORD* out, DWORD context, const LONG* xy, const UINT* indices, UINT n, BOOL wide) {
  out[0] = wide ? CAD_OP_POLYGON32 : CAD_OP_POLYGON16;
  out[1] = static_cast<WORD>(n);
  PutContext(out + 2, context);
  UINT at = 4;
  for (UINT i = 0; i < n; ++i) {
    for (UINT c = 0; c < 2; ++c) {
      LONG value = xy[2 * indices[i] + c];
      if (wide) {
        PutDword(out + at, static_cast<DWORD>(value));
        at += 2;
      } else {
        out[at++] = static_cast<WORD>(value);
      }
    }
  }
  return at;
}

}  // namespace
}  // namespace cad_hw

using namespace cad_hw;

extern "C" {

UINT CadTriangulate(const LONG* xy, UINT n, UINT* triangles, UINT capacity) {
  if (!xy || !triangles || n < 3 || n > kMaxPolygonPoints || capacity < n - 2) return 0;
  EarClipper clipper(xy, n);
  return clipper.Run(triangles);
}

UINT CadBuildPolygonPackets(WORD* out, UINT capacity, const LONG* xy, UINT n, BOOL wide) {
  if (!out || !xy || n < 3 || n > kMaxPolygonPoints) return 0;
  DWORD context = CadCurrentContext();
  UINT perPoint = wide ? 4 : 2;
  if (n <= 4) {
    static const UINT kInOrder[4] = {0, 1, 2, 3};
    if (capacity < 4 + perPoint * n) return 0;
    return PolygonPacket(out, context, xy, kInOrder, n, wide);
  }
  UINT triangles[3 * (kMaxPolygonPoints - 2)];
  UINT count = CadTriangulate(xy, n, triangles, kMaxPolygonPoints - 2);
  if (capacity < count * (4 + 3 * perPoint)) return 0;
  UINT words = 0;
  for (UINT t = 0; t < count; ++t) words += PolygonPacket(out + words, context, xy, triangles + 3 * t, 3, wide);
  return words;
}

}  // extern "C"
