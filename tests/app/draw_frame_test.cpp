// The frame's pixels drawn share by share, on one thread and on several, against the ground
// filled and every disc drawn one after another by the plain wide-integer model: same words,
// whatever the thread count, the surface's shape, the number of discs and their sizes and
// overlaps, and for the program's own frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "app/discs.h"
#include "draw/surface.h"
#include "platform/common/parallel.h"
#include "tests/support/headless_test.h"
#include "render_reference.h"

namespace {

constexpr uint32_t kGround = 0xEEEEEEEEu;

class DrawFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::reset();
    saved = plParallelThreads();
  }
  void TearDown() override { plSetParallelThreads(saved); }
  int32_t saved = 1;
};

// Random discs in the working copies, reaching past every edge of a width x height surface.
void scatter(DiscSet& discs, int32_t width, int32_t height, uint32_t count, float largest,
             std::mt19937& gen) {
  auto uniform = [&gen](double lo, double hi) {
    return static_cast<float>(lo + (hi - lo) * (gen() / 4294967296.0));
  };
  discs.discCount = count;
  if (count == 0) return;
  ASSERT_TRUE(discs.workPositions.SetCount(count));
  ASSERT_TRUE(discs.workRadii.SetCount(count));
  ASSERT_TRUE(discs.colours.SetCount(count));
  for (uint32_t i = 0; i < count; ++i) {
    discs.workPositions[i] = {uniform(-largest, width + largest), uniform(-largest, height + largest)};
    // Mostly small discs, some sub-pixel, a few large ones, and a few of small negative radius
    // (which still cover a pixel or two).
    const double pick = uniform(0, 1);
    discs.workRadii[i] = pick < 0.03  ? uniform(-1.5, 0)
                         : pick < 0.1 ? uniform(0, 1.5)
                         : pick < 0.9 ? uniform(1, 30)
                                      : uniform(30, largest);
    discs.colours[i] = static_cast<uint32_t>(gen()) | (i % 3 == 0 ? 0xFF000000u : 0u);
  }
}

TEST_F(DrawFrameTest, BandsDrawnByManyThreadsEqualTheDiscsDrawnInTurn) {
  const struct {
    int32_t width, height;
    float largest;
    uint32_t discs;
  } surfaces[] = {{512, 512, 120.0f, 250}, {333, 777, 200.0f, 250}, {7, 3000, 40.0f, 250},
                  {1000, 17, 60.0f, 250},  {1, 1, 3.0f, 250},       {64, 65, 500.0f, 250},
                  // More discs than a band sets up at once, and none at all.
                  {300, 200, 40.0f, 700},  {50, 40, 10.0f, 0},
                  // Discs far larger than the surface, whose distances pass 32 bits.
                  {90, 70, 9000.0f, 40}};
  std::mt19937 gen(11u);
  for (const auto& size : surfaces) {
    DiscSet discs;
    scatter(discs, size.width, size.height, size.discs, size.largest, gen);
    std::vector<uint32_t> model(static_cast<size_t>(size.width) * size.height, kGround);
    for (uint32_t i = 0; i < discs.discCount; ++i)
      reference::drawDisc(model, size.width, size.height, discs.workPositions[i].x,
                          discs.workPositions[i].y, discs.workRadii[i], discs.colours[i]);
    for (int32_t threads : {1, 3, 8}) {
      SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << ", " << size.discs
                                      << " discs, " << threads << " threads");
      plSetParallelThreads(threads);
      kxSurface s(size.width, size.height);
      s.Fill(0x12345678u, kxWholeArea);  // the frame's ground must replace whatever was there
      drawFrame(s, kGround, discs);
      ASSERT_EQ(std::vector<uint32_t>(s.Pixels(), s.Pixels() + model.size()), model);
    }
  }
}

// Discs whose edge passes a band's boundary by a fraction of a pixel: a disc ending just above
// a boundary still colours the first row below it, where the row's offset, cut toward zero,
// comes out inside the radius.
TEST_F(DrawFrameTest, DiscsJustReachingPastABandBoundaryAreDrawnInBothBands) {
  DiscSet discs;
  const float radii[] = {10.03f, 7.51f, 3.26f};
  discs.discCount = 0;
  ASSERT_TRUE(discs.workPositions.SetCount(24));
  ASSERT_TRUE(discs.workRadii.SetCount(24));
  ASSERT_TRUE(discs.colours.SetCount(24));
  for (float boundary : {16.0f, 32.0f, 48.0f, 64.0f})
    for (float r : radii)
      for (float side : {-1.0f, 1.0f}) {
        const uint32_t i = discs.discCount++;
        discs.workPositions[i] = {8.0f + 17.0f * static_cast<float>(i % 7),
                                  boundary + side * (r + 0.01f)};
        discs.workRadii[i] = r;
        discs.colours[i] = 0xFF000000u | (0x00123456u * (i + 1));
      }
  std::vector<uint32_t> model(128 * 128, kGround);
  for (uint32_t i = 0; i < discs.discCount; ++i)
    reference::drawDisc(model, 128, 128, discs.workPositions[i].x, discs.workPositions[i].y,
                        discs.workRadii[i], discs.colours[i]);
  for (int32_t threads : {1, 2, 4}) {  // bands of 64, 32 and 16 rows
    SCOPED_TRACE(testing::Message() << threads << " threads");
    plSetParallelThreads(threads);
    kxSurface s(128, 128);
    drawFrame(s, kGround, discs);
    ASSERT_EQ(std::vector<uint32_t>(s.Pixels(), s.Pixels() + model.size()), model);
  }
}

// The program's frames, relaxed and fitted as the tick does it, drawn with the threads the size
// picks and on one thread, against the model, frame after frame on square, odd and wide
// surfaces.
TEST_F(DrawFrameTest, TheProgramsFramesEqualTheModelFrameAfterFrame) {
  const struct {
    int32_t width, height, frames;
  } surfaces[] = {{512, 512, 120}, {510, 487, 60}, {1920, 1080, 12}, {97, 301, 60}};
  for (const auto& size : surfaces) {
    DiscSet discs;
    discs.setUpDiscs();
    kxSurface s(size.width, size.height);
    std::vector<uint32_t> model(static_cast<size_t>(size.width) * size.height);
    for (int32_t frame = 1; frame <= size.frames; ++frame) {
      ASSERT_EQ(discs.relaxDiscs(size.height), 0);
      discs.fitToSurface(static_cast<float>(size.width), static_cast<float>(size.height));
      std::fill(model.begin(), model.end(), kGround);
      for (uint32_t i = 0; i < discs.discCount; ++i)
        reference::drawDisc(model, size.width, size.height, discs.workPositions[i].x,
                            discs.workPositions[i].y, discs.workRadii[i], discs.colours[i]);
      for (int32_t threads : {0, 1, 3}) {
        plSetParallelThreads(threads);
        drawFrame(s, kGround, discs);
        ASSERT_EQ(std::vector<uint32_t>(s.Pixels(), s.Pixels() + model.size()), model)
            << size.width << "x" << size.height << " frame " << frame << ", threads " << threads;
      }
    }
  }
}

TEST_F(DrawFrameTest, ADiscsRowsInPiecesEqualTheWholeDisc) {
  std::mt19937 gen(5u);
  for (int i = 0; i < 200; ++i) {
    const float r = static_cast<float>(gen() % 4000) / 100.0f;
    const Point2 c = {static_cast<float>(gen() % 9000) / 100.0f - 10.0f,
                      static_cast<float>(gen() % 9000) / 100.0f - 10.0f};
    const uint32_t colour = static_cast<uint32_t>(gen());
    kxSurface whole(70, 70), pieces(70, 70);
    whole.Fill(kGround, kxWholeArea);
    pieces.Fill(kGround, kxWholeArea);
    drawDisc(whole, c, r, colour);
    const int32_t cut = static_cast<int32_t>(gen() % 71);
    drawDiscRows(pieces, c, r, colour, cut, 70);
    drawDiscRows(pieces, c, r, colour, 0, cut);
    ASSERT_EQ(std::vector<uint32_t>(whole.Pixels(), whole.Pixels() + 4900),
              std::vector<uint32_t>(pieces.Pixels(), pieces.Pixels() + 4900))
        << "disc at " << c.x << "," << c.y << " radius " << r << " cut at row " << cut;
  }
}

TEST_F(DrawFrameTest, ASurfaceWithoutPixelsIsLeftAlone) {
  DiscSet discs;
  std::mt19937 gen(3u);
  scatter(discs, 10, 10, 5, 5.0f, gen);
  kxSurface empty(0, 0);
  drawFrame(empty, kGround, discs);  // must not write anywhere
  EXPECT_EQ(empty.Pixels(), nullptr);
}

}  // namespace
