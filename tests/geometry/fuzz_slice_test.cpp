// A bounded slice of the insertion fuzzer's near-copy runs (tests/fuzz/insert_input.h) on a
// fixed sequence of inputs: after every insertion the mesh passes validate(), every near-copy
// has taken a vertex of its own, and every mesh ends Delaunay. tests/fuzz/run.sh runs the fuzzer
// itself, on all its kinds of input, for as long as it is given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "fuzz/insert_input.h"

namespace {

TEST(FuzzSlice, NearCopyRunsKeepEveryProperty) {
  // The fuzzer's surface heights on which the bounding triangle holds the discs' square.
  const uint8_t heights[] = {0, 1, 2, 3, 4, 6};
  std::mt19937_64 gen(2024u);
  size_t points = 0;
  int delaunayChecked = 0;  // runs outside the known cases where that check does not apply
  for (int run = 0; run < 120; ++run) {
    std::vector<uint8_t> input(64 + gen() % 640);
    for (uint8_t& byte : input) byte = static_cast<uint8_t>(gen());
    input[0] = 16 | heights[run % 6];
    int32_t height = 0;
    const InsertionCase c = insert_input::Decode(input.data(), input.size(), &height);
    points += c.points.size();
    ASSERT_EQ(CheckInsertions(c), "") << "run " << run << " on a surface " << height << " high";
    std::vector<Point2> distinct;
    for (const Point2& p : c.points)
      if (std::none_of(distinct.begin(), distinct.end(),
                       [&](const Point2& q) { return SamePoint(p, q); }))
        distinct.push_back(p);
    delaunayChecked += !CrowdedBesideTheCorners(c, distinct);
  }
  EXPECT_GT(points, 120u * 100);        // runs of some hundred points each
  EXPECT_GT(delaunayChecked, 120 * 3 / 4);  // most of them checked to be Delaunay
}

}  // namespace
