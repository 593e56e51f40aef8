// The SDL2 backend's text, through the seam, with the fonts the set-up installs: "Arial"
// resolves to Liberation Sans, a positive height is the cell height, and weight and italic pick
// the family's faces. The glyph format and the kerning calls every backend shares are in
// tests/contract.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "tests/support/selected_font.h"

namespace {

// Liberation Sans design values, in font units.
constexpr int kUnitsPerEm = 2048, kAscender = 1854, kDescender = 434;
constexpr int kCapHeight = 1409;  // 'H'
constexpr int kAdvanceA = 1366;
constexpr int kKernAV = -152;  // 'A' followed by 'V', in the legacy 'kern' table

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

// Weight and italic pick other faces of the family: the stem of 'l' is wider in the bold face,
// and the slanted stem of the italic face covers more columns.
TEST(SdlText, WeightAndItalicPickTheirFaces) {
  uint32_t regular = Selected(28).metrics('l').blackBoxX;
  EXPECT_GT(Selected(28, 700).metrics('l').blackBoxX, regular);
  EXPECT_GT(Selected(28, 400, 1).metrics('l').blackBoxX, regular);
}

}  // namespace
