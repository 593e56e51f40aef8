// Insertion of degenerate and hostile point sets, a bounded random run per kind of input: every
// insertion ends, the mesh stays a valid counter-clockwise subdivision with the right vertices
// and edge count after each one, and every run ends Delaunay, but where the plain predicates
// cannot decide (the Tiny kind's points some 1e-30 apart: insert_properties.h). The fuzzer
// (tests/fuzz) checks the same properties on inputs it makes up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "geometry/insert_properties.h"

namespace {

// A reproducible generator whose values do not depend on the standard library's distributions.
struct Rng {
  uint64_t state;
  uint32_t next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state >> 33);
  }
  float unit() { return static_cast<float>(next() >> 7) * (1.0f / 16777216.0f); }  // [0, 1)
  float in(float lo, float hi) { return lo + (hi - lo) * unit(); }
  uint32_t below(uint32_t n) { return next() % n; }
};

const float kNan = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

void Shuffle(std::vector<Point2>& points, Rng& rng) {
  for (size_t i = points.size(); i > 1; --i) std::swap(points[i - 1], points[rng.below(i)]);
}

std::vector<Point2> Uniform(Rng& rng, int n, float lo, float hi) {
  std::vector<Point2> points;
  for (int i = 0; i < n; ++i) {
    const float x = rng.in(lo, hi);
    points.push_back({x, rng.in(lo, hi)});
  }
  return points;
}

// Live edges of the triangulation of the given points, as pairs of endpoints.
std::vector<std::pair<Point2, Point2>> EdgesOf(const std::vector<Point2>& points) {
  Point2 corners[3];
  ProgramCorners(512, corners);
  DelaunayMesh mesh(corners[0], corners[1], corners[2]);
  for (const Point2& p : points) mesh.InsertSite(p);
  std::vector<std::pair<Point2, Point2>> edges;
  mesh.ForEachRecord([&](QuadEdge* r) {
    if (r->state >= 0) edges.push_back({*r->quarters[0].data, *r->quarters[2].data});
  });
  return edges;
}

// ---- the kinds of input -----------------------------------------------------------------------

InsertionCase Scattered(Rng& rng) {
  InsertionCase c;
  ProgramCorners(512, c.corners);
  c.points = Uniform(rng, 300, 0.0f, 50.0f);
  return c;
}

// Spread over most of the bounding triangle, far from the discs' usual square.
InsertionCase ScatteredWide(Rng& rng) {
  InsertionCase c;
  ProgramCorners(512, c.corners);
  for (int i = 0; i < 300; ++i) {
    const float x = rng.in(-9900.0f, 0.0f);
    c.points.push_back({x, rng.in(-4000.0f, 4000.0f)});
  }
  return c;
}

// Tight clusters, down to spreads at which every point is within the tolerance of its cluster.
InsertionCase Clustered(Rng& rng) {
  InsertionCase c;
  ProgramCorners(512, c.corners);
  const float spreads[] = {1e-2f, 1e-4f, 1e-6f, 1e-8f};
  for (int k = 0; k < 6; ++k) {
    const Point2 centre{rng.in(0.0f, 50.0f), rng.in(0.0f, 50.0f)};
    const float spread = spreads[rng.below(4)];
    for (int i = 0; i < 50; ++i)
      c.points.push_back({centre.x + rng.in(-spread, spread), centre.y + rng.in(-spread, spread)});
  }
  Shuffle(c.points, rng);
  return c;
}

// Every point several times, copies of +0 as -0 among them.
InsertionCase Duplicated(Rng& rng) {
  InsertionCase c;
  ProgramCorners(512, c.corners);
  std::vector<Point2> base = Uniform(rng, 100, 0.0f, 50.0f);
  base[0] = {0.0f, 0.0f};
  base[1] = {0.0f, 25.0f};
  for (int round = 0; round < 3; ++round)
    for (const Point2& p : base) c.points.push_back(p);
  c.points.push_back({-0.0f, -0.0f});
  c.points.push_back({-0.0f, 25.0f});
  Shuffle(c.points, rng);
  return c;
}

// Runs along lines: exactly collinear along the axes and the diagonal, nearly collinear (by
// rounding) along other slopes, in order and shuffled.
InsertionCase Collinear(Rng& rng) {
  InsertionCase c;
  ProgramCorners(512, c.corners);
  for (int run = 0; run < 6; ++run) {
    std::vector<Point2> line;
    const Point2 o{rng.in(0.0f, 50.0f), rng.in(0.0f, 50.0f)};
    const float step = rng.in(1e-3f, 0.5f);
    const int kind = static_cast<int>(rng.below(4));
    const float dx = kind == 1 ? 0.0f : 1.0f;
    const float dy = kind == 0 ? 0.0f : kind == 1 || kind == 2 ? 1.0f : rng.in(-3.0f, 3.0f);
    for (int i = 0; i < 50; ++i) {
      const float t = step * static_cast<float>(i);
      line.push_back({o.x + t * dx, o.y + t * dy});
    }
    if (rng.below(2)) Shuffle(line, rng);
    c.points.insert(c.points.end(), line.begin(), line.end());
  }
  return c;
}

// Integer grids, where every unit square has four cocircular corners. The predicates are exact
// on small integers, so the result must be Delaunay.
InsertionCase Grid(Rng& rng) {
  InsertionCase c;
  ProgramCorners(512, c.corners);
  const int n = 12 + static_cast<int>(rng.below(8));
  const float scale = rng.below(2) ? 1.0f : 0.5f;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      c.points.push_back({scale * static_cast<float>(i), scale * static_cast<float>(j)});
  if (rng.below(3)) Shuffle(c.points, rng);
  return c;
}

// Scattered points, then points within about 1e-6 of their edges and of their vertices, on both
// sides of the tolerance.
InsertionCase NearEdgesAndVertices(Rng& rng) {
  InsertionCase c;
  ProgramCorners(512, c.corners);
  c.points = Uniform(rng, 60, 0.0f, 50.0f);
  const std::vector<std::pair<Point2, Point2>> edges = EdgesOf(c.points);
  const float offsets[] = {0.0f, 1e-7f, 5e-7f, 9e-7f, 1e-6f, 1.1e-6f, 2e-6f, 1e-5f};
  for (int i = 0; i < 200; ++i) {
    const auto& e = edges[rng.below(static_cast<uint32_t>(edges.size()))];
    const double ex = static_cast<double>(e.second.x) - e.first.x;
    const double ey = static_cast<double>(e.second.y) - e.first.y;
    const double length = std::sqrt(ex * ex + ey * ey);
    const double off = offsets[rng.below(8)] * (rng.below(2) ? 1.0 : -1.0);
    if (rng.below(3) == 0) {  // near a vertex, in any direction
      const double angle = rng.in(0.0f, 6.2831853f);
      c.points.push_back({static_cast<float>(e.first.x + off * std::cos(angle)),
                          static_cast<float>(e.first.y + off * std::sin(angle))});
    } else {  // near the edge, off its line by the offset
      const double t = rng.unit();
      c.points.push_back({static_cast<float>(e.first.x + t * ex - off * ey / length),
                          static_cast<float>(e.first.y + t * ey + off * ex / length)});
    }
  }
  return c;
}

// The bounding triangle's sides and corners, points just inside and outside them, coordinates
// far beyond it, on surfaces of several heights.
InsertionCase OnAndOutsideTheTriangle(Rng& rng) {
  InsertionCase c;
  const int32_t heights[] = {512, 0, 1, 12000, 24000, -512};
  ProgramCorners(heights[rng.below(6)], c.corners);
  const float inward[] = {0.0f, 1e-7f, 1e-6f, 2e-6f, 1e-3f, 1.0f, -1e-6f, -1.0f};
  for (int i = 0; i < 250; ++i) {
    switch (rng.below(4)) {
      case 0: {  // near a side
        const Point2& o = c.corners[i % 3];
        const Point2& d = c.corners[(i + 1) % 3];
        const double t = rng.unit();
        const double ex = static_cast<double>(d.x) - o.x;
        const double ey = static_cast<double>(d.y) - o.y;
        const double length = std::sqrt(ex * ex + ey * ey);
        const double in = inward[rng.below(8)];  // left of the side is inside
        c.points.push_back({static_cast<float>(o.x + t * ex - in * ey / length),
                            static_cast<float>(o.y + t * ey + in * ex / length)});
        break;
      }
      case 1:  // a corner, nudged
        c.points.push_back({c.corners[i % 3].x + inward[rng.below(8)],
                            c.corners[i % 3].y - inward[rng.below(8)]});
        break;
      case 2: {  // far outside
        const float far[] = {2e4f, -2e4f, 1e30f, -1e30f, std::numeric_limits<float>::max()};
        c.points.push_back({far[rng.below(5)], rng.in(-2e4f, 2e4f)});
        break;
      }
      default:
        c.points.push_back({rng.in(-9000.0f, 0.0f), rng.in(-4000.0f, 4000.0f)});
    }
  }
  return c;
}

// Coordinates small enough that every pair lies within the tolerance: subnormals, zeros of
// both signs, and points a few units of 1e-7 apart.
InsertionCase Tiny(Rng& rng) {
  InsertionCase c;
  ProgramCorners(512, c.corners);
  const float scales[] = {1e-3f, 1e-6f, 1e-30f, 1e-40f};
  for (int i = 0; i < 200; ++i) {
    const float s = scales[rng.below(4)];
    c.points.push_back({rng.in(-s, s), rng.in(-s, s)});
  }
  c.points.push_back({0.0f, 0.0f});
  c.points.push_back({-0.0f, 0.0f});
  c.points.push_back({std::numeric_limits<float>::denorm_min(), 0.0f});
  return c;
}

// Scattered points with NaN and infinities in either coordinate among them.
InsertionCase NotFinite(Rng& rng) {
  InsertionCase c;
  ProgramCorners(512, c.corners);
  const float bad[] = {kNan, -kNan, kInf, -kInf};
  for (int i = 0; i < 250; ++i) {
    Point2 p{rng.in(0.0f, 50.0f), rng.in(0.0f, 50.0f)};
    if (rng.below(3) == 0) {
      const uint32_t which = rng.below(3);
      if (which != 1) p.x = bad[rng.below(4)];
      if (which != 0) p.y = bad[rng.below(4)];
    }
    c.points.push_back(p);
  }
  return c;
}

struct Kind {
  const char* name;
  InsertionCase (*make)(Rng&);
};
const Kind kKinds[] = {
    {"Scattered", Scattered},
    {"ScatteredWide", ScatteredWide},
    {"Clustered", Clustered},
    {"Duplicated", Duplicated},
    {"Collinear", Collinear},
    {"Grid", Grid},
    {"NearEdgesAndVertices", NearEdgesAndVertices},
    {"OnAndOutsideTheTriangle", OnAndOutsideTheTriangle},
    {"Tiny", Tiny},
    {"NotFinite", NotFinite},
};

void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

class DegenerateInsertion : public testing::TestWithParam<Kind> {};

TEST_P(DegenerateInsertion, KeepsAValidSubdivisionAfterEveryInsertion) {
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    Rng rng{seed * 0x9E3779B97F4A7C15ull};
    const InsertionCase c = GetParam().make(rng);
    EXPECT_EQ(CheckInsertions(c), "") << GetParam().name << ", seed " << seed;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DegenerateInsertion, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<Kind>& kind) { return kind.param.name; });

}  // namespace
