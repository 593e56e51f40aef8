// The desktop model's drawing on the headless driver: selection rules, row order of DIB
// sections, refusals and forced failures, the display depth and the counts of live objects.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "tests/support/headless_test.h"

namespace {

// Runs drawing calls against the headless driver and compares pixels, return values, last errors
// and live-object counts. The driver's state is shared by the whole process, so the fixture resets
// it before and after each test, and the counts start from zero. The tests get their bitmaps from
// one helper, which builds a header, creates the section and hands back its pixel pointer.
class GdiTest : public ::testing::Test {
 protected:
  void SetUp() override { headless::reset(); }
  void TearDown() override { headless::reset(); }
};

// A positive height makes a bottom-up bitmap and a negative one a top-down bitmap; callers choose
// the row order by the sign.
PlBitmapInfoHeader header32(int32_t width, int32_t height) {
  PlBitmapInfoHeader h = {};
  h.size = 40;
  h.width = width;
  h.height = height;
  h.planes = 1;
  h.bitCount = 32;
  return h;
}

// The caller deletes the returned object. The pixel pointer must not be null, and it receives null
// when creation fails because bits starts as null.
PlGdiObject makeDib(int32_t width, int32_t height, uint32_t** pixels) {
  const PlBitmapInfoHeader h = header32(width, height);
  void* bits = nullptr;
  PlGdiObject dib = plCreateDIBSection(nullptr, &h, PL_DIB_RGB_COLORS, &bits, nullptr, 0);
  *pixels = static_cast<uint32_t*>(bits);
  return dib;
}

// The selection rules every driver shares are in tests/contract; here, the counts of live
// objects.
TEST_F(GdiTest, LiveCountsFollowWhatIsMadeAndGivenBack) {
  uint32_t* pixels = nullptr;
  PlGdiObject dib = makeDib(2, 2, &pixels);
  ASSERT_NE(dib, nullptr);
  PlDC first = plCreateCompatibleDC(nullptr);
  PlDC screen = plGetDC(nullptr);
  EXPECT_EQ(headless::liveGdiObjects(), 1);
  EXPECT_EQ(headless::liveDCs(), 2);
  // A memory DC starts with a stock bitmap, which is not a made object: deleting it leaves it.
  PlGdiObject stock = plSelectObject(first, dib);
  EXPECT_TRUE(plDeleteObject(stock));
  EXPECT_EQ(headless::liveGdiObjects(), 1);
  EXPECT_EQ(plSelectObject(first, stock), dib);
  // The bitmap goes back in so that deleting the context while it is selected must let it go;
  // otherwise deleting the bitmap below would be refused.
  EXPECT_EQ(plSelectObject(first, dib), stock);
  EXPECT_EQ(plReleaseDC(nullptr, screen), 1);
  EXPECT_TRUE(plDeleteDC(first));
  EXPECT_EQ(headless::liveDCs(), 0);
  EXPECT_TRUE(plDeleteObject(dib));
  EXPECT_EQ(headless::liveGdiObjects(), 0);
}

TEST_F(GdiTest, RefusedAndFailedCallsGiveNothing) {
  uint32_t* pixels = reinterpret_cast<uint32_t*>(&pixels);
  PlBitmapInfoHeader h = header32(4, -4);
  h.bitCount = 24;
  // Starts non-null, so the null found afterwards shows that the refused call cleared it.
  void* bits = &h;
  EXPECT_EQ(plCreateDIBSection(nullptr, &h, PL_DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
  EXPECT_EQ(plGetLastError(), 87u);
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
    // Cleared first, so 1234 can only come from the forced failure.
    plSetLastError(0);
    EXPECT_FALSE(m.make());
    EXPECT_EQ(plGetLastError(), 1234u);
  }
  EXPECT_EQ(pixels, nullptr);
  EXPECT_EQ(headless::liveGdiObjects(), 0);
  EXPECT_EQ(headless::liveDCs(), 0);
}

TEST_F(GdiTest, DrawDibReadsBottomUpRowsWithoutStretching) {
  uint32_t* target = nullptr;
  PlGdiObject dib = makeDib(2, -3, &target);
  PlDC dc = plCreateCompatibleDC(nullptr);
  PlGdiObject kept = plSelectObject(dc, dib);
  const uint32_t rows[6] = {1, 2, 3, 4, 5, 6};  // bottom row first
  const PlBitmapInfoHeader h = header32(2, 3);
  PlDrawDib drawDib = plDrawDibOpen();
  ASSERT_NE(drawDib, nullptr);
  // Source row 1 counts from the bottom: the block covers {3, 4} and {5, 6}, and the upper row
  // lands first, giving 5, 6, 3, 4. The target's third row stays zero.
  EXPECT_TRUE(plDrawDibDraw(drawDib, dc, 0, 0, 2, 2, &h, rows, 0, 1, 2, 2, PL_DDF_SAME_HDC));
  const uint32_t expected[6] = {5, 6, 3, 4, 0, 0};
  EXPECT_EQ(std::memcmp(target, expected, sizeof expected), 0);
  EXPECT_FALSE(plDrawDibDraw(drawDib, dc, 0, 0, 2, 2, &h, rows, 0, 0, 1, 1, 0));  // a stretch
  EXPECT_FALSE(plDrawDibDraw(drawDib, dc, 0, 0, 2, 2, &h, rows, 0, 2, 2, 2, 0));  // past the DIB
  EXPECT_TRUE(plDrawDibClose(drawDib));
  // This block fits and is not stretched, so the closed handle is what gets it refused.
  EXPECT_FALSE(plDrawDibDraw(drawDib, dc, 0, 0, 2, 2, &h, rows, 0, 0, 2, 2, 0));
  plSelectObject(dc, kept);
  plDeleteDC(dc);
  plDeleteObject(dib);
}

TEST_F(GdiTest, TheDisplayDepthIsSettableAndResets) {
  PlDC dc = plCreateCompatibleDC(nullptr);
  EXPECT_EQ(plGetDeviceCaps(dc, PL_BITSPIXEL), 32);
  headless::setDisplayDepth(8);
  EXPECT_EQ(plGetDeviceCaps(dc, PL_BITSPIXEL), 8);
  EXPECT_EQ(plGetDeviceCaps(nullptr, PL_BITSPIXEL), 0);
  // The context is left undeleted on purpose: the reset must drop it, as well as restore the depth
  // to 32.
  headless::reset();
  EXPECT_EQ(headless::liveDCs(), 0);
  dc = plCreateCompatibleDC(nullptr);
  EXPECT_EQ(plGetDeviceCaps(dc, PL_BITSPIXEL), 32);
  EXPECT_EQ(headless::callsNamed("GetDeviceCaps").back().args,
            (std::vector<int64_t>{reinterpret_cast<intptr_t>(dc), PL_BITSPIXEL}));
  plDeleteDC(dc);
}

}  // namespace
