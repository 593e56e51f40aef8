// The desktop model's drawing objects, on the headless driver: which DIB sections are made and
// that they start cleared, selecting a bitmap into one memory context at a time, deleting only
// what is not selected and the counts of live objects, the block transfers that are refused or
// clipped, DrawDib's rows, forced failures and the display depth.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/draw.h"
#include "platform/types.h"
#include "platform/windows.h"
#include "tests/support/bitmap_header.h"
#include "tests/support/headless_test.h"

namespace {

PlGdiObject makeDib(int32_t width, int32_t height, uint32_t** pixels = nullptr) {
  const PlBitmapInfoHeader h = bitmapHeader(width, height);
  void* bits = nullptr;
  PlGdiObject dib = plCreateDIBSection(nullptr, &h, PL_DIB_RGB_COLORS, &bits, nullptr, 0);
  if (pixels) *pixels = static_cast<uint32_t*>(bits);
  return dib;
}

class GdiModel : public ::testing::Test {
 protected:
  void SetUp() override { headless::reset(); }
};

TEST_F(GdiModel, MakesOnlyUncompressed32BitSectionsClearedToZero) {
  const struct {
    const char* what;
    PlBitmapInfoHeader info;
    uint32_t usage;
    bool made;
  } cases[] = {
      {"top-down", bitmapHeader(3, -2), PL_DIB_RGB_COLORS, true},
      {"bottom-up", bitmapHeader(3, 2), PL_DIB_RGB_COLORS, true},
      {"zero width", bitmapHeader(0, -2), PL_DIB_RGB_COLORS, false},
      {"negative width", bitmapHeader(-3, -2), PL_DIB_RGB_COLORS, false},
      {"zero height", bitmapHeader(3, 0), PL_DIB_RGB_COLORS, false},
      {"24 bits", bitmapHeader(3, -2, 24), PL_DIB_RGB_COLORS, false},
      {"bit fields", bitmapHeader(3, -2, 32, 3), PL_DIB_RGB_COLORS, false},
      {"two planes", bitmapHeader(3, -2, 32, PL_BI_RGB, 2), PL_DIB_RGB_COLORS, false},
      {"short header", bitmapHeader(3, -2, 32, PL_BI_RGB, 1, 12), PL_DIB_RGB_COLORS, false},
      {"palette colours", bitmapHeader(3, -2), 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    void* bits = reinterpret_cast<void*>(1);
    plSetLastError(0);
    PlGdiObject bitmap = plCreateDIBSection(nullptr, &c.info, c.usage, &bits, nullptr, 0);
    EXPECT_EQ(bitmap != nullptr, c.made);
    EXPECT_EQ(bits != nullptr, c.made);
    if (!bitmap) {
      EXPECT_EQ(plGetLastError(), static_cast<uint32_t>(PL_ERROR_INVALID_PARAMETER));
      continue;
    }
    const uint32_t* words = static_cast<const uint32_t*>(bits);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(words[i], 0u) << "starts cleared";
    EXPECT_TRUE(plDeleteObject(bitmap));
  }
}

// The headless driver sets no limit: orbwick-render draws surfaces of up to 32768 x 32768.
TEST_F(GdiModel, SectionsOver2GiBAreMadeWhereTheDriverSetsNoLimit) {
  // 32768 x 16385 words: just over 2 GiB.
  PlGdiObject big = makeDib(32768, -16385);
  ASSERT_NE(big, nullptr);
  EXPECT_TRUE(plDeleteObject(big));
}

TEST_F(GdiModel, ABitmapIsSelectedIntoOneMemoryContextAtATime) {
  PlGdiObject dib = makeDib(2, 2);
  ASSERT_NE(dib, nullptr);
  PlDC first = plCreateCompatibleDC(nullptr);
  PlDC second = plCreateCompatibleDC(first);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(headless::liveGdiObjects(), 1);
  EXPECT_EQ(headless::liveDCs(), 2);
  // A memory context starts with a stock bitmap, which is not a made object: deleting it
  // answers true and leaves it.
  PlGdiObject stock = plSelectObject(first, dib);
  ASSERT_NE(stock, nullptr);
  EXPECT_TRUE(plDeleteObject(stock));
  EXPECT_EQ(headless::liveGdiObjects(), 1);
  EXPECT_EQ(plSelectObject(second, dib), nullptr);  // already in the first
  EXPECT_FALSE(plDeleteObject(dib));                // still selected
  PlDC screen = plGetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(plSelectObject(screen, stock), nullptr);  // bitmaps go into memory contexts only
  EXPECT_FALSE(plDeleteDC(screen));                   // GetDC's contexts are released
  EXPECT_EQ(plReleaseDC(nullptr, first), 0);          // and memory contexts deleted
  EXPECT_EQ(plReleaseDC(nullptr, screen), 1);
  EXPECT_EQ(plSelectObject(first, stock), dib);  // gives back what it replaced
  EXPECT_NE(plSelectObject(second, dib), nullptr);
  EXPECT_TRUE(plDeleteDC(second));  // deleting the context lets its bitmap go
  EXPECT_TRUE(plDeleteObject(dib));
  EXPECT_FALSE(plDeleteObject(dib));
  EXPECT_EQ(headless::liveGdiObjects(), 0);
  EXPECT_TRUE(plDeleteDC(first));
  EXPECT_FALSE(plDeleteDC(first));
  EXPECT_EQ(headless::liveDCs(), 0);
}

TEST_F(GdiModel, BlocksAreClippedToBothBitmapsAndOddRequestsRefused) {
  uint32_t *up = nullptr, *down = nullptr;
  PlGdiObject bottomUp = makeDib(3, 2, &up);  // memory row 0 is the bottom row
  PlGdiObject topDown = makeDib(3, -3, &down);
  ASSERT_NE(bottomUp, nullptr);
  ASSERT_NE(topDown, nullptr);
  const uint32_t source[6] = {1, 2, 3, 4, 5, 6};
  std::memcpy(up, source, sizeof source);
  PlDC from = plCreateCompatibleDC(nullptr), to = plCreateCompatibleDC(nullptr);
  PlGdiObject keptFrom = plSelectObject(from, bottomUp), keptTo = plSelectObject(to, topDown);
  // The block reaches past the target's right edge: that column is dropped.
  EXPECT_TRUE(plBitBlt(to, 1, 1, 3, 2, from, 0, 0, PL_SRCCOPY));
  const uint32_t expected[9] = {0, 0, 0, 0, 4, 5, 0, 1, 2};
  EXPECT_EQ(std::memcmp(down, expected, sizeof expected), 0);
  const struct {
    const char* what;
    int32_t width, height;
    uint32_t rasterOp;
  } refused[] = {
      {"not a plain copy", 1, 1, 0x00EE0086u},
      {"negative width", -2, 1, PL_SRCCOPY},
      {"negative height", 1, -2, PL_SRCCOPY},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    EXPECT_FALSE(plBitBlt(to, 0, 0, r.width, r.height, from, 0, 0, r.rasterOp));
    EXPECT_EQ(std::memcmp(down, expected, sizeof expected), 0);
  }
  EXPECT_FALSE(plBitBlt(to, 0, 0, 1, 1, nullptr, 0, 0, PL_SRCCOPY));
  plSelectObject(from, keptFrom);
  plSelectObject(to, keptTo);
  EXPECT_TRUE(plDeleteDC(from));
  EXPECT_TRUE(plDeleteDC(to));
  EXPECT_TRUE(plDeleteObject(bottomUp));
  EXPECT_TRUE(plDeleteObject(topDown));
}

// Each creation call that fails gives nothing and says why in the last error.
TEST_F(GdiModel, FailedCallsGiveNothing) {
  uint32_t* pixels = reinterpret_cast<uint32_t*>(&pixels);
  const struct {
    const char* call;
    std::function<bool()> make;
  } makers[] = {
      {"CreateDIBSection", [&] { return makeDib(2, 2, &pixels) != nullptr; }},
      {"CreateCompatibleDC", [] { return plCreateCompatibleDC(nullptr) != nullptr; }},
      {"GetDC", [] { return plGetDC(nullptr) != nullptr; }},
      {"DrawDibOpen", [] { return plDrawDibOpen() != nullptr; }},
  };
  for (const auto& m : makers) {
    SCOPED_TRACE(m.call);
    headless::failCall(m.call, 1, 0, 1234);
    plSetLastError(0);
    EXPECT_FALSE(m.make());
    EXPECT_EQ(plGetLastError(), 1234u);
  }
  EXPECT_EQ(pixels, nullptr);
  EXPECT_EQ(headless::liveGdiObjects(), 0);
  EXPECT_EQ(headless::liveDCs(), 0);
}

TEST_F(GdiModel, DrawDibReadsBottomUpRowsWithoutStretching) {
  uint32_t* target = nullptr;
  PlGdiObject dib = makeDib(2, -3, &target);
  PlDC dc = plCreateCompatibleDC(nullptr);
  PlGdiObject kept = plSelectObject(dc, dib);
  const uint32_t rows[6] = {1, 2, 3, 4, 5, 6};  // bottom row first
  const PlBitmapInfoHeader h = bitmapHeader(2, 3);
  PlDrawDib drawDib = plDrawDibOpen();
  ASSERT_NE(drawDib, nullptr);
  EXPECT_TRUE(plDrawDibDraw(drawDib, dc, 0, 0, 2, 2, &h, rows, 0, 1, 2, 2, PL_DDF_SAME_HDC));
  const uint32_t expected[6] = {5, 6, 3, 4, 0, 0};
  EXPECT_EQ(std::memcmp(target, expected, sizeof expected), 0);
  EXPECT_FALSE(plDrawDibDraw(drawDib, dc, 0, 0, 2, 2, &h, rows, 0, 0, 1, 1, 0));  // a stretch
  EXPECT_FALSE(plDrawDibDraw(drawDib, dc, 0, 0, 2, 2, &h, rows, 0, 2, 2, 2, 0));  // past the DIB
  EXPECT_TRUE(plDrawDibClose(drawDib));
  EXPECT_FALSE(plDrawDibDraw(drawDib, dc, 0, 0, 2, 2, &h, rows, 0, 0, 2, 2, 0));
  plSelectObject(dc, kept);
  plDeleteDC(dc);
  plDeleteObject(dib);
}

TEST_F(GdiModel, TheDisplayDepthIsSettableAndResets) {
  PlDC dc = plCreateCompatibleDC(nullptr);
  EXPECT_EQ(plGetDeviceCaps(dc, PL_BITSPIXEL), 32);
  headless::setDisplayDepth(8);
  EXPECT_EQ(plGetDeviceCaps(dc, PL_BITSPIXEL), 8);
  EXPECT_EQ(plGetDeviceCaps(nullptr, PL_BITSPIXEL), 0);
  headless::reset();
  EXPECT_EQ(headless::liveDCs(), 0);
  dc = plCreateCompatibleDC(nullptr);
  EXPECT_EQ(plGetDeviceCaps(dc, PL_BITSPIXEL), 32);
  EXPECT_EQ(headless::callsNamed("GetDeviceCaps").back().args,
            (std::vector<int64_t>{reinterpret_cast<intptr_t>(dc), PL_BITSPIXEL}));
  plDeleteDC(dc);
}

}  // namespace
