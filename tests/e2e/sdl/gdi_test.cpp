// The SDL2 backend's drawing, through the seam: which DIB sections it makes, block transfers
// between memory contexts with clipping and either row order, the palette-display path's
// bottom-up rows, and selecting objects.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "tests/support/bitmap_header.h"
#include "tests/support/dib.h"

namespace {

TEST(SdlGdi, BlitCopiesTheBlockClippedToBothBitmaps) {
  Dib source(4, -3), target(5, -5);
  for (int i = 0; i < 12; ++i) source.bits[i] = 0x100u + static_cast<uint32_t>(i);
  for (int i = 0; i < 25; ++i) target.bits[i] = 0xEEu;
  // Four columns from source column 1 land at target column 3: only two fit; one row above the
  // target is cut, so source rows 1 and 2 land on target rows 0 and 1.
  ASSERT_TRUE(plBitBlt(target.dc, 3, -1, 4, 3, source.dc, 1, 0, PL_SRCCOPY));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      uint32_t expected = (x >= 3 && y <= 1) ? 0x100u + (y + 1) * 4 + (x - 3 + 1) : 0xEEu;
      EXPECT_EQ(target.bits[y * 5 + x], expected) << "at " << x << ", " << y;
    }
  EXPECT_FALSE(plBitBlt(target.dc, 0, 0, 1, 1, source.dc, 0, 0, 0x00EE0086u));  // not SRCCOPY
}

TEST(SdlGdi, BottomUpSectionsKeepTheirTopRowLastInMemory) {
  Dib source(2, 2), target(2, -2);  // source bottom-up
  source.bits[0] = 1;               // memory row 0 is the bottom row
  source.bits[2] = 2;               // memory row 1 is the top row
  ASSERT_TRUE(plBitBlt(target.dc, 0, 0, 2, 2, source.dc, 0, 0, PL_SRCCOPY));
  EXPECT_EQ(target.bits[0], 2u);
  EXPECT_EQ(target.bits[2], 1u);
}

// The palette-display path: the caller reverses the rows of the rectangle in its top-down
// pixels and describes them as bottom-up; the source rectangle is in the bitmap's own
// coordinates, so the rectangle arrives upright.
TEST(SdlGdi, DrawDibShowsReversedRowsUpright) {
  const int w = 4, h = 5;
  std::vector<uint32_t> pixels(w * h);
  for (int i = 0; i < w * h; ++i) pixels[i] = 0x1000u + static_cast<uint32_t>(i);
  std::vector<uint32_t> original = pixels;
  // Rows 1 to 2 of 5: away from the middle, so counting rows from the wrong end shows.
  const int left = 1, top = 1, right = 3, bottom = 3;
  for (int i = 0; top + i < bottom - 1 - i; ++i)
    for (int x = left; x < right; ++x)
      std::swap(pixels[(top + i) * w + x], pixels[(bottom - 1 - i) * w + x]);
  Dib target(w, -h);
  PlBitmapInfoHeader upward = bitmapHeader(w, h);
  PlDrawDib dd = plDrawDibOpen();
  ASSERT_TRUE(plDrawDibDraw(dd, target.dc, left, top, right - left, bottom - top, &upward,
                            pixels.data(), left, top, right - left, bottom - top, PL_DDF_SAME_HDC));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool inside = x >= left && x < right && y >= top && y < bottom;
      EXPECT_EQ(target.bits[y * w + x], inside ? original[y * w + x] : 0u) << x << ", " << y;
    }
  // No stretching on this backend: a size change is refused.
  EXPECT_FALSE(plDrawDibDraw(dd, target.dc, 0, 0, 4, 4, &upward, pixels.data(), 0, 0, 2, 2,
                             PL_DDF_SAME_HDC));
  EXPECT_TRUE(plDrawDibClose(dd));
  EXPECT_FALSE(plDrawDibClose(dd));
}

TEST(SdlGdi, SelectingGivesBackWhatWasReplaced) {
  Dib a(1, -1);
  PlBitmapInfoHeader h = bitmapHeader(1, -1);
  PlGdiObject b = plCreateDIBSection(nullptr, &h, PL_DIB_RGB_COLORS, nullptr, nullptr, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(plSelectObject(a.dc, b), a.bitmap);
  EXPECT_EQ(plSelectObject(a.dc, a.bitmap), b);
  EXPECT_TRUE(plDeleteObject(b));
  EXPECT_FALSE(plDeleteObject(b));
  // A bitmap goes only into a memory context.
  PlDC screen = plGetDC(nullptr);
  EXPECT_EQ(plSelectObject(screen, a.bitmap), nullptr);
  EXPECT_EQ(plGetDeviceCaps(screen, PL_BITSPIXEL), 32);
  EXPECT_EQ(plGetDeviceCaps(a.dc, PL_BITSPIXEL), 32);
  EXPECT_EQ(plReleaseDC(nullptr, screen), 1);
  EXPECT_EQ(plGetDeviceCaps(screen, PL_BITSPIXEL), 0);
}

}  // namespace

// A block large enough to be shared between threads lands as the small ones do: clipped to both
// bitmaps, rows in picture order whatever each bitmap's order in memory.
TEST(SdlGdi, LargeBlocksSharedBetweenThreadsLandLikeSmallOnes) {
  constexpr int32_t sw = 700, sh = 300, tw = 650, th = 333;
  Dib source(sw, sh), target(tw, -th);  // bottom-up source, top-down target
  ASSERT_TRUE(source.bits && target.bits);
  // Picture row y of the bottom-up source is memory row sh - 1 - y.
  auto sourceAt = [&](int32_t x, int32_t y) -> uint32_t& {
    return source.bits[(sh - 1 - y) * sw + x];
  };
  for (int32_t y = 0; y < sh; ++y)
    for (int32_t x = 0; x < sw; ++x) sourceAt(x, y) = 0x9E3779B9u * static_cast<uint32_t>(y * sw + x + 1);
  for (int32_t i = 0; i < tw * th; ++i) target.bits[i] = 0xEEu;
  const int32_t bx = -31, by = 40, bw = 690, bh = 299, bsx = 3, bsy = -7;
  ASSERT_TRUE(plBitBlt(target.dc, bx, by, bw, bh, source.dc, bsx, bsy, PL_SRCCOPY));
  size_t wrong = 0;
  for (int32_t y = 0; y < th; ++y)
    for (int32_t x = 0; x < tw; ++x) {
      const int32_t sx = x - bx + bsx, sy = y - by + bsy;
      const bool inside = x - bx < bw && y - by < bh && x >= bx && y >= by && sx >= 0 &&
                          sy >= 0 && sx < sw && sy < sh;
      const uint32_t expected = inside ? sourceAt(sx, sy) : 0xEEu;
      wrong += target.bits[y * tw + x] != expected;
    }
  EXPECT_EQ(wrong, 0u);
}
