// A font selected into a screen context for the tests, with its glyph metrics and kerning.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/draw.h"
#include "platform/text.h"
#include "platform/types.h"
#include "platform/windows.h"

// A font object stays selected into a screen context for as long as its owner lives, so the glyph
// and kerning queries answer for that font. The constructor keeps what the context held before,
// and the destructor puts it back.
inline const PlMat2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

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
    // The order matters: the font must leave the context before it is deleted, and the context
    // must still be held to take the old object back.
    plSelectObject(dc, old);
    plReleaseDC(nullptr, dc);
    plDeleteObject(font);
  }
  PlGlyphMetrics metrics(uint32_t code) const {
    PlGlyphMetrics m{};
    // A zero size and null buffer ask for the metrics without the bitmap. The matrix entries are a
    // fraction and a whole part, so {0, 1} is 1.0 and the glyph keeps its shape.
    EXPECT_NE(plGetGlyphOutline(dc, code, PL_GGO_GRAY4_BITMAP, &m, 0, nullptr, &kIdentity),
              PL_GDI_ERROR);
    return m;
  }
  int32_t kerning(uint16_t first, uint16_t second) const {
    // The first call, with no buffer, gives the number of pairs; the second fills the vector,
    // which is then cut to the number returned.
    std::vector<PlKerningPair> pairs(plGetKerningPairs(dc, 0, nullptr));
    pairs.resize(plGetKerningPairs(dc, static_cast<uint32_t>(pairs.size()), pairs.data()));
    for (const PlKerningPair& p : pairs)
      if (p.first == first && p.second == second) return p.amount;
    return 0;
  }
  PlGdiObject font, old;
  PlDC dc;
};
