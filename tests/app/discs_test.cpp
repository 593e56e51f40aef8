// The discs' set-up and the hue-to-colour conversion it uses.
#include <gtest/gtest.h>

#include "app/discs.h"
#include "core/heap.h"

namespace {

uint32_t red(uint32_t c) { return (c >> 16) & 0xFF; }
uint32_t green(uint32_t c) { return (c >> 8) & 0xFF; }
uint32_t blue(uint32_t c) { return c & 0xFF; }

TEST(HsvTest, KnownHues) {
  struct Case {
    float hue;
    uint32_t rgb;
  };
  // 0.7 x 255 is 178.5 in single precision and rounds to the even 178; 0.35 x 255 gives 89.
  const Case cases[] = {
      {0.0f, 0x00B25959u}, {1.0f, 0x00B25959u}, {0.5f, 0x0059B2B2u},
      {1.0f / 3.0f, 0x0059B259u}, {2.0f / 3.0f, 0x005959B2u},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hsvToRgb(c.hue, 0.5f, 0.7f), c.rgb) << c.hue;
}

TEST(HsvTest, EverySectorStaysInTheRangeOfTheValue) {
  for (int i = 0; i < 600; ++i) {
    const float hue = static_cast<float>(i) / 600.0f;
    const uint32_t c = hsvToRgb(hue, 0.5f, 0.7f);
    EXPECT_EQ(c >> 24, 0u);
    for (uint32_t channel : {red(c), green(c), blue(c)}) {
      EXPECT_GE(channel, 89u) << hue;
      EXPECT_LE(channel, 178u) << hue;
    }
  }
  // Sector by sector, the channel at the full value and the one at the floor.
  EXPECT_EQ(hsvToRgb(0.25f, 0.5f, 0.7f), 0x0086B259u);  // sector 1: q, v, p
  EXPECT_EQ(hsvToRgb(0.75f, 0.5f, 0.7f), 0x008659B2u);  // sector 4: t, p, v
  EXPECT_EQ(hsvToRgb(0.9f, 0.5f, 0.7f), 0x00B2598Fu);   // sector 5: v, p, q
}

class DiscSetTest : public ::testing::Test {
 protected:
  void TearDown() override { kxHeapFailNone(); }
};

TEST_F(DiscSetTest, EachDiscTakesSevenDrawsInOrder) {
  DiscSet discs;
  EXPECT_EQ(discs.discCount, 0u);
  kxRandom draws = discs.random;  // the same state, drawn by hand
  discs.setUpDiscs();
  ASSERT_EQ(discs.discCount, 250u);
  ASSERT_EQ(discs.positions.Count(), 250u);
  ASSERT_EQ(discs.radii.Count(), 250u);
  ASSERT_EQ(discs.colours.Count(), 250u);
  EXPECT_EQ(discs.workPositions.Count(), 0u);
  EXPECT_EQ(discs.workRadii.Count(), 0u);
  for (uint32_t i = 0; i < 250; ++i) {
    float u[8];
    for (int k = 1; k <= 7; ++k) u[k] = draws.nextUnit();  // draw 7i + k
    SCOPED_TRACE(i);
    EXPECT_EQ(discs.positions[i].x, u[2] * 50.0f);
    EXPECT_EQ(discs.positions[i].y, u[1] * 50.0f);
    EXPECT_EQ(discs.radii[i], u[5]);
    EXPECT_EQ(discs.colours[i], 0xFF000000u | hsvToRgb(u[7], 0.5f, 0.7f));
    EXPECT_LT(discs.positions[i].x, 50.0f);
    EXPECT_LT(discs.positions[i].y, 50.0f);
    const uint32_t c = discs.colours[i];
    for (uint32_t channel : {red(c), green(c), blue(c)}) {
      EXPECT_GE(channel, 89u);
      EXPECT_LE(channel, 178u);
    }
  }
  EXPECT_EQ(discs.random.next(), draws.next());  // exactly 1750 draws were taken
}

TEST_F(DiscSetTest, TwoSetUpsFromOneStateAreEqual) {
  DiscSet a, b;
  b.random = a.random;
  a.setUpDiscs();
  b.setUpDiscs();
  for (uint32_t i = 0; i < 250; ++i) {
    EXPECT_EQ(a.positions[i].x, b.positions[i].x);
    EXPECT_EQ(a.positions[i].y, b.positions[i].y);
    EXPECT_EQ(a.radii[i], b.radii[i]);
    EXPECT_EQ(a.colours[i], b.colours[i]);
  }
}

TEST_F(DiscSetTest, WithoutStorageThereAreNoDiscs) {
  // Each of the three arrays in turn cannot be sized.
  for (uint64_t refused = 1; refused <= 3; ++refused) {
    SCOPED_TRACE(refused);
    const int64_t live = kxHeapLive();
    {
      DiscSet discs;
      kxHeapFailAt(refused);
      discs.setUpDiscs();
      kxHeapFailNone();
      EXPECT_EQ(discs.discCount, 0u);
      EXPECT_EQ(discs.positions.Count(), 0u);
      EXPECT_EQ(discs.radii.Count(), 0u);
      EXPECT_EQ(discs.colours.Count(), 0u);
    }
    EXPECT_EQ(kxHeapLive(), live);
  }
}

}  // namespace
