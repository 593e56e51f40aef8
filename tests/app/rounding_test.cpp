// The single-precision roundings of the fit and of the relaxation step, against plain references
// that store every rounded value in a volatile float, which no optimizer may skip: a rounding
// that the compiler fuses away or an expression it reorders shows as a different bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "app/discs.h"
#include "core/mem.h"
#include "disc_layout.h"
#include "geometry/quadedge.h"

namespace {

float single(double value) {
  volatile float rounded = static_cast<float>(value);
  return rounded;
}

uint32_t bitsOf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

float floatOf(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The fit with every product and sum rounded to single precision on its own.
std::vector<Disc> referenceFit(const std::vector<Disc>& discs, float width, float height) {
  float minX = 1e7f, minY = 1e7f, maxX = -1e7f, maxY = -1e7f;
  for (const Disc& d : discs) {
    const float left = d.centre.x - d.radius, right = d.centre.x + d.radius;
    const float top = d.centre.y - d.radius, bottom = d.centre.y + d.radius;
    if (left < minX) minX = left;
    if (right > maxX) maxX = right;
    if (top < minY) minY = top;
    if (bottom > maxY) maxY = bottom;
  }
  const double sx = width / (static_cast<double>(maxX) - minX);
  const double sy = height / (static_cast<double>(maxY) - minY);
  const double scale = sx <= sy ? sx : sy;
  const double offX = -(scale * minX), offY = -(scale * minY);
  std::vector<Disc> fitted;
  for (const Disc& d : discs) {
    const float x = single(single(d.centre.x * scale) + offX);
    const float y = single(single(d.centre.y * scale) + offY);
    fitted.push_back({{x, y}, single(d.radius * scale)});
  }
  return fitted;
}

// The same fit without the rounding of the products: what a build that fuses them draws.
float fusedX(const std::vector<Disc>& discs, size_t i, double scale, double offX) {
  return single(discs[i].centre.x * scale + offX);
}

TEST(FitRounding, TheProductIsRoundedBeforeTheOffsetIsAdded) {
  // Discs 177, 44 and 14 of frame 12 at 512x512: 177 holds the box's left edge, 44 its right
  // edge. Disc 14's product rounds to 293.77044677734375; with the offset that is 306.99997,
  // where the unrounded product would give 307.0.
  const std::vector<Disc> discs = {
      {{floatOf(0x3f8959ae), floatOf(0x419e6d21)}, floatOf(0x401d11b6)},
      {{floatOf(0x42414f8e), floatOf(0x42304fb5)}, floatOf(0x406f988e)},
      {{floatOf(0x41f55b1a), floatOf(0x418adabe)}, floatOf(0x3e9dd883)},
  };
  DiscSet set;
  Place(set, discs);
  set.fitToSurface(512.0f, 512.0f);
  ASSERT_EQ(set.workPositions.Count(), 3u);
  EXPECT_EQ(bitsOf(set.workPositions[2].x), 0x43997fffu);
  EXPECT_EQ(bitsOf(referenceFit(discs, 512.0f, 512.0f)[2].centre.x), 0x43997fffu);

  const float minX = discs[0].centre.x - discs[0].radius;
  const double scale = 512.0 / (static_cast<double>(discs[1].centre.x + discs[1].radius) - minX);
  EXPECT_EQ(scale, 9.5785918203109404);
  EXPECT_EQ(bitsOf(fusedX(discs, 2, scale, -(scale * minX))), 0x43998000u);
}

// Random layouts of every size the fit meets, on surfaces from one pixel to 32768, against the
// reference; the count of discs whose unrounded product would land elsewhere shows the layouts
// reach the cases a fused rounding gets wrong.
TEST(FitRounding, RandomLayoutsMatchTheReferenceBitForBit) {
  std::mt19937 gen(20261218);
  std::uniform_real_distribution<float> coordinate(-5.0f, 55.0f), radius(0.0f, 4.0f);
  std::uniform_int_distribution<int> count(1, 250), side(1, 32768);
  uint32_t discriminating = 0;
  for (int layout = 0; layout < 3000; ++layout) {
    std::vector<Disc> discs(static_cast<size_t>(count(gen)));
    for (Disc& d : discs) d = {{coordinate(gen), coordinate(gen)}, radius(gen)};
    const float width = static_cast<float>(side(gen)), height = static_cast<float>(side(gen));
    DiscSet set;
    Place(set, discs);
    set.fitToSurface(width, height);
    const std::vector<Disc> expected = referenceFit(discs, width, height);
    ASSERT_EQ(set.workPositions.Count(), discs.size());
    for (size_t i = 0; i < discs.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "layout " << layout << " disc " << i);
      ASSERT_EQ(bitsOf(set.workPositions[static_cast<uint32_t>(i)].x),
                bitsOf(expected[i].centre.x));
      ASSERT_EQ(bitsOf(set.workPositions[static_cast<uint32_t>(i)].y),
                bitsOf(expected[i].centre.y));
      ASSERT_EQ(bitsOf(set.workRadii[static_cast<uint32_t>(i)]), bitsOf(expected[i].radius));
    }
    // Count the discs whose x would differ with the product left unrounded.
    float minX = 1e7f, minY = 1e7f, maxX = -1e7f, maxY = -1e7f;
    for (const Disc& d : discs) {
      minX = std::fmin(minX, d.centre.x - d.radius);
      maxX = std::fmax(maxX, d.centre.x + d.radius);
      minY = std::fmin(minY, d.centre.y - d.radius);
      maxY = std::fmax(maxY, d.centre.y + d.radius);
    }
    const double sx = width / (static_cast<double>(maxX) - minX);
    const double sy = height / (static_cast<double>(maxY) - minY);
    const double scale = sx <= sy ? sx : sy;
    for (size_t i = 0; i < discs.size(); ++i)
      discriminating += fusedX(discs, i, scale, -(scale * minX)) != expected[i].centre.x;
  }
  EXPECT_GT(discriminating, 20u);
}

// One relaxation step's per-disc update as a plain reference: the live and snapshot arrays, the
// neighbour lists by site and the disc of every site.
void referenceUpdate(std::vector<Disc>& live, const std::vector<Disc>& work,
                     const NeighbourTable& table, const kxArray<uint32_t>& siteDisc, bool first) {
  for (uint32_t s = 3; s < table.Count(); ++s) {
    const uint32_t i = siteDisc[s - 3];
    if (first) live[i].radius = 0.0f;
    const NeighbourList* list = table[s];
    if (!list) continue;
    double sumX = 0.0, sumY = 0.0, best = static_cast<double>(1e9f);
    int64_t nearest = -1;
    bool overlapping = false;
    for (uint32_t j = 0; j < list->Count(); ++j) {
      const int32_t n = (*list)[j];
      if (n < 3) continue;
      const uint32_t m = siteDisc[static_cast<uint32_t>(n) - 3];
      const volatile float dx = work[m].centre.x - work[i].centre.x;
      const volatile float dy = work[m].centre.y - work[i].centre.y;
      const double dxd = dx, dyd = dy;
      const double d = std::sqrt(dxd * dxd + dyd * dyd);
      if (!first) {
        const double reach = static_cast<double>(work[m].radius) + work[i].radius;
        if (d < reach) {
          double shrink = (reach - d) * static_cast<double>(0.1f);
          if (shrink > live[i].radius) shrink = live[i].radius;
          live[i].radius = single(live[i].radius - shrink);
          overlapping = true;
        } else {
          const double gap = d - reach;
          sumX = sumX + dxd * gap;
          sumY = sumY + dyd * gap;
        }
      }
      const double half = d * 0.5;
      if (best > half) {
        best = half;
        nearest = m;
      }
    }
    if (nearest < 0) continue;
    if (first) {
      live[i].radius = single(best * static_cast<double>(5.0f));
      continue;
    }
    const uint32_t k = static_cast<uint32_t>(nearest);
    const double ex = static_cast<double>(live[k].centre.x) - work[i].centre.x;
    const double ey = static_cast<double>(live[k].centre.y) - work[i].centre.y;
    if (!overlapping) {
      const double reach = static_cast<double>(work[k].radius) + work[i].radius;
      const double gap = std::sqrt(ex * ex + ey * ey) - reach;
      live[i].radius = single(live[i].radius + gap * static_cast<double>(0.1f));
    }
    live[i].centre.x = single(live[i].centre.x + sumX * static_cast<double>(0.01f));
    live[i].centre.y = single(live[i].centre.y + sumY * static_cast<double>(0.01f));
  }
}

class RelaxRounding : public testing::Test {
 protected:
  void SetUp() override { kxMemInit(); }
  void TearDown() override {
    kxMemShutdown();
    firstFrame = true;
  }

  // Frames of the step from the layout, the first one measuring; after each, every centre and
  // radius must equal the reference's, bit for bit. The reference is fed the same neighbour
  // lists, so only the update's arithmetic is compared.
  void compareFrames(const std::vector<Disc>& start, int frames) {
    DiscSet set;
    Place(set, start);
    firstFrame = true;
    for (int frame = 0; frame < frames; ++frame) {
      SCOPED_TRACE(testing::Message() << "frame " << frame);
      ASSERT_TRUE(set.snapshotDiscs());
      DelaunayMesh mesh({-10000.0f, -10000.0f}, {10000.0f, 256.0f}, {-10000.0f, 10000.0f});
      ASSERT_TRUE(mesh.Built());
      kxArray<uint32_t> siteDisc;
      ASSERT_EQ(set.insertDiscs(mesh, siteDisc), 0);
      NeighbourTable table;
      ASSERT_EQ(mesh.BuildNeighbourLists(table), 0);
      std::vector<Disc> expected = Read(set), work;
      for (uint32_t i = 0; i < set.discCount; ++i)
        work.push_back({set.workPositions[i], set.workRadii[i]});
      referenceUpdate(expected, work, table, siteDisc, firstFrame);
      set.updateDiscs(table, siteDisc);
      firstFrame = false;
      ReleaseNeighbourLists(table);
      const std::vector<Disc> got = Read(set);
      for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "disc " << i);
        ASSERT_EQ(bitsOf(got[i].centre.x), bitsOf(expected[i].centre.x));
        ASSERT_EQ(bitsOf(got[i].centre.y), bitsOf(expected[i].centre.y));
        ASSERT_EQ(bitsOf(got[i].radius), bitsOf(expected[i].radius));
      }
    }
  }
};

std::vector<Disc> scattered(uint32_t count, uint32_t seed, float radius) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> coordinate(0.0f, 50.0f);
  std::vector<Disc> discs;
  for (uint32_t i = 0; i < count; ++i) {
    const float x = coordinate(gen);
    discs.push_back({{x, coordinate(gen)}, radius});
  }
  return discs;
}

TEST_F(RelaxRounding, SmallFixturesMatchTheReference) {
  const struct {
    const char* name;
    std::vector<Disc> discs;
    int frames;
  } cases[] = {
      {"two apart", {{{10, 10}, 1}, {{14, 10}, 1}}, 6},
      {"three overlapping", {{{10, 10}, 3}, {{12, 10}, 3}, {{11, 12}, 3}}, 8},
      {"touching pair", {{{0, 0}, 1}, {{2, 0}, 1}, {{1, 5}, 0.5f}}, 5},
      {"awkward fractions", {{{0.1f, 0.3f}, 0.7f}, {{3.3f, 0.9f}, 1.1f}, {{1.7f, 2.9f}, 0.3f},
                             {{4.1f, 4.3f}, 2.2f}}, 12},
      {"a row", {{{0, 0}, 1}, {{3, 0.001f}, 1}, {{6, 0}, 1}, {{9, 0.002f}, 1}}, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    compareFrames(c.discs, c.frames);
  }
}

TEST_F(RelaxRounding, ScatteredLayoutsMatchTheReferenceOverManyFrames) {
  const struct {
    uint32_t count, seed;
    float radius;
    int frames;
  } cases[] = {{20, 1, 1.0f, 60}, {250, 2, 0.5f, 40}, {250, 3, 3.0f, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " discs, seed " << c.seed);
    compareFrames(scattered(c.count, c.seed, c.radius), c.frames);
  }
}

}  // namespace
