// The relaxation step: the measuring first frame, shrinking with its cap, touching and separate
// discs, frames without discs, discs without a site of their own, exhausted memory, and the
// bounding triangle on surfaces of every height.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "app/discs.h"
#include "core/heap.h"
#include "core/mem.h"
#include "core/single.h"
#include "disc_layout.h"
#include "geometry/quadedge.h"
#include "geometry/validate.h"

namespace {

// Bit for bit, so that -0 and 0 or two NaNs are told apart as the arrays hold them.
bool Same(const std::vector<Disc>& a, const std::vector<Disc>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(),
                                                           a.size() * sizeof(Disc)) == 0);
}

// Discs scattered over [0, 50) x [0, 50) by a fixed sequence, each of radius 1.
std::vector<Disc> Scattered(uint32_t count) {
  std::vector<Disc> discs;
  uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return static_cast<float>(state >> 8) * (50.0f / 16777216.0f);
  };
  for (uint32_t i = 0; i < count; ++i) {
    const float x = next();
    discs.push_back({{x, next()}, 1.0f});
  }
  return discs;
}

class Relax : public testing::Test {
 protected:
  void SetUp() override {
    kxMemInit();
    firstFrame = true;
  }
  void TearDown() override {
    kxMemShutdown();
    firstFrame = true;
  }
  DiscSet set;
};

TEST_F(Relax, FirstFrameSetsEveryRadiusFromTheNearestDiscAndMovesNothing) {
  set.setUpDiscs();
  ASSERT_EQ(set.discCount, 250u);
  const std::vector<Disc> before = Read(set);
  ASSERT_EQ(set.relaxDiscs(512), 0);
  EXPECT_FALSE(firstFrame);
  for (uint32_t i = 0; i < 250; ++i) {
    // The nearest of all discs, found without the triangulation.
    double best = 1e9;
    for (uint32_t j = 0; j < 250; ++j) {
      if (j == i) continue;
      const float dx = before[j].centre.x - before[i].centre.x;
      const float dy = before[j].centre.y - before[i].centre.y;
      best = std::min(best, std::sqrt(static_cast<double>(dx) * dx +
                                      static_cast<double>(dy) * dy) * 0.5);
    }
    EXPECT_EQ(set.radii[i], static_cast<float>(best * 5.0f)) << i;
    EXPECT_EQ(std::memcmp(&set.positions[i], &before[i].centre, sizeof(Point2)), 0) << i;
  }
  // The next frame's snapshot reuses the working copies' storage.
  const Point2* positions = set.workPositions.Data();
  const float* radii = set.workRadii.Data();
  ASSERT_EQ(set.relaxDiscs(512), 0);
  EXPECT_EQ(set.workPositions.Data(), positions);
  EXPECT_EQ(set.workRadii.Data(), radii);
}

TEST_F(Relax, DiscWithOnlyCornersAroundItKeepsItsCentreAndRadius) {
  for (bool first : {true, false}) {
    SCOPED_TRACE(first);
    firstFrame = first;
    Place(set, {{{25.0f, 25.0f}, 3.0f}});
    ASSERT_EQ(set.relaxDiscs(512), 0);
    EXPECT_EQ(set.radii[0], first ? 0.0f : 3.0f);
    EXPECT_EQ(set.positions[0].x, 25.0f);
    EXPECT_EQ(set.positions[0].y, 25.0f);
  }
}

TEST_F(Relax, OverlapsShrinkOncePerNeighbourAndNeverBelowZero) {
  firstFrame = false;
  // Disc 0 overlaps both of its neighbours by 1: two shrinks of a tenth each, rounded each
  // time; with nothing it does not touch, it stays where it is.
  Place(set, {{{0.0f, 0.0f}, 2.0f}, {{-3.0f, 0.0f}, 2.0f}, {{3.0f, 0.0f}, 2.0f}});
  ASSERT_EQ(set.relaxDiscs(512), 0);
  const double shrink = (4.0 - 3.0) * 0.1f;
  const float once = static_cast<float>(2.0 - shrink);
  EXPECT_EQ(set.radii[0], static_cast<float>(once - shrink));
  EXPECT_EQ(set.positions[0].x, 0.0f);
  EXPECT_EQ(set.positions[0].y, 0.0f);

  // Disc 0 overlaps disc 1 by far more than its radius: it shrinks to 0, not below, does not
  // grow, and still drifts toward disc 2, which it does not touch.
  Place(set, {{{0.0f, 0.0f}, 0.1f}, {{1.0f, 0.0f}, 100.0f}, {{0.0f, 30.0f}, 1.0f}});
  ASSERT_EQ(set.relaxDiscs(512), 0);
  EXPECT_EQ(set.radii[0], 0.0f);
  EXPECT_FALSE(std::signbit(set.radii[0]));
  const double gap = 30.0 - (1.0 + static_cast<double>(0.1f));
  EXPECT_EQ(set.positions[0].x, 0.0f);
  EXPECT_EQ(set.positions[0].y, static_cast<float>(30.0 * gap * 0.01f));
}

TEST_F(Relax, TouchingDiscsNeitherPullNorCountAsOverlapping) {
  firstFrame = false;
  const std::vector<Disc> touching = {{{0.0f, 0.0f}, 1.0f}, {{3.0f, 0.0f}, 2.0f}};
  Place(set, touching);
  ASSERT_EQ(set.relaxDiscs(512), 0);
  EXPECT_TRUE(Same(Read(set), touching));

  // Disc 0 touches disc 1 and has a gap of 1 to its nearest, disc 2: it still grows, and only
  // disc 2 pulls it.
  Place(set, {{{0.0f, 0.0f}, 1.0f}, {{10.0f, 0.0f}, 9.0f}, {{0.0f, 3.0f}, 1.0f}});
  ASSERT_EQ(set.relaxDiscs(512), 0);
  EXPECT_EQ(set.radii[0], static_cast<float>(1.0 + (3.0 - 2.0) * 0.1f));
  EXPECT_EQ(set.positions[0].x, 0.0f);
  EXPECT_EQ(set.positions[0].y, static_cast<float>(3.0 * 1.0 * 0.01f));
}

TEST_F(Relax, SeparateDiscsGrowByATenthOfTheGapAndDriftTogether) {
  firstFrame = false;
  Place(set, {{{0.0f, 0.0f}, 1.0f}, {{10.0f, 0.0f}, 1.0f}});
  ASSERT_EQ(set.relaxDiscs(512), 0);
  // Disc 0 pulls with its gap of 8 and grows toward disc 1, which has not moved yet.
  const float x0 = static_cast<float>(10.0 * 8.0 * 0.01f);
  EXPECT_EQ(set.positions[0].x, x0);
  EXPECT_EQ(set.radii[0], static_cast<float>(1.0 + (10.0 - 2.0) * 0.1f));
  // Disc 1 grows toward where disc 0 now is.
  EXPECT_EQ(set.positions[1].x, static_cast<float>(10.0 + -10.0 * 8.0 * 0.01f));
  EXPECT_EQ(set.radii[1], static_cast<float>(1.0 + ((10.0 - x0) - 2.0) * 0.1f));
  EXPECT_EQ(set.positions[0].y, 0.0f);
  EXPECT_EQ(set.positions[1].y, 0.0f);
}

TEST_F(Relax, EqualDistancesKeepTheEarlierNeighbourAsTheNearest) {
  firstFrame = false;
  const std::vector<Disc> discs = {
      {{0.0f, 0.0f}, 1.0f}, {{-10.0f, 0.0f}, 1.0f}, {{10.0f, 0.0f}, 3.0f}};
  // The disc that comes first in disc 0's neighbour list (disc k is site k + 3).
  DelaunayMesh mesh({-10000.0f, -10000.0f}, {10000.0f, 256.0f}, {-10000.0f, 10000.0f});
  for (const Disc& d : discs) mesh.InsertSite(d.centre);
  NeighbourTable table;
  ASSERT_EQ(mesh.BuildNeighbourLists(table), 0);
  uint32_t first = 0;
  for (uint32_t j = 0; j < table[3]->Count() && first == 0; ++j)
    if ((*table[3])[j] > 3) first = static_cast<uint32_t>((*table[3])[j]) - 3;
  ReleaseNeighbourLists(table);
  ASSERT_NE(first, 0u);

  Place(set, discs);
  ASSERT_EQ(set.relaxDiscs(512), 0);
  EXPECT_EQ(set.radii[0], static_cast<float>(1.0 + (10.0 - (discs[first].radius + 1.0)) * 0.1f));
}

TEST_F(Relax, FrameWithoutSitesChangesNoDiscButEndsTheFirstFrame) {
  struct Case {
    int32_t height;
    std::vector<Disc> discs;
  };
  const Case cases[] = {
      {512, {}},                              // no discs
      {512, {{{20000.0f, 0.0f}, 0.5f}}},      // outside the bounding triangle
      // On its lower side: the corner (10000, 256.5) of an odd height is not rounded.
      {513, {{{0.0f, -4871.75f}, 0.5f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    firstFrame = true;
    Place(set, c.discs);
    ASSERT_EQ(set.relaxDiscs(c.height), 0);
    EXPECT_FALSE(firstFrame);
    EXPECT_TRUE(Same(Read(set), c.discs));
  }
}

// A disc whose centre takes no site of its own is left as it is, and every other disc comes
// out exactly as if that disc were not there.
TEST_F(Relax, DiscWithoutASiteIsLeftAloneAndTheOthersKeepTheirOwnNeighbours) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<Disc> others = Scattered(12);
  const Disc strays[] = {
      {others[2].centre, 0.7f},    // the centre of an earlier disc
      {{-20000.0f, 3.0f}, 0.7f},   // outside the bounding triangle
      {{nan, 3.0f}, 0.7f},
  };
  for (const Disc& stray : strays) {
    SCOPED_TRACE(stray.centre.x);
    std::vector<Disc> with = others;
    with.insert(with.begin() + 5, stray);
    DiscSet alone;
    Place(alone, others);
    Place(set, with);
    for (int frame = 0; frame < 3; ++frame) {
      firstFrame = frame == 0;
      ASSERT_EQ(alone.relaxDiscs(512), 0);
      firstFrame = frame == 0;
      ASSERT_EQ(set.relaxDiscs(512), 0);
      std::vector<Disc> expected = Read(alone);
      expected.insert(expected.begin() + 5, stray);
      EXPECT_TRUE(Same(Read(set), expected)) << "frame " << frame;
    }
  }
}

// Every allocation of a frame refused in turn, in the measuring frame and a later one, with the
// working copies still unsized (cold) or sized by an earlier frame (warm): each refusal gives 4
// and leaves the discs and the flag as they were. Cold, every allocation from the n-th on is
// refused, as when memory is gone; warm, only the n-th is, which every frame must notice, since
// the memory manager's pools then have their chunks and no refusal is absorbed by the heap.
TEST_F(Relax, OutOfMemoryAnywhereLeavesTheFrameUndone) {
  for (bool warm : {false, true}) {
    for (bool first : {true, false}) {
      SCOPED_TRACE(testing::Message() << "warm " << warm << " first " << first);
      DiscSet discs;
      Place(discs, Scattered(30));
      if (warm) {
        ASSERT_EQ(discs.relaxDiscs(512), 0);
      }
      firstFrame = first;
      const std::vector<Disc> before = Read(discs);
      for (uint64_t n = 1;; ++n) {
        const int64_t live = kxHeapLive();
        const uint64_t refused = kxHeapFailures();
        if (warm)
          kxHeapFailAt(n);
        else
          kxHeapFailFrom(n);
        const int32_t code = discs.relaxDiscs(512);
        kxHeapFailNone();
        if (kxHeapFailures() == refused) {
          EXPECT_EQ(code, 0);
          EXPECT_FALSE(firstFrame);
          break;
        }
        ASSERT_EQ(code, 4) << n;
        ASSERT_EQ(firstFrame, first) << n;
        ASSERT_TRUE(Same(Read(discs), before)) << n;
        if (warm) {
          ASSERT_EQ(kxHeapLive(), live) << n;
        }
      }
    }
  }
}

// More discs than one chunk of edge records holds, so that the insertion itself runs out of
// memory. A warm frame's first allocations are the two pools' first chunks and chunk lists, the
// site map, then, during the insertion, the second chunk of edges and the longer chunk list,
// and the neighbour table; refusing any one of them ends the frame.
TEST_F(Relax, InsertionOutOfMemoryLeavesTheFrameUndone) {
  Place(set, Scattered(1400));
  ASSERT_EQ(set.relaxDiscs(512), 0);
  for (bool first : {true, false}) {
    firstFrame = first;
    const std::vector<Disc> before = Read(set);
    for (uint64_t n = 1; n <= 8; ++n) {
      SCOPED_TRACE(testing::Message() << "first " << first << " refused " << n);
      const uint64_t refused = kxHeapFailures();
      kxHeapFailAt(n);
      EXPECT_EQ(set.relaxDiscs(512), 4);
      kxHeapFailNone();
      EXPECT_EQ(kxHeapFailures(), refused + 1);
      EXPECT_EQ(firstFrame, first);
      EXPECT_TRUE(Same(Read(set), before));
    }
  }
}

// Regression guard, pinned on purpose: a digest of every centre and radius after 20 frames of
// 250 scattered discs, so that a change to any rounding in the step shows.
TEST_F(Relax, TwentyFramesReproduceTheirBits) {
  Place(set, Scattered(250));
  for (int frame = 0; frame < 20; ++frame) ASSERT_EQ(set.relaxDiscs(512), 0);
  uint64_t digest = 0xcbf29ce484222325ull;  // FNV-1a over the arrays' bytes
  auto add = [&digest](const void* data, size_t bytes) {
    for (size_t k = 0; k < bytes; ++k) {
      digest ^= static_cast<const uint8_t*>(data)[k];
      digest *= 0x100000001b3ull;
    }
  };
  add(set.positions.Data(), sizeof(Point2) * 250);
  add(set.radii.Data(), sizeof(float) * 250);
  EXPECT_EQ(digest, 0x27ac7b4653763bd0ull);
}

// Every corner of the square [0, 50] x [0, 50] lies strictly inside the bounding triangle with
// the corner (10000, h), by exact signs.
bool HoldsTheSquare(float h) {
  const Point2 corners[3] = {{-10000.0f, -10000.0f}, {10000.0f, h}, {-10000.0f, 10000.0f}};
  for (const Point2 p : {Point2{0, 0}, Point2{50, 0}, Point2{0, 50}, Point2{50, 50}})
    for (int i = 0; i < 3; ++i)
      if (ExactTriSign(corners[i], corners[(i + 1) % 3], p) <= 0) return false;
  return true;
}

uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// The corner (10000, H) sits at half the surface height wherever the triangle then holds the
// discs' square, and beyond at the nearest height where it still does.
TEST(BoundingCorner, IsHalfTheHeightWhereverTheTriangleHoldsTheSquareAndHoldsItBeyond) {
  // The heights from 0 out to the last one on either side whose half still holds the square.
  int32_t highest = 0, lowest = 0;
  while (HoldsTheSquare(kxToSingle((highest + 1) / 2.0))) ++highest;
  while (HoldsTheSquare(kxToSingle((lowest - 1) / 2.0))) --lowest;
  ASSERT_GT(highest, 512);
  ASSERT_LT(lowest, -512);
  std::vector<int32_t> heights = {std::numeric_limits<int32_t>::min(), -1000000, 32768, 1000000,
                                  std::numeric_limits<int32_t>::max()};
  for (int32_t h = lowest - 2000; h <= highest + 2000; ++h) heights.push_back(h);
  for (int32_t h : heights) {
    SCOPED_TRACE(h);
    const float corner = boundingCornerHeight(h);
    ASSERT_TRUE(HoldsTheSquare(corner));
    if (h >= lowest && h <= highest)
      ASSERT_EQ(Bits(corner), Bits(kxToSingle(h / 2.0)));  // as it always was
    else
      ASSERT_EQ(Bits(corner), Bits(boundingCornerHeight(h > highest ? highest : lowest)));
  }
}

// On surfaces of every height, the tallest, none and negative ones among them, every disc of the
// program's layout takes a site, and the discs move.
TEST_F(Relax, EveryDiscTakesASiteAndTheDiscsMoveAtEveryHeight) {
  const struct {
    const char* name;
    int32_t height;
  } cases[] = {
      {"no height", 0},
      {"the window's own", 512},
      {"just below the limit", 19800},
      {"just above the limit", 19801},
      {"the tallest surface", 32768},
      {"negative", -512},
      {"below the lowest limit", -19602},
      {"the lowest of all", std::numeric_limits<int32_t>::min()},
      {"the highest of all", std::numeric_limits<int32_t>::max()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    firstFrame = true;
    DiscSet discs;
    discs.setUpDiscs();
    {
      const float corner = boundingCornerHeight(c.height);
      DelaunayMesh mesh({-10000.0f, -10000.0f}, {10000.0f, corner}, {-10000.0f, 10000.0f});
      kxArray<uint32_t> siteDisc;
      ASSERT_EQ(discs.insertDiscs(mesh, siteDisc), 0);
      EXPECT_EQ(mesh.points.LiveCount(), 3 + discs.discCount);
    }
    const std::vector<Disc> start = Read(discs);
    for (int frame = 0; frame < 3; ++frame) ASSERT_EQ(discs.relaxDiscs(c.height), 0);
    const std::vector<Disc> end = Read(discs);
    uint32_t moved = 0;
    for (uint32_t i = 0; i < discs.discCount; ++i)
      moved += std::memcmp(&start[i].centre, &end[i].centre, sizeof(Point2)) != 0;
    EXPECT_GT(moved, discs.discCount * 9 / 10);
  }
}

}  // namespace
