// kxFont: turns a system font into anti-aliased glyph images and a kerning table, once, at
// construction. Codes 0..127 are asked at four times the cell height, reduced by 4 x 4 box
// filtering into four images per glyph shifted by quarter pixels, and mapped through a
// contrast curve; the font's kerning pairs go into a chained hash table.
#pragma once

#include <cstdint>

#include "core/array.h"
#include "core/memchunk.h"
#include "core/pool.h"
#include "core/string.h"
#include "platform/common/sync.h"
#include "platform/text.h"

// One kerning pair of the font's table, chained per bucket.
struct KernEntry {
  KernEntry* next;
  uint16_t first;   // left character code
  uint16_t second;  // right character code
  int32_t amount;   // in pixels of the four-times font, as the font engine reports it
};

// Where the four phase images of one glyph lie in its block, from the glyph's metrics at four
// times the cell height. Image i (the glyph shifted right by i quarter pixels) has `rows` rows
// of ImageWidth(i) bytes; the images follow one another.
struct kxGlyphLayout {
  uint32_t yoff;    // (-origin y) mod 4: the black box's top row within its output row
  uint32_t xphase;  // (width - 1) mod 4
  uint32_t cw;      // (width + 3) div 4
  uint32_t rows;    // (yoff + height + 3) div 4
  uint32_t ImageWidth(uint32_t phase) const { return phase + xphase > 3 ? cw + 1 : cw; }
  uint32_t ImageOffset(uint32_t phase) const;  // within the block
  uint32_t BlockSize() const;                  // (width + 3) x rows: all four images
};
kxGlyphLayout kxLayoutGlyph(const PlGlyphMetrics& metrics);

class kxFont {
 public:
  static constexpr uint32_t kBucketCount = 521;  // a prime
  static constexpr uint32_t kGlyphCount = 128;

  // Sets up the containers and the kerning table and builds the font; Built() tells whether
  // the build succeeded. The object's memory comes from its owner (kxAlloc).
  kxFont(const char* faceName, int32_t cellHeight, float gamma, int32_t weight, uint8_t italic);
  ~kxFont();
  kxFont(const kxFont&) = delete;
  kxFont& operator=(const kxFont&) = delete;

  // Runs once, from the constructor: 0 on success, 4 when the system yields no glyph bitmap,
  // the cell height is 0, or a table cannot grow.
  int32_t Build(const char* faceName, int32_t cellHeight, float gamma, int32_t weight,
                uint8_t italic);

  // The contrast curve: table[v] = 255 - round(255 x (1 - v / 255)^(1 / gamma)).
  static void ContrastTable(float gamma, int32_t table[256]);

  uint8_t Built() const { return built; }
  int32_t CellHeight() const { return cellHeight; }
  int32_t MaxDescent() const { return maxDescent; }
  const kxString& FaceName() const { return faceName; }
  uint32_t KernCount() const { return kernCount; }
  uint32_t BucketCount() const { return bucketCount; }
  KernEntry* const* Buckets() const { return buckets; }  // null when there is no kerning table
  const kxArray<uint8_t>& Coverage() const { return coverage; }
  const kxArray<int32_t>& GlyphOffsets() const { return glyphOffsets; }
  const kxArray<PlGlyphMetrics>& GlyphMetrics() const { return glyphMetrics; }

 private:
  PlLock lock = {nullptr};
  uint8_t built = 0;
  int32_t cellHeight = 0;
  int32_t maxDescent = 0;
  int32_t weight = 0;
  float gamma = 0.0f;
  kxString faceName;
  uint8_t italic = 0;
  uint32_t kernCount = 0;
  uint32_t bucketCount = kBucketCount;
  kxMemChunk bucketStore{0};
  kxPool* kernPool = nullptr;
  KernEntry** buckets = nullptr;
  kxArray<uint8_t> coverage;             // every glyph's block, in code order, back to back
  kxArray<int32_t> glyphOffsets;         // entry c: where code c's block starts in coverage
  kxArray<PlGlyphMetrics> glyphMetrics;  // entry c: code c at four times the cell height
};

// Fonts destroyed by the framework's shutdown; empty at program start.
extern kxArray<kxFont*> fontRegistry;
// Destroys every font in the registry (and gives its memory back with kxFree), then empties
// it. Returns 0.
int32_t kxDestroyFonts();
