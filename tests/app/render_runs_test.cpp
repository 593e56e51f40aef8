// The renderer's rows as runs (rim groups of a vector's pixels, solid spans filled whole, rows
// that miss skipped) against the plain wide-integer model: wide and narrow surfaces, discs from
// sub-pixel to hundreds of pixels, any alpha, and discs on both sides of the size where squared
// distances stop fitting 32 bits.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "app/discs.h"
#include "core/rect.h"
#include "draw/surface.h"
#include "tests/support/headless_test.h"
#include "render_reference.h"

namespace {

constexpr uint32_t kGround = 0xEEEEEEEEu;

class RenderRunsTest : public ::testing::Test {
 protected:
  void SetUp() override { headless::reset(); }

  // Draws the same disc with the renderer and the model onto the same ground; equal pixels.
  static void expectSame(kxSurface& s, std::vector<uint32_t>& model, Point2 c, float r,
                         uint32_t colour) {
    reference::drawDisc(model, s.Width(), s.Height(), c.x, c.y, r, colour);
    drawDisc(s, c, r, colour);
    ASSERT_EQ(std::vector<uint32_t>(s.Pixels(), s.Pixels() + s.Width() * s.Height()), model)
        << "disc at " << c.x << "," << c.y << " radius " << r << " colour " << std::hex << colour;
  }
};

TEST_F(RenderRunsTest, RandomDiscsOnWideAndNarrowSurfaces) {
  const struct {
    int32_t width, height;
    float largest;
  } surfaces[] = {{301, 37, 260.0f}, {5, 120, 40.0f}, {3, 3, 4.0f}, {1, 1, 2.0f}, {64, 64, 12.0f}};
  std::mt19937 gen(7u);
  auto uniform = [&gen](double lo, double hi) {
    return static_cast<float>(lo + (hi - lo) * (gen() / 4294967296.0));
  };
  for (const auto& size : surfaces) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    kxSurface s(size.width, size.height);
    s.Fill(kGround, kxWholeArea);
    std::vector<uint32_t> model(static_cast<size_t>(size.width) * size.height, kGround);
    for (int i = 0; i < 300; ++i) {
      const float m = size.largest;
      const Point2 c = {uniform(-m, size.width + m), uniform(-m, size.height + m)};
      const float r = i % 4 == 0 ? uniform(0, 1.5) : uniform(1, m);
      const uint32_t colour = i % 3 == 0 ? gen() : (gen() | 0xFF000000u);
      expectSame(s, model, c, r, colour);
    }
  }
}

// Squared distances (1/256 px²) stop fitting 32 bits 4096 px from the centre: boxes whose
// farthest corner lies just within or beyond that (a box 2 px wider than the disc reaches past
// it while the disc's rim is still inside), and outer radii on both sides of it.
TEST_F(RenderRunsTest, DiscsAroundTheLimitOfThirtyTwoBits) {
  const struct {
    Point2 centre;
    float r;
  } cases[] = {
      {{-4001.85f, 40.0f}, 4095.0f}, {{-4000.2f, 30.5f}, 4091.0f}, {{-2900.0f, -2900.0f}, 4095.0f},
      {{-4000.5f, 40.0f}, 4095.9f},  {{-4000.5f, 40.0f}, 4096.1f}, {{20.5f, -4040.1f}, 4095.5f},
  };
  for (const auto& c : cases) {
    kxSurface s(120, 80);
    s.Fill(kGround, kxWholeArea);
    std::vector<uint32_t> model(120 * 80, kGround);
    expectSame(s, model, c.centre, c.r, 0xFF4080C0u);
    expectSame(s, model, c.centre, c.r - 1.5f, 0x80C04020u);  // a rim over the first one
  }
}

// Discs up to 256 px take their row runs from single-precision roots, larger ones from double
// roots: radii on both sides of that size, whose roots reach the largest values the single
// precision takes, at sub-pixel centres, each with every row of its left half on the surface.
TEST_F(RenderRunsTest, DiscsAroundTheLimitOfSinglePrecisionRoots) {
  const struct {
    float dx, dy;
    float r;
  } cases[] = {{0.3f, 0.7f, 255.99f}, {0.0f, 0.0f, 256.0f}, {0.5f, 0.25f, 256.0f},
               {0.9f, 0.1f, 256.01f}, {0.0f, 0.5f, 254.6f}, {0.75f, 0.0f, 257.3f}};
  for (const auto& c : cases) {
    kxSurface s(40, 530);
    s.Fill(kGround, kxWholeArea);
    std::vector<uint32_t> model(40 * 530, kGround);
    const Point2 centre = {c.r + 2.0f + c.dx, 264.0f + c.dy};
    expectSame(s, model, centre, c.r, 0xFF4080C0u);
    expectSame(s, model, {centre.x - 20.0f, centre.y}, c.r, 0x80C04020u);  // rims over solid
  }
  // Radius 258.125: its inner limit is 4098², so one sixteenth of a pixel off the centre row
  // the solid root is of 4098² - 1, which single precision would round to 4098²; at sub-pixel
  // offset 0 that paints the pixel just outside the solid run solid.
  for (int k = 0; k < 16; ++k) {
    kxSurface s(40, 530);
    s.Fill(kGround, kxWholeArea);
    std::vector<uint32_t> model(40 * 530, kGround);
    expectSame(s, model, {260.125f + k / 16.0f, 264.0625f}, 258.125f, 0xFF4080C0u);
  }
}

// Rows whose rims are about a vector's pixels long, on both sides of that length (each rim one
// group of lanes, or several and single pixels), with pixels exactly on the solid limit
// (radius 2 + 5, 2 + 10, 2 + 13 about a pixel corner: a corner 3-4-5, 6-8-10 or 5-12-13 away
// has d2 = inner) and exactly on the outer limit (radius 5, 10, 13: d2 = outer, not drawn), at
// corner, half-pixel and sixteenth offsets, on a surface whose right edge cuts some rows.
TEST_F(RenderRunsTest, ShortRimsWithPixelsOnTheLimits) {
  const float radii[] = {2.5f, 3.0f, 3.75f, 4.0f, 4.5f, 5.0f,  5.5f,  6.0f,  7.0f,
                         8.25f, 10.0f, 11.0f, 12.0f, 13.0f, 14.5f, 15.0f, 20.0f};
  const float offsets[] = {0.0f, 0.5f, 0.0625f, 0.9375f};
  for (float r : radii) {
    for (float ox : offsets) {
      for (float oy : offsets) {
        kxSurface s(46, 46);
        s.Fill(kGround, kxWholeArea);
        std::vector<uint32_t> model(46 * 46, kGround);
        expectSame(s, model, {22.0f + ox, 22.0f + oy}, r, 0xFF4080C0u);
        expectSame(s, model, {40.0f + ox, 25.0f + oy}, r, 0x80C04020u);  // over it, cut
      }
    }
  }
}

}  // namespace
