// Ear clipping: n - 2 triangles that keep the polygon's orientation and cover
// its area exactly, for convex, concave and degenerate polygons; and the
// polygon packets built from them.
#include <cmath>
#include <cstdlib>

#include "hardware_fixture.h"

namespace cad_hw::testing {
namespace {

// Twice the signed area (positive counter-clockwise with y up).
long double TwiceArea(const std::vector<LONG>& xy, const std::vector<UINT>& order) {
  // Shoelace sum over the vertices in the given order; long double products keep the
  // large-coordinate case from overflowing LONG.
  long double sum = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    UINT a = order[i], b = order[(i + 1) % order.size()];
    sum += static_cast<long double>(xy[2 * a]) * xy[2 * b + 1] - static_cast<long double>(xy[2 * a + 1]) * xy[2 * b];
  }
  return sum;
}

TEST(Triangulation, CoversThePolygonWithTrianglesOfItsOrientation) {
  struct Case {
    const char* what;
    std::vector<LONG> xy;
  } cases[] = {
      {"convex pentagon, counter-clockwise", {0, 0, 4, 0, 5, 3, 2, 5, -1, 3}},
      {"convex hexagon, clockwise", {0, 0, -2, 3, 0, 6, 4, 6, 6, 3, 4, 0}},
      {"L shape (one reflex vertex)", {0, 0, 6, 0, 6, 2, 2, 2, 2, 6, 0, 6}},
      {"notch whose reflex vertex lies inside the nearest ear", {0, 0, 10, 0, 10, 10, 5, 2, 0, 10}},
      {"the closest ear would swallow a reflex vertex", {8, 4, 9, 1, 6, 3, 6, 2, 0, 5}},
      {"comb, clockwise", {0, 0, 0, 8, 2, 8, 2, 3, 4, 3, 4, 8, 6, 8, 6, 0}},
      {"spiral-like, many reflex vertices",
       {0, 0, 12, 0, 12, 12, 2, 12, 2, 4, 8, 4, 8, 8, 6, 8, 6, 6, 4, 6, 4, 10, 10, 10, 10, 2, 0, 2}},
      {"all points on one line", {0, 0, 1, 0, 2, 0, 3, 0, 4, 0}},
      {"a repeated point", {0, 0, 4, 0, 4, 0, 4, 4, 0, 4}},
      {"large coordinates", {-2000000000, -2000000000, 2000000000, -2000000000, 2000000000, 2000000000, 0, 2100000000,
                             -2000000000, 2000000000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UINT n = static_cast<UINT>(c.xy.size() / 2);
    // Slots start at 99, an index beyond every case's point count, so any slot the triangulation
    // leaves unwritten fails the range check.
    std::vector<UINT> triangles(3 * (n - 2), 99);
    // A polygon of n points must yield exactly n - 2 triangles, degenerate cases included.
    ASSERT_EQ(CadTriangulate(c.xy.data(), n, triangles.data(), n - 2), n - 2);
    std::vector<UINT> all(n);
    for (UINT i = 0; i < n; ++i) all[i] = i;
    long double polygon = TwiceArea(c.xy, all);
    long double covered = 0;
    for (UINT t = 0; t < n - 2; ++t) {
      std::vector<UINT> tri(triangles.begin() + 3 * t, triangles.begin() + 3 * t + 3);
      for (UINT v : tri) ASSERT_LT(v, n);
      EXPECT_TRUE(tri[0] != tri[1] && tri[1] != tri[2] && tri[0] != tri[2]);
      long double area = TwiceArea(c.xy, tri);
      // Zero-area triangles are accepted, as collinear and repeated points produce them.
      EXPECT_TRUE(area == 0 || (area < 0) == (polygon < 0)) << "triangle " << t << " turns the other way";
      covered += area;
    }
    // Signed areas add up, so an overlap or a gap would show as a difference; the tolerance is
    // relative, to suit the large coordinates.
    EXPECT_NEAR(static_cast<double>(covered), static_cast<double>(polygon), 1e-12 * std::abs(static_cast<double>(polygon)))
        << "the triangles cover the polygon exactly once";
  }
  LONG two[4] = {0, 0, 1, 1};
  UINT room[3];
  // Two points cannot make a triangle, so nothing is produced.
  EXPECT_EQ(CadTriangulate(two, 2, room, 1), 0u);
}

using PolygonPacketTest = HardwareTest;

TEST_F(PolygonPacketTest, ThreeOrFourPointsMakeOnePacketMoreMakeTriangles) {
  StartAndSetUp();
  DWORD context = CadCurrentContext();
  std::vector<LONG> pentagon = {0, 0, 4, 0, 5, 3, 2, 5, -1, 3};
  struct Case {
    UINT points;
    BOOL wide;
    std::vector<WORD> opcodesAndCounts;  // per packet
    UINT words;
  } cases[] = {
      {2, FALSE, {}, 0},
      {3, FALSE, {0x0302, 3}, 10},
      {4, FALSE, {0x0302, 4}, 12},
      {4, TRUE, {0x0902, 4}, 20},
      {5, FALSE, {0x0302, 3, 0x0302, 3, 0x0302, 3}, 30},
      {5, TRUE, {0x0902, 3, 0x0902, 3, 0x0902, 3}, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.points << " points, wide " << c.wide);
    WORD out[64] = {};
    UINT words = CadBuildPolygonPackets(out, 64, pentagon.data(), c.points, c.wide);
    EXPECT_EQ(words, c.words);
    std::vector<WORD> seen;
    for (UINT at = 0; at < words;) {
      seen.push_back(out[at]);
      seen.push_back(out[at + 1]);
      EXPECT_EQ(out[at + 2] | DWORD(out[at + 3]) << 16, context);
      // Skips the header and the count's points to reach the next packet.
      at += 4 + out[at + 1] * (c.wide ? 4 : 2);
    }
    EXPECT_EQ(seen, c.opcodesAndCounts);
  }
  WORD out[64];
  // 29 words cannot hold the 30 needed, and nothing at all is written instead of a partial result.
  EXPECT_EQ(CadBuildPolygonPackets(out, 29, pentagon.data(), 5, FALSE), 0u) << "too little room";
  // 16-bit points in order, x before y.
  ASSERT_EQ(CadBuildPolygonPackets(out, 64, pentagon.data(), 3, FALSE), 10u);
  EXPECT_EQ(std::vector<WORD>(out + 4, out + 10), (std::vector<WORD>{0, 0, 4, 0, 5, 3}));
  std::vector<LONG> negative = {-1, -2, 70000, 3, 0, 5};
  ASSERT_EQ(CadBuildPolygonPackets(out, 64, negative.data(), 3, TRUE), 16u);
  // Wide points are split low word first: -1 is 0xFFFF, 0xFFFF; -2 is 0xFFFE, 0xFFFF; 70000 =
  // 0x11170 is 0x1170, 0x0001.
  EXPECT_EQ(std::vector<WORD>(out + 4, out + 10), (std::vector<WORD>{0xFFFF, 0xFFFF, 0xFFFE, 0xFFFF, 0x1170, 1}));
}

}  // namespace
}  // namespace cad_hw::testing
