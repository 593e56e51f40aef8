// The exact orientation that validate() takes of every face: its sign against GMP's rationals
// for floats of every scale, and validate() refusing a face that turns clockwise or has no area,
// however little, while it keeps one that turns counter-clockwise by less than Tri's rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <vector>

#include "geometry/exact_reference.h"
#include "geometry/mesh_helpers.h"
#include "geometry/predicates.h"
#include "geometry/validate.h"

namespace {

// A triangle whose orientation Tri, taken from its first corner, rounds to the wrong sign in
// double: that corner some 5000 from the origin, the other two within 1e-4 of the origin (found
// by a random search).
const Point2 kFar{0x1.2aa8fap+12f, 0x1.fb6cb2p+11f};
const Point2 kNear{0x1.15b302p-18f, 0x1.27ffecp-15f};
const Point2 kNearer{0x1.dacd52p-17f, 0x1.6f5906p-15f};

struct Triple {
  Point2 a, b, c;
};

// Finite floats of every scale, in triples that are general, nearly or exactly on one line, or
// on small grids scaled by any power of two.
std::vector<Triple> Triples() {
  std::mt19937_64 gen(23u);
  auto anyFloat = [&gen] {
    for (;;) {
      const uint32_t bits = static_cast<uint32_t>(gen());
      float f;
      std::memcpy(&f, &bits, sizeof f);
      if (std::isfinite(f)) return f;
    }
  };
  auto small = [&gen] { return static_cast<float>(static_cast<int>(gen() % 7) - 3); };
  std::vector<Triple> out = {{kFar, kNear, kNearer}, {kFar, kNearer, kNear}};
  while (out.size() < 300000) {
    Triple t{{anyFloat(), anyFloat()}, {anyFloat(), anyFloat()}, {anyFloat(), anyFloat()}};
    switch (out.size() % 3) {
      case 1: {  // near the midpoint of a and b, a few float steps off
        t.c = {t.a.x / 2 + t.b.x / 2, t.a.y / 2 + t.b.y / 2};
        for (int i = static_cast<int>(gen() % 3); i > 0; --i)
          t.c.x = std::nextafter(t.c.x, (gen() & 1) ? INFINITY : -INFINITY);
        break;
      }
      case 2: {  // a small grid at any scale, collinear or cocircular often
        const int scale = static_cast<int>(gen() % 250) - 140;
        for (Point2* p : {&t.a, &t.b, &t.c})
          *p = {std::ldexp(small(), scale), std::ldexp(small(), scale)};
        break;
      }
      default:
        break;
    }
    out.push_back(t);
  }
  return out;
}

TEST(ExactTriSign, AgreesWithRationalsAtEveryScale) {
  int counts[3] = {0, 0, 0};  // clockwise, on a line, counter-clockwise
  int rounded = 0;            // triples where Tri in double gives another sign
  for (const Triple& t : Triples()) {
    const int expected = RationalTriSign(t.a, t.b, t.c);
    ASSERT_EQ(ExactTriSign(t.a, t.b, t.c), expected)
        << DescribePoint(t.a) << " " << DescribePoint(t.b) << " " << DescribePoint(t.c);
    ++counts[expected + 1];
    const double tri = Tri(t.a, t.b, t.c);
    if (std::isfinite(tri) && (tri > 0.0) - (tri < 0.0) != expected) ++rounded;
  }
  for (int count : counts) EXPECT_GT(count, 1000);  // the triples reach every answer
  EXPECT_GT(rounded, 1000);                         // and many that double arithmetic misses
}

// A mesh that is only its bounding triangle: its one bounded face is the triangle itself.
struct FaceCase {
  const char* name;
  Point2 a, b, c;
  const char* report;  // null: valid
};
void PrintTo(const FaceCase& c, std::ostream* out) { *out << c.name; }

const char* const kClockwise = "a bounded face is not counter-clockwise";
const FaceCase kFaces[] = {
    {"CounterClockwise", {0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, nullptr},
    {"Clockwise", {0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, kClockwise},
    {"OnALine", {0.0f, 0.0f}, {1.0f, 1.0f}, {3.0f, 3.0f}, kClockwise},
    {"OneCornerTwice", {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, kClockwise},
    {"ClockwiseThoughTriFromTheFarCornerSaysCounterClockwise", kFar, kNear, kNearer, kClockwise},
    {"CounterClockwiseThoughTriFromTheFarCornerSaysClockwise", kFar, kNearer, kNear, nullptr},
    {"OnALineFarApartInScale", {-1e4f, -1e4f}, {1e-30f, 1e-30f}, {1e4f, 1e4f}, kClockwise},
};

class FaceOrientation : public testing::TestWithParam<FaceCase> {};

TEST_P(FaceOrientation, ValidateTakesTheExactSign) {
  const FaceCase& c = GetParam();
  ASSERT_GT(Tri(kFar, kNear, kNearer), 0.0);  // the rounding two of the cases stand on
  DelaunayMesh mesh(c.a, c.b, c.c);
  ASSERT_TRUE(mesh.Built());
  if (c.report)
    EXPECT_STREQ(validate(mesh), c.report);
  else
    EXPECT_STREQ(validate(mesh), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, FaceOrientation, testing::ValuesIn(kFaces),
                         [](const testing::TestParamInfo<FaceCase>& c) { return c.param.name; });

// In a mesh of many faces: moving one vertex across the edge opposite it turns its faces there
// clockwise, and only the outside of the bounding triangle may turn so.
TEST(FaceOrientationInAMesh, AVertexMovedAcrossAnEdgeIsFound) {
  DelaunayMesh mesh = ProgramMesh();
  for (const Point2& p : ScatteredPoints(40, 99))
    ASSERT_EQ(mesh.InsertSite(p).outcome, SiteOutcome::Vertex);
  ASSERT_STREQ(validate(mesh), nullptr);
  Point2* moved = mesh.startingEdge->Dest();  // the last point
  Edge* opposite = mesh.startingEdge->Lnext()->Lnext();  // the side of a face across from it
  const Point2 o = *opposite->Org(), d = *opposite->Dest();
  // The mirror image of the point in the line of that edge.
  const double tx = static_cast<double>(d.x) - o.x, ty = static_cast<double>(d.y) - o.y;
  const double s = ((moved->x - o.x) * tx + (moved->y - o.y) * ty) / (tx * tx + ty * ty);
  const Point2 foot{static_cast<float>(o.x + s * tx), static_cast<float>(o.y + s * ty)};
  *moved = {2 * foot.x - moved->x, 2 * foot.y - moved->y};
  EXPECT_STREQ(validate(mesh), kClockwise);
}

}  // namespace
