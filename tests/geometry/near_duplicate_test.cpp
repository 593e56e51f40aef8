// Points within the tolerance of a vertex without being equal to it: each one becomes a vertex of
// its own, taking the next index, every face turns counter-clockwise by its exact sign in
// rationals after every insertion, and the mesh ends Delaunay (insert_properties.h). Every case
// once broke the insertion and is named after what broke.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

#include "geometry/exact_reference.h"
#include "geometry/insert_properties.h"
#include "geometry/mesh_helpers.h"

namespace {

// v moved by the given number of float steps, down for a negative count.
float Steps(float v, int steps) {
  const float toward = steps < 0 ? -INFINITY : INFINITY;
  for (int i = 0; i < std::abs(steps); ++i) v = std::nextafter(v, toward);
  return v;
}
Point2 Moved(const Point2& p, int sx, int sy) { return {Steps(p.x, sx), Steps(p.y, sy)}; }

// A vertex, then a point the given steps from it.
std::vector<Point2> StepFrom(Point2 vertex, int sx, int sy) {
  return {vertex, Moved(vertex, sx, sy)};
}
// The scattered 250 points of the other mesh tests, then a copy of one of them moved.
std::vector<Point2> LayoutAndCopy(uint32_t which, int sx, int sy) {
  std::vector<Point2> points = ScatteredPoints(250, 0x9E3779B97F4A7C15ull);
  points.push_back(Moved(points[which], sx, sy));
  return points;
}
// Twelve points a few float steps apart near (0.3, 0.3), inside a box 2e-7 wide.
std::vector<Point2> Cluster() {
  const int steps[][2] = {{2, 4}, {1, 2}, {6, 4}, {0, 1}, {0, 0}, {4, 6},
                          {6, 5}, {5, 5}, {6, 2}, {4, 4}, {4, 5}, {6, 6}};
  std::vector<Point2> points;
  for (const auto& s : steps) points.push_back(Moved({0.3f, 0.3f}, s[0], s[1]));
  return points;
}

struct NearCase {
  const char* name;
  std::vector<Point2> points;
};
void PrintTo(const NearCase& c, std::ostream* out) { *out << c.name; }

// Before the fix every point here within 1e-6 of a vertex was taken as lying on an edge of it:
// the edge was removed and the point joined to the four corners around it, which turned the
// triangle beyond the edge clockwise, or left edges that fail the in-circle test.
const NearCase kCases[] = {
    {"OneStepLeftInvertsATriangle", StepFrom({1.5f, 1.5f}, -1, 0)},
    {"OneStepRightInvertsATriangle", StepFrom({1.5f, 1.5f}, 1, 0)},
    {"OneStepUpLeavesAnEdgeNotDelaunay", StepFrom({0.25f, 2.0f}, 0, 1)},
    {"OneStepDownInALayoutLeavesAnEdgeNotDelaunay", LayoutAndCopy(39, 0, -1)},
    {"OneStepLeftDownLeavesAnEdgeNotDelaunay", StepFrom({0.75f, 0.25f}, -1, -1)},
    {"OneStepRightDownLeavesAnEdgeNotDelaunay", StepFrom({1.5f, 1.5f}, 1, -1)},
    {"OneStepLeftUpInvertsATriangle", StepFrom({0.75f, 0.25f}, -1, 1)},
    {"OneStepRightUpInvertsATriangle", StepFrom({1.5f, 1.5f}, 1, 1)},
    // Also, once the point went into its triangle instead, a flip whose in-circle test rounded
    // to true swapped an edge of three points on one line into a triangle of no area.
    {"ClusterInsideA2e7BoxInvertsAndFlattensTriangles", Cluster()},
    {"LayoutWithACopyOneStepLeftDownInvertsATriangle", LayoutAndCopy(113, -1, -1)},
    // And a point one step from the origin, on the line from it to a corner: taken into its
    // triangle when the in-circle test of the triangle beyond rounded to false at such tiny
    // coordinates, it made a triangle of no area.
    {"OneStepFromTheOriginTowardACornerFlattensATriangle", StepFrom({0.0f, 0.0f}, -1, -1)},
};

class NearDuplicate : public testing::TestWithParam<NearCase> {};

TEST_P(NearDuplicate, EveryPointKeepsItsOwnVertexInACounterClockwiseDelaunayMesh) {
  InsertionCase c;
  ProgramCorners(512, c.corners);
  c.points = GetParam().points;
  EXPECT_EQ(CheckInsertions(c), "");

  DelaunayMesh mesh(c.corners[0], c.corners[1], c.corners[2]);
  for (size_t i = 0; i < c.points.size(); ++i) {
    const SiteResult r = mesh.InsertSite(c.points[i]);
    ASSERT_EQ(r.outcome, SiteOutcome::Vertex) << i;
    ASSERT_EQ(r.index, static_cast<int32_t>(i + 3));
    ASSERT_EQ(FaceNotCounterClockwise(mesh), "") << "after point " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, NearDuplicate, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<NearCase>& c) { return c.param.name; });

}  // namespace
