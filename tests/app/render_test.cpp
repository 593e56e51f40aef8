// Fitting the layout to the surface and drawing discs: the floor, the rim radii, the blend,
// clipping, very large discs and random discs against the plain wide-integer model.
#include "app/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "app/discs.h"
#include "draw/surface.h"
#include "tests/support/headless_test.h"
#include "render_reference.h"

namespace {

constexpr uint32_t kGround = 0xEEEEEEEEu;

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override { headless::reset(); }
};

// The tests that draw discs.
class RenderDiscTest : public RenderTest {};

std::vector<uint32_t> pixelsOf(const kxSurface& s) {
  return std::vector<uint32_t>(s.Pixels(), s.Pixels() + s.Width() * s.Height());
}

TEST_F(RenderTest, FixedFloorRoundsToSixteenFractionalBitsFirst) {
  const struct {
    double v;
    int64_t floor;
  } cases[] = {
      {-0.5, -1},
      {4 - std::ldexp(1.0, -10), 3},
      {4 - std::ldexp(1.0, -20), 4},  // rounds up to 4 before the floor
      {0.0, 0},
      {-std::ldexp(1.0, -20), 0},
      {2.5, 2},
      {32767.75, 32767},
      {40000.5, 40000},  // beyond 32768 the 16.16 word would wrap
      {-40000.25, -40001},
      {1e9, 1000000000},
  };
  for (const auto& c : cases) EXPECT_EQ(fixedFloor(c.v), c.floor) << c.v;
}

TEST_F(RenderTest, RimRadiiAndRamp) {
  const struct {
    float r;
    int64_t outer, inner;
    int32_t ramp;
  } cases[] = {
      {5.0f, 6400, 2304, 16},
      {1.0f, 256, 256, 0},  // no rim
      {0.5f, 64, 0, 1024},  // below 1 there is no inner circle
      {0.0f, 0, 0, 0},
      {6000.0f, 9216000000, 9209857024, 0},  // beyond 32 bits; above 65 px the ramp is 0
  };
  for (const auto& c : cases) {
    const DiscRim rim = discRim(c.r);
    EXPECT_EQ(rim.outer, c.outer) << c.r;
    EXPECT_EQ(rim.inner, c.inner) << c.r;
    EXPECT_EQ(rim.ramp, c.ramp) << c.r;
  }
}

// A radius-5 disc (ramp 16) placed so that one pixel's corner gets a chosen coverage.
TEST_F(RenderDiscTest, BlendsTheRimOverTheGround) {
  const uint32_t colour = 0xFF4080C0u;  // alpha 255, red 64, green 128, blue 192
  const struct {
    Point2 centre;
    int32_t x, y;
    uint32_t expected;
  } cases[] = {
      {{10.0f, 10.0f}, 11, 14, 0xF697B7D7u},     // offsets (16, -64): coverage 128
      {{9.25f, 14.9375f}, 10, 10, kGround},      // offsets (12, 79): coverage 0
      {{10.0f, 10.0625f}, 13, 10, 0xFF4180C1u},  // offsets (48, 1): coverage 255
  };
  for (const auto& c : cases) {
    kxSurface s(20, 20);
    s.Fill(kGround, kxWholeArea);
    drawDisc(s, c.centre, 5.0f, colour);
    EXPECT_EQ(s.Pixels()[c.y * 20 + c.x], c.expected) << c.x << "," << c.y;
  }
}

TEST_F(RenderDiscTest, RadiusOneHasNoRim) {
  const uint32_t colour = 0xFF123456u;
  kxSurface s(12, 12);
  s.Fill(kGround, kxWholeArea);
  const Point2 centre = {5.5f, 5.25f};  // sixteenths: every offset is exact
  drawDisc(s, centre, 1.0f, colour);
  int32_t solid = 0;
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 12; ++x) {
      const double ex = x - centre.x, ey = y - centre.y;
      const bool inside = ex * ex + ey * ey < 1.0;
      solid += inside;
      EXPECT_EQ(s.Pixels()[y * 12 + x], inside ? colour : kGround) << x << "," << y;
    }
  EXPECT_EQ(solid, 4);
}

TEST_F(RenderDiscTest, BelowRadiusOneOnlyACornerAtTheCentreIsSolid) {
  const uint32_t colour = 0xFF123456u;
  const struct {
    Point2 centre;
    bool solid;  // whether pixel (3, 4) takes the colour exactly
  } cases[] = {
      {{3.0f, 4.0f}, true},
      {{3.03f, 4.05f}, true},  // within 1/16 pixel: offsets truncate to 0
      {{2.9f, 4.0f}, false},   // offset -1.6 sixteenths: blended only
      {{3.0f, 4.07f}, false},
  };
  for (const auto& c : cases) {
    kxSurface s(8, 8);
    s.Fill(kGround, kxWholeArea);
    drawDisc(s, c.centre, 0.6f, colour);
    for (int32_t i = 0; i < 64; ++i)
      EXPECT_EQ(s.Pixels()[i] == colour, c.solid && i == 4 * 8 + 3)
          << c.centre.x << "," << c.centre.y << " pixel " << i;
  }
}

TEST_F(RenderDiscTest, DiscsOutsideTheSurfaceAreClipped) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    Point2 centre;
    float r;
    bool drawsSomething;
  } cases[] = {
      {{15.0f, 6.0f}, 5.0f, true},  // past the right edge: must not wrap into the next row
      {{0.5f, 11.5f}, 4.0f, true},  {{8.0f, -3.0f}, 6.0f, true},   {{-20.0f, 6.0f}, 5.0f, false},
      {{40.0f, 6.0f}, 5.0f, false}, {{8.0f, -20.0f}, 5.0f, false}, {{8.0f, 40.0f}, 5.0f, false},
      {{-7.0f, 6.0f}, 5.0f, false},  // the last column would be -1
      {{nan, 6.0f}, 5.0f, false},   {{8.0f, 6.0f}, nan, false},    {{8.0f, inf}, 5.0f, false},
      {{8.0f, 6.0f}, inf, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.centre.x << "," << c.centre.y << " r " << c.r);
    kxSurface s(16, 12);
    s.Fill(kGround, kxWholeArea);
    std::vector<uint32_t> expected = pixelsOf(s);
    if (c.drawsSomething)
      reference::drawDisc(expected, 16, 12, c.centre.x, c.centre.y, c.r, 0xFF336699u);
    drawDisc(s, c.centre, c.r, 0xFF336699u);
    EXPECT_EQ(pixelsOf(s), expected);
    EXPECT_EQ(pixelsOf(s) != std::vector<uint32_t>(16 * 12, kGround), c.drawsSomething);
  }
}

// Squared distances in 1/256 pixel² pass 32 bits once a pixel is ~2000 px from the centre,
// and the outer radius once r passes ~2900 px.
TEST_F(RenderDiscTest, LargeDiscsMatchTheWideIntegerModel) {
  const struct {
    Point2 centre;
    float r;
  } cases[] = {
      {{-5000.0f, 32.0f}, 6000.0f},   // the surface lies well inside
      {{-5970.25f, 32.5f}, 6000.0f},  // the rim crosses the surface
      {{32.0f, 32.0f}, 6000.0f},
      {{32.0f, 9000.0f}, 8990.0f},
      {{40031.0f, -40001.0f}, 56591.0f},  // centre beyond the 16.16 range
      {{-3000.0f, -3000.0f}, 4300.0f},
      {{-3000.0f, 32.0f}, 40000.0f},  // a 16.16 left edge would wrap to the right of the surface
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.centre.x << "," << c.centre.y << " r " << c.r);
    kxSurface s(64, 64);
    s.Fill(kGround, kxWholeArea);
    std::vector<uint32_t> expected = pixelsOf(s);
    reference::drawDisc(expected, 64, 64, c.centre.x, c.centre.y, c.r, 0xFF4080C0u);
    drawDisc(s, c.centre, c.r, 0xFF4080C0u);
    EXPECT_EQ(pixelsOf(s), expected);
    EXPECT_NE(expected, std::vector<uint32_t>(64 * 64, kGround));
  }
}

TEST_F(RenderDiscTest, RandomDiscsMatchTheWideIntegerModel) {
  std::mt19937 gen(20240611u);
  auto uniform = [&gen](double lo, double hi) {
    return static_cast<float>(lo + (hi - lo) * (gen() / 4294967296.0));
  };
  const int32_t w = 64, h = 48;
  kxSurface s(w, h);
  s.Fill(kGround, kxWholeArea);
  std::vector<uint32_t> expected = pixelsOf(s);
  for (int i = 0; i < 400; ++i) {
    const Point2 centre = {uniform(-30, 94), uniform(-30, 78)};
    const float r = i % 3 == 0 ? uniform(0, 1) : uniform(1, 40);  // a third below one pixel
    const uint32_t colour = i % 4 == 0 ? gen() : (gen() | 0xFF000000u);
    reference::drawDisc(expected, w, h, centre.x, centre.y, r, colour);
    drawDisc(s, centre, r, colour);
  }
  EXPECT_EQ(pixelsOf(s), expected);
}

TEST_F(RenderDiscTest, ASurfaceWithoutPixelsIsNotDrawnInto) {
  headless::failCall("CreateDIBSection");
  kxSurface refused(16, 16);
  ASSERT_FALSE(refused.Ok());
  kxSurface empty(0, 16);
  drawDisc(refused, {8.0f, 8.0f}, 6.0f, 0xFF000000u);
  drawDisc(empty, {8.0f, 8.0f}, 6.0f, 0xFF000000u);
  EXPECT_EQ(refused.Pixels(), nullptr);
}

TEST_F(RenderTest, FitPlacesTheBoxAtTheTopLeftAndFillsOneSide) {
  const struct {
    std::vector<Point2> centres;
    std::vector<float> radii;
    float width, height;
    bool widthReached;
  } cases[] = {
      {{{10, 10}, {40, 12}, {25, 30}}, {3, 5, 2.5f}, 512, 512, true},
      {{{10, 10}, {40, 12}, {25, 30}}, {3, 5, 2.5f}, 800, 300, false},
      {{{3.5f, 47}, {48, 2}, {20, 20}, {-1, 30}}, {1, 2, 7, 0.25f}, 300, 800, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    DiscSet discs;
    discs.discCount = static_cast<uint32_t>(c.centres.size());
    discs.positions.SetCount(discs.discCount);
    discs.radii.SetCount(discs.discCount);
    for (uint32_t i = 0; i < discs.discCount; ++i) {
      discs.positions[i] = c.centres[i];
      discs.radii[i] = c.radii[i];
    }
    discs.fitToSurface(c.width, c.height);
    ASSERT_EQ(discs.workPositions.Count(), discs.discCount);
    ASSERT_EQ(discs.workRadii.Count(), discs.discCount);
    double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
    const double scale = discs.workRadii[0] / discs.radii[0];
    for (uint32_t i = 0; i < discs.discCount; ++i) {
      const double x = discs.workPositions[i].x, y = discs.workPositions[i].y,
                   r = discs.workRadii[i];
      minX = std::min(minX, x - r);
      minY = std::min(minY, y - r);
      maxX = std::max(maxX, x + r);
      maxY = std::max(maxY, y + r);
      EXPECT_NEAR(r / discs.radii[i], scale, scale * 1e-6);  // one scale: discs stay round
      EXPECT_NEAR(x - discs.workPositions[0].x, (c.centres[i].x - c.centres[0].x) * scale, 1e-3);
    }
    EXPECT_NEAR(minX, 0.0, 1e-3);
    EXPECT_NEAR(minY, 0.0, 1e-3);
    if (c.widthReached) {
      EXPECT_NEAR(maxX, c.width, 1e-3);
      EXPECT_LE(maxY, c.height + 1e-3);
    } else {
      EXPECT_NEAR(maxY, c.height, 1e-3);
      EXPECT_LE(maxX, c.width + 1e-3);
    }
  }
}

}  // namespace
