// A palette of at most 256 colours made from a picture by median cut, for the GIF video: the
// picture's colours, weighted by how many pixels show each, are split into boxes across their
// widest channel at the median pixel until there are 256, and each box gives its pixels' mean.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class MedianCutPalette {
 public:
  // pixels are 0x..RRGGBB words; the top byte is ignored.
  void Build(const uint32_t* pixels, size_t count);
  // The index of the entry nearest to colour (0x..RRGGBB) in RGB distance.
  uint8_t Nearest(uint32_t colour);
  // 256 words 0xFFRRGGBB; the entries past Size() are black.
  const uint32_t* Entries() const { return entries_.data(); }
  size_t Size() const { return used_; }

 private:
  std::vector<uint32_t> entries_ = std::vector<uint32_t>(256, 0xFF000000u);
  size_t used_ = 0;
  // A direct-mapped cache of answers, so a frame's many pixels of one colour search once; its
  // size is fixed, so a long run keeps the same memory.
  std::vector<uint32_t> cachedColour_ = std::vector<uint32_t>(1 << 16, 0);
  std::vector<uint8_t> cachedIndex_ = std::vector<uint8_t>(1 << 16, 0);
};
