// The desktop model's text, on the headless driver: glyph bitmaps in the 17-level gray format
// with rows padded to 4 bytes, what cannot be rendered is refused, and kerning pairs are counted
// and then copied up to the count asked.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/selected_font.h"
#include "tests/support/headless_test.h"

namespace {

class TextModel : public ::testing::Test {
 protected:
  void SetUp() override { headless::reset(); }
};

TEST_F(TextModel, GlyphBitmapsHavePaddedRowsOf17Levels) {
  Selected s(28);
  PlGlyphMetrics m{};
  uint32_t size = plGetGlyphOutline(s.dc, 'A', PL_GGO_GRAY4_BITMAP, &m, 0, nullptr, &kIdentity);
  uint32_t pitch = (m.blackBoxX + 3) & ~3u;
  ASSERT_GT(m.blackBoxX % 4, 0u) << "a width that needs padding shows it";
  ASSERT_EQ(size, pitch * m.blackBoxY);

  std::vector<uint8_t> buffer(size + 1, 0xAB);  // one guard byte
  ASSERT_EQ(plGetGlyphOutline(s.dc, 'A', PL_GGO_GRAY4_BITMAP, &m, size, buffer.data(), &kIdentity),
            size);
  EXPECT_EQ(buffer[size], 0xAB);
  int full = 0;
  for (uint32_t y = 0; y < m.blackBoxY; ++y)
    for (uint32_t x = 0; x < pitch; ++x) {
      uint8_t v = buffer[y * pitch + x];
      EXPECT_LE(v, 16);
      if (x >= m.blackBoxX) {
        EXPECT_EQ(v, 0) << "padding";
      }
      full += v == 16;
    }
  EXPECT_GT(full, 0);
  EXPECT_EQ(
      plGetGlyphOutline(s.dc, 'A', PL_GGO_GRAY4_BITMAP, &m, size - 1, buffer.data(), &kIdentity),
      PL_GDI_ERROR);

  // The space has a 1 × 1 black box, no bitmap, and still advances.
  PlGlyphMetrics space = s.metrics(' ');
  EXPECT_EQ(plGetGlyphOutline(s.dc, ' ', PL_GGO_GRAY4_BITMAP, &space, 0, nullptr, &kIdentity), 0u);
  EXPECT_EQ(space.blackBoxX, 1u);
  EXPECT_EQ(space.blackBoxY, 1u);
  EXPECT_GT(space.cellIncX, 0);
}


TEST_F(TextModel, RefusesWhatItCannotRender) {
  Selected s(28);
  PlGlyphMetrics m{};
  EXPECT_EQ(plGetGlyphOutline(s.dc, 'A', 0 /* metrics only */, &m, 0, nullptr, &kIdentity),
            PL_GDI_ERROR);
  EXPECT_EQ(plGetGlyphOutline(s.dc, 'A', PL_GGO_GRAY4_BITMAP, &m, 0, nullptr, nullptr),
            PL_GDI_ERROR);
  // A fresh context holds the system font, which has no outlines and no pairs.
  PlDC plain = plGetDC(nullptr);
  EXPECT_EQ(plGetGlyphOutline(plain, 'A', PL_GGO_GRAY4_BITMAP, &m, 0, nullptr, &kIdentity),
            PL_GDI_ERROR);
  EXPECT_EQ(plGetKerningPairs(plain, 0, nullptr), 0u);
  plReleaseDC(nullptr, plain);
}


TEST_F(TextModel, KerningPairsAreCountedThenCopiedUpToTheCountAsked) {
  Selected s(28);
  uint32_t n = plGetKerningPairs(s.dc, 0, nullptr);
  ASSERT_GT(n, 3u);
  std::vector<PlKerningPair> all(n), some(3);
  ASSERT_EQ(plGetKerningPairs(s.dc, n, all.data()), n);
  ASSERT_EQ(plGetKerningPairs(s.dc, 3, some.data()), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(some[i].first, all[i].first);
    EXPECT_EQ(some[i].second, all[i].second);
    EXPECT_EQ(some[i].amount, all[i].amount);
  }
}


}  // namespace
