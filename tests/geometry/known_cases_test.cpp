// The two cases where insert_properties.h leaves a check to the rounding of the plain predicates
// name only the runs they are meant to: vertices the corners' rounding cannot tell apart, never
// the near-copies of the discs' square or the clusters of the other tests.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "geometry/insert_properties.h"

namespace {

struct KnownCase {
  const char* name;
  std::vector<Point2> vertices;
  bool indistinguishable;  // two of them, for the orientation check
  bool crowded;            // three of them, for the Delaunay check
};
void PrintTo(const KnownCase& c, std::ostream* out) { *out << c.name; }

float Up(float v, int steps) {
  for (int i = 0; i < steps; ++i) v = std::nextafter(v, INFINITY);
  return v;
}

const KnownCase kCases[] = {
    {"NearCopiesInTheSquare", {{1.5f, 1.5f}, {Up(1.5f, 1), 1.5f}, {Up(1.5f, 2), 1.5f}}, false,
     false},
    {"NearCopiesAtAQuarter", {{0.25f, 0.25f}, {Up(0.25f, 1), 0.25f}, {0.25f, Up(0.25f, 1)}}, false,
     false},
    // Three points one float step apart near 0.01 are as crowded as clusters of points 1e-9
    // apart near the origin, some of which the insertion leaves not Delaunay.
    {"NearCopiesAtAHundredth", {{0.01f, 0.01f}, {Up(0.01f, 1), 0.01f}, {0.01f, Up(0.01f, 1)}},
     false, true},
    {"ASubnormalBesideZero", {{0.0f, 0.0f}, {1e-45f, 0.0f}, {25.0f, 25.0f}}, true, false},
    {"TwoPoints1e-38Apart", {{-1.2e-38f, 1e-45f}, {-1e-45f, -1.2e-38f}}, true, false},
    {"ThreePoints1e-10Apart", {{0.0f, 0.0f}, {1e-10f, 0.0f}, {0.0f, 1e-10f}}, false, true},
    {"ThreePoints1e-6Apart", {{0.0f, 0.0f}, {1e-6f, 0.0f}, {0.0f, 1e-6f}}, false, false},
    {"ManyPoints1e-30Apart", {{1e-30f, 0.0f}, {0.0f, 1e-30f}, {-1e-30f, 0.0f}}, true, true},
};

class KnownCases : public testing::TestWithParam<KnownCase> {};

TEST_P(KnownCases, NameOnlyVerticesTheCornersCannotTellApart) {
  InsertionCase c;
  ProgramCorners(512, c.corners);
  EXPECT_EQ(IndistinguishableBesideTheCorners(c, GetParam().vertices),
            GetParam().indistinguishable);
  EXPECT_EQ(CrowdedBesideTheCorners(c, GetParam().vertices), GetParam().crowded);
}

INSTANTIATE_TEST_SUITE_P(Cases, KnownCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<KnownCase>& c) {
                           std::string name = c.param.name;
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

}  // namespace
