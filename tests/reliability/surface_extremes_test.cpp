// Surfaces at the extremes: frames on a 12000 x 12000 surface, where squared distances inside a
// disc pass 32 bits, match the plain wide-integer model pixel for pixel; and a scene whose
// bitmap the system would not make draws nothing, presents nothing and draws again once a
// resize gets it a bitmap.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/discs.h"
#include "app/render_reference.h"
#include "app/scene.h"
#include "core/mem.h"
#include "core/rect.h"
#include "draw/surface.h"
#include "tests/support/headless_test.h"
#include "window/drawable.h"
#include "window/startup.h"
#include "window/window.h"

namespace {

constexpr uint32_t kGround = 0xEEEEEEEEu;

class SurfaceExtremes : public testing::Test {
 protected:
  void SetUp() override {
    headless::reset();
    headless::rewindRand(750);  // as after the process-wide generator
    kxStopRequested = false;
    kxWindowCount = 0;
    firstFrame = true;
    kxStartup(reinterpret_cast<PlInstance>(uintptr_t{0x400000}));
  }
  void TearDown() override {
    kxShutdown();
    kxStopRequested = false;
    kxWindowCount = 0;
    firstFrame = true;
  }
};

// The frame of the scene without its window: clear, relax, fit, draw.
TEST_F(SurfaceExtremes, HugeFramesMatchTheWideIntegerModel) {
  const int32_t side = 12000;
  DiscSet discs;
  discs.setUpDiscs();
  kxSurface surface(side, side);
  ASSERT_NE(surface.Pixels(), nullptr);
  std::vector<uint32_t> expected;
  bool wideDistances = false;
  for (int frame = 1; frame <= 40; ++frame) {
    ASSERT_EQ(discs.relaxDiscs(side), 0);
    if (frame != 1 && frame != 2 && frame != 40) continue;  // only the state matters in between
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    surface.Fill(kGround, kxWholeArea);
    discs.fitToSurface(static_cast<float>(side), static_cast<float>(side));
    expected.assign(static_cast<size_t>(side) * side, kGround);
    for (uint32_t i = 0; i < discs.discCount; ++i) {
      drawDisc(surface, discs.workPositions[i], discs.workRadii[i], discs.colours[i]);
      reference::drawDisc(expected, side, side, discs.workPositions[i].x, discs.workPositions[i].y,
                          discs.workRadii[i], discs.colours[i]);
      // Beyond ~2048 px the squared distance of the corners of the disc's box, in 1/256 px^2,
      // no longer fits 32 bits.
      wideDistances |= discs.workRadii[i] > 2048.0f;
    }
    ASSERT_EQ(std::memcmp(surface.Pixels(), expected.data(), expected.size() * sizeof(uint32_t)),
              0);
  }
  EXPECT_TRUE(wideDistances) << "no frame had a disc large enough to need wide distances";
}

TEST_F(SurfaceExtremes, SceneWithoutABitmapDrawsNothingUntilAResizeMakesOne) {
  // The 1 x 1 bitmap of a new drawable is made; the one of the window's client size is not.
  headless::failCall("CreateDIBSection", 1, 1);
  {
    DiscScene scene;
    ASSERT_NE(scene.window, nullptr);
    const PlWindow window = scene.window->SystemWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(scene.bitmap, nullptr);
    const kxSurface& surface = *scene.bitmap->GetSurface();
    EXPECT_FALSE(surface.Ok());
    EXPECT_EQ(surface.Pixels(), nullptr);
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> shown = headless::windowPixels(window, &width, &height);

    headless::clearCalls();
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(scene.tick(0.0f), DiscScene::kWaitMs);
    EXPECT_TRUE(headless::callsNamed("BitBlt").empty());
    EXPECT_EQ(headless::windowPixels(window, &width, &height), shown);

    // A new client size makes the bitmap, and the frames are drawn and shown again.
    headless::userResize(window, 300, 200);
    ASSERT_NE(surface.Pixels(), nullptr);
    headless::clearCalls();
    EXPECT_EQ(scene.tick(0.0f), 0);
    EXPECT_EQ(headless::callsNamed("BitBlt").size(), 1u);
    bool discs = false;
    for (uint32_t p : headless::windowPixels(window, &width, &height)) discs |= p != 0xEEEEEEu;
    EXPECT_TRUE(discs);

    // Refused again on the next resize: the old bitmap is gone, nothing is drawn or shown.
    headless::failCall("CreateDIBSection");
    const std::vector<uint32_t> before = headless::windowPixels(window, &width, &height);
    headless::userResize(window, 400, 300);
    EXPECT_EQ(surface.Pixels(), nullptr);
    headless::clearCalls();
    EXPECT_EQ(scene.tick(0.0f), DiscScene::kWaitMs);
    EXPECT_TRUE(headless::callsNamed("BitBlt").empty());

    // Now and then the scene makes the bitmap again; once memory allows, the frames go on.
    headless::clearFailures();
    int32_t result = DiscScene::kWaitMs;
    int looks = 0;
    while (result == DiscScene::kWaitMs && looks < 2 * DiscScene::kWaitsPerRetry) {
      result = scene.tick(0.0f);
      ++looks;
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(looks, DiscScene::kWaitsPerRetry);
    EXPECT_NE(surface.Pixels(), nullptr);
    EXPECT_EQ(headless::callsNamed("BitBlt").size(), 1u);
    headless::userClose(window);
  }
  EXPECT_EQ(headless::liveGdiObjects(), 0);
}

}  // namespace
