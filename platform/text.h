// Text: outline fonts, glyph coverage bitmaps and kerning pairs.
#pragma once

#include "platform/types.h"

// C linkage: the seam has C names, which tests can wrap when they link.
extern "C" {

// Text.
struct PlLogFont {
  int32_t height;  // positive: cell height in pixels
  int32_t width;
  int32_t escapement;
  int32_t orientation;
  int32_t weight;
  uint8_t italic;
  uint8_t underline;
  uint8_t strikeOut;
  uint8_t charSet;
  uint8_t outPrecision;
  uint8_t clipPrecision;
  uint8_t quality;
  uint8_t pitchAndFamily;
  char faceName[32];
};
PlGdiObject plCreateFontIndirect(const PlLogFont* font);
int32_t plSetBkMode(PlDC dc, int32_t mode);

struct PlGlyphMetrics {
  uint32_t blackBoxX;
  uint32_t blackBoxY;
  int32_t originX;  // glyph origin: x of the black box's left column
  int32_t originY;  // distance from the baseline up to the black box's top row
  int16_t cellIncX;
  int16_t cellIncY;
};
struct PlFixed {
  uint16_t fract;
  int16_t value;
};
struct PlMat2 {
  PlFixed m11, m12, m21, m22;
};
// Without a buffer (size 0): fills the metrics and returns the bitmap's size in bytes.
// With one: also writes the bitmap (rows padded to 4 bytes, 17 gray levels 0..16).
// PL_GDI_ERROR on failure.
uint32_t plGetGlyphOutline(PlDC dc, uint32_t code, uint32_t format, PlGlyphMetrics* metrics,
                           uint32_t bufferSize, void* buffer, const PlMat2* transform);
struct PlKerningPair {
  uint16_t first;
  uint16_t second;
  int32_t amount;
};
// With a null buffer: the number of pairs of the selected font. Otherwise the pairs copied.
uint32_t plGetKerningPairs(PlDC dc, uint32_t count, PlKerningPair* pairs);

}  // extern "C"
