// Headless bit-block transfers of blocks wider than a few words, against a per-pixel model:
// clipping on every side, source offsets, and the alpha byte a window's pixels drop.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "tests/support/headless_test.h"

namespace {

// A 32-bit DIB section, rows top-down or bottom-up, selected into a new memory DC.
PlDC memoryDCOrdered(int32_t width, int32_t height, bool topDown, uint32_t** pixels) {
  PlBitmapInfoHeader h = {};
  h.size = 40;
  h.width = width;
  h.height = topDown ? -height : height;
  h.planes = 1;
  h.bitCount = 32;
  void* bits = nullptr;
  PlGdiObject dib = plCreateDIBSection(nullptr, &h, PL_DIB_RGB_COLORS, &bits, nullptr, 0);
  PlDC dc = plCreateCompatibleDC(nullptr);
  plSelectObject(dc, dib);
  *pixels = static_cast<uint32_t*>(bits);
  return dc;
}

class BlitTest : public ::testing::Test {
 protected:
  void SetUp() override { headless::reset(); }
  void TearDown() override { headless::reset(); }

  // A top-down 32-bit DIB section selected into a new memory DC.
  static PlDC memoryDC(int32_t width, int32_t height, uint32_t** pixels) {
    return memoryDCOrdered(width, height, true, pixels);
  }

  // A borderless window whose client area is width x height; null when it cannot be made.
  static PlWindow popup(int32_t width, int32_t height) {
    PlWindowClass c = {};
    c.procedure = &plDefWindowProc;
    c.className = "blit";
    if (plRegisterClass(&c) == 0) return nullptr;
    headless::setFrameInsets(0, 0, 0, 0);
    return plCreateWindow(0, "blit", "b", PL_WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                          nullptr, nullptr);
  }
};

struct Block {
  int32_t x, y, width, height, sx, sy;
};
// Blocks inside, past every edge of the target and of the source, and one missing both.
const Block kBlocks[] = {
    {0, 0, 19, 7, 0, 0},   {3, 2, 9, 4, 5, 1},   {-3, 1, 19, 5, 0, 0}, {6, -2, 19, 9, 2, 0},
    {0, 0, 19, 7, -4, -1}, {2, 1, 30, 3, 11, 5}, {20, 0, 5, 5, 0, 0},  {-7, -1, 40, 9, 9, 2},
};

// What the block does to the target, pixel by pixel.
std::vector<uint32_t> model(std::vector<uint32_t> target, int32_t tw, int32_t th,
                            const uint32_t* source, int32_t sw, int32_t sh, const Block& b,
                            uint32_t keep) {
  for (int32_t j = 0; j < b.height; ++j) {
    for (int32_t i = 0; i < b.width; ++i) {
      const int32_t tx = b.x + i, ty = b.y + j, sx = b.sx + i, sy = b.sy + j;
      if (tx < 0 || ty < 0 || tx >= tw || ty >= th || sx < 0 || sy < 0 || sx >= sw || sy >= sh)
        continue;
      target[static_cast<size_t>(ty * tw + tx)] = source[sy * sw + sx] & keep;
    }
  }
  return target;
}

constexpr int32_t kSw = 23, kSh = 6, kTw = 17, kTh = 7;

void fillSource(uint32_t* source) {
  for (int32_t k = 0; k < kSw * kSh; ++k)
    source[k] = 0xA0000000u + static_cast<uint32_t>(k) * 0x010203u;
}

TEST_F(BlitTest, MemoryToMemoryMatchesThePerPixelModel) {
  uint32_t *source = nullptr, *target = nullptr;
  PlDC from = memoryDC(kSw, kSh, &source), to = memoryDC(kTw, kTh, &target);
  ASSERT_TRUE(source && target);
  fillSource(source);
  for (const Block& b : kBlocks) {
    SCOPED_TRACE(testing::Message() << b.x << "," << b.y << " " << b.width << "x" << b.height
                                    << " from " << b.sx << "," << b.sy);
    std::vector<uint32_t> before(kTw * kTh, 0x11111111u);
    std::memcpy(target, before.data(), before.size() * sizeof(uint32_t));
    ASSERT_TRUE(plBitBlt(to, b.x, b.y, b.width, b.height, from, b.sx, b.sy, PL_SRCCOPY));
    EXPECT_EQ(std::vector<uint32_t>(target, target + kTw * kTh),
              model(before, kTw, kTh, source, kSw, kSh, b, 0xFFFFFFFFu));
  }
}

TEST_F(BlitTest, IntoAWindowDropsTheAlphaByte) {
  PlWindow window = popup(kTw, kTh);
  ASSERT_NE(window, nullptr);
  uint32_t* source = nullptr;
  PlDC from = memoryDC(kSw, kSh, &source);
  fillSource(source);
  int32_t w = 0, h = 0;
  for (const Block& b : kBlocks) {
    SCOPED_TRACE(testing::Message() << b.x << "," << b.y << " " << b.width << "x" << b.height);
    const std::vector<uint32_t> before = headless::windowPixels(window, &w, &h);
    ASSERT_EQ(w, kTw);
    ASSERT_EQ(h, kTh);
    PlDC dc = plGetDC(window);
    ASSERT_TRUE(plBitBlt(dc, b.x, b.y, b.width, b.height, from, b.sx, b.sy, PL_SRCCOPY));
    plReleaseDC(window, dc);
    EXPECT_EQ(headless::windowPixels(window, &w, &h),
              model(before, kTw, kTh, source, kSw, kSh, b, 0x00FFFFFFu));
  }
}

}  // namespace

// Blocks large enough to be shared between threads, row by row, still land exactly as the model
// says, clipped on every side, into memory and into a window.
TEST_F(BlitTest, LargeBlocksSharedBetweenThreadsMatchTheModel) {
  const int32_t saved = plParallelThreads();
  plSetParallelThreads(8);
  constexpr int32_t sw = 700, sh = 300, tw = 650, th = 333;
  uint32_t *source = nullptr, *target = nullptr;
  PlDC from = memoryDC(sw, sh, &source), to = memoryDC(tw, th, &target);
  ASSERT_TRUE(source && target);
  for (int32_t k = 0; k < sw * sh; ++k) source[k] = 0x9E3779B9u * static_cast<uint32_t>(k + 1);
  const Block blocks[] = {{0, 0, 700, 300, 0, 0}, {-31, 40, 690, 299, 3, -7},
                          {5, -20, 640, 340, 40, 2}, {100, 100, 600, 260, -50, 0}};
  for (const Block& b : blocks) {
    SCOPED_TRACE(testing::Message() << b.x << "," << b.y << " " << b.width << "x" << b.height);
    std::vector<uint32_t> before(static_cast<size_t>(tw) * th, 0x11111111u);
    std::memcpy(target, before.data(), before.size() * sizeof(uint32_t));
    ASSERT_TRUE(plBitBlt(to, b.x, b.y, b.width, b.height, from, b.sx, b.sy, PL_SRCCOPY));
    ASSERT_EQ(std::vector<uint32_t>(target, target + before.size()),
              model(before, tw, th, source, sw, sh, b, 0xFFFFFFFFu));
  }
  PlWindow window = popup(tw, th);
  ASSERT_NE(window, nullptr);
  int32_t w = 0, h = 0;
  const std::vector<uint32_t> before = headless::windowPixels(window, &w, &h);
  PlDC dc = plGetDC(window);
  ASSERT_TRUE(plBitBlt(dc, -31, 40, 690, 299, from, 3, -7, PL_SRCCOPY));
  EXPECT_EQ(headless::windowPixels(window, &w, &h),
            model(before, tw, th, source, sw, sh, {-31, 40, 690, 299, 3, -7}, 0x00FFFFFFu));
  plReleaseDC(window, dc);
  plSetParallelThreads(saved);
}
