// The SDL2 backend's text, through the seam, with the fonts the set-up installs: "Arial"
// resolves to Liberation Sans, a positive height is the cell height, glyphs come in the
// 17-level gray format, and the kerning pairs come from the face's table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/platform.h"

namespace {

// Liberation Sans design values, in font units.
constexpr int kUnitsPerEm = 2048, kAscender = 1854, kDescender = 434;
constexpr int kCapHeight = 1409;  // 'H'
constexpr int kAdvanceA = 1366;
constexpr int kKernAV = -152;  // 'A' followed by 'V', in the legacy 'kern' table

const PlMat2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// A font selected into a screen context.
struct Selected {
  explicit Selected(int32_t height, int32_t weight = 400, uint8_t italic = 0,
                    const char* face = "Arial") {
    PlLogFont lf{};
    lf.height = height;
    lf.weight = weight;
    lf.italic = italic;
    lf.quality = PL_PROOF_QUALITY;
    std::strncpy(lf.faceName, face, sizeof lf.faceName - 1);
    font = plCreateFontIndirect(&lf);
    dc = plGetDC(nullptr);
    old = plSelectObject(dc, font);
  }
  ~Selected() {
    plSelectObject(dc, old);
    plReleaseDC(nullptr, dc);
    plDeleteObject(font);
  }
  PlGlyphMetrics metrics(uint32_t code) const {
    PlGlyphMetrics m{};
    EXPECT_NE(plGetGlyphOutline(dc, code, PL_GGO_GRAY4_BITMAP, &m, 0, nullptr, &kIdentity),
              PL_GDI_ERROR);
    return m;
  }
  int32_t kerning(uint16_t first, uint16_t second) const {
    std::vector<PlKerningPair> pairs(plGetKerningPairs(dc, 0, nullptr));
    pairs.resize(plGetKerningPairs(dc, static_cast<uint32_t>(pairs.size()), pairs.data()));
    for (const PlKerningPair& p : pairs)
      if (p.first == first && p.second == second) return p.amount;
    return 0;
  }
  PlGdiObject font, old;
  PlDC dc;
};

// A cell height of ascender + descender units puts one unit on one pixel, so Liberation Sans's
// own numbers come back; 28 is the font's four-times size of the program's 7-pixel text.
TEST(SdlText, ArialIsLiberationSansScaledByItsCellHeight) {
  Selected unit(kAscender + kDescender);
  ASSERT_NE(unit.font, nullptr);
  EXPECT_EQ(unit.metrics('A').cellIncX, kAdvanceA);
  EXPECT_EQ(unit.metrics('H').blackBoxY, static_cast<uint32_t>(kCapHeight));
  EXPECT_EQ(unit.kerning('A', 'V'), kKernAV);

  // The face rounds its size to whole pixels per em (as hinted TrueType faces ask), so the cap
  // height follows the rounded em: 25 pixels for a 28-pixel cell, 28 for a 28-pixel em.
  struct Case {
    int32_t height;
    int ppem;
  } cases[] = {{28, static_cast<int>(std::lround(28.0 * kUnitsPerEm / (kAscender + kDescender)))},
               {-28, 28}};
  for (const Case& c : cases) {
    Selected s(c.height);
    long cap = std::lround(static_cast<double>(kCapHeight) * c.ppem / kUnitsPerEm);
    EXPECT_EQ(s.metrics('H').blackBoxY, static_cast<uint32_t>(cap)) << "height " << c.height;
    EXPECT_EQ(s.kerning('A', 'V'), -2) << "height " << c.height;
  }
}

TEST(SdlText, GlyphBitmapsHavePaddedRowsOf17Levels) {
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

TEST(SdlText, RefusesWhatItCannotRender) {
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

TEST(SdlText, KerningPairsAreCountedThenCopiedUpToTheCountAsked) {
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

// Weight and italic pick other faces of the family: the stem of 'l' is wider in the bold face,
// and the slanted stem of the italic face covers more columns.
TEST(SdlText, WeightAndItalicPickTheirFaces) {
  uint32_t regular = Selected(28).metrics('l').blackBoxX;
  EXPECT_GT(Selected(28, 700).metrics('l').blackBoxX, regular);
  EXPECT_GT(Selected(28, 400, 1).metrics('l').blackBoxX, regular);
}

}  // namespace
