// Median-cut palettes and the nearest entry of a colour.
#include "tools/render/video/palette.h"

#include <algorithm>

namespace {

// Reduces a picture to at most 256 colours and maps colours to them. Build merges equal pixels
// into weighted shades, then repeatedly splits a run of that one array, each box being a range of
// it, and averages every box into an entry. Nearest searches those entries and remembers its
// answers in a cache, which Build empties because they refer to the old entries.
struct Shade {
  uint32_t colour;  // 0x00RRGGBB
  uint64_t pixels;
};

int channel(uint32_t colour, int c) { return static_cast<int>((colour >> (16 - 8 * c)) & 0xFF); }

struct Box {
  size_t begin, end;  // a run of the shades
  uint64_t pixels;
  int widest;  // the channel (0 red, 1 green, 2 blue) with the largest range
  int range;
};

Box boxOf(const std::vector<Shade>& shades, size_t begin, size_t end) {
  Box box = {begin, end, 0, 0, 0};
  int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
  for (size_t i = begin; i < end; ++i) {
    box.pixels += shades[i].pixels;
    for (int c = 0; c < 3; ++c) {
      low[c] = std::min(low[c], channel(shades[i].colour, c));
      high[c] = std::max(high[c], channel(shades[i].colour, c));
    }
  }
  for (int c = 0; c < 3; ++c) {
    // The strict comparison keeps the first channel on a tie, and a box of one shade keeps range
    // 0.
    if (high[c] - low[c] > box.range) {
      box.range = high[c] - low[c];
      box.widest = c;
    }
  }
  return box;
}

}  // namespace

void MedianCutPalette::Build(const uint32_t* pixels, size_t count) {
  std::vector<uint32_t> sorted(pixels, pixels + count);
  for (uint32_t& p : sorted) p &= 0xFFFFFFu;
  std::sort(sorted.begin(), sorted.end());
  std::vector<Shade> shades;
  for (uint32_t p : sorted) {
    if (shades.empty() || shades.back().colour != p)
      shades.push_back({p, 1});
    else
      ++shades.back().pixels;
  }

  std::vector<Box> boxes;
  if (!shades.empty()) boxes.push_back(boxOf(shades, 0, shades.size()));
  while (boxes.size() < 256) {
    // The box that holds the most pixels times its widest range is split next.
    auto next = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
      // 10 pixels over a range of 200 (2000) are split before 100 pixels over a range of 10
      // (1000).
      return a.pixels * static_cast<uint64_t>(a.range) < b.pixels * static_cast<uint64_t>(b.range);
    });
    if (next->range == 0) break;  // every box is one colour
    // A copy, because the box is overwritten below and push_back may move the vector's storage.
    const Box box = *next;
    // Only this box's run is reordered, so the other boxes' ranges stay valid.
    std::sort(shades.begin() + static_cast<ptrdiff_t>(box.begin),
              shades.begin() + static_cast<ptrdiff_t>(box.end),
              [&](const Shade& a, const Shade& b) {
                return channel(a.colour, box.widest) < channel(b.colour, box.widest);
              });
    // A range above 0 means at least two shades, and the cut leaves one or more on each side.
    // Shades of 5, 1 and 1 pixels are cut after the first; four of 1 pixel are cut in the middle.
    size_t cut = box.begin + 1;
    for (uint64_t seen = shades[box.begin].pixels; cut < box.end - 1 && 2 * seen < box.pixels;
         ++cut)
      seen += shades[cut].pixels;
    *next = boxOf(shades, box.begin, cut);
    boxes.push_back(boxOf(shades, cut, box.end));
  }

  used_ = boxes.size();
  for (size_t b = 0; b < boxes.size(); ++b) {
    uint64_t sum[3] = {0, 0, 0};
    for (size_t i = boxes[b].begin; i < boxes[b].end; ++i)
      for (int c = 0; c < 3; ++c)
        sum[c] += static_cast<uint64_t>(channel(shades[i].colour, c)) * shades[i].pixels;
    // Adding half the pixel count rounds the mean to nearest: a sum of 5 over 2 pixels gives 3.
    uint32_t entry = 0xFF000000u;
    for (int c = 0; c < 3; ++c)
      entry |= static_cast<uint32_t>((sum[c] + boxes[b].pixels / 2) / boxes[b].pixels)
               << (16 - 8 * c);
    entries_[b] = entry;
  }
  std::fill(cachedColour_.begin(), cachedColour_.end(), 0u);
}

uint8_t MedianCutPalette::Nearest(uint32_t colour) {
  colour &= 0xFFFFFFu;
  const size_t slot = (colour ^ (colour >> 8) * 0x9E37u) & 0xFFFFu;
  const uint32_t key = colour | 0x1000000u;  // a set top bit marks a filled slot
  // The key holds the whole colour, so two colours sharing a slot displace each other but never
  // take each other's answer.
  if (cachedColour_[slot] == key) return cachedIndex_[slot];
  uint8_t best = 0;
  int bestDistance = 1 << 30;
  for (size_t e = 0; e < used_; ++e) {
    int distance = 0;
    for (int c = 0; c < 3; ++c) {
      const int d = channel(colour, c) - channel(entries_[e], c);
      distance += d * d;
    }
    // On equal distances the lowest index wins.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<uint8_t>(e);
    }
  }
  cachedColour_[slot] = key;
  cachedIndex_[slot] = best;
  return best;
}
