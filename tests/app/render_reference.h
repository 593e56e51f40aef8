// A plain, serial model of drawing one disc to compare the renderer against pixel for pixel:
// every pixel's squared distance is worked out on its own in 128-bit integers, and the floor
// rounds with the library's nearbyint and floor instead of the bit trick.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace reference {

inline int64_t fixedFloor(double v) {
  return static_cast<int64_t>(std::floor(std::nearbyint(v * 65536.0) / 65536.0));
}

inline uint32_t blend(uint32_t dst, uint32_t colour, uint32_t c) {
  const uint32_t a = ((colour >> 24) * c) >> 8;
  const uint32_t w = 256 - a;
  const uint32_t rb = (((dst & 0x00FF00FFu) * w + (colour & 0x00FF00FFu) * c) >> 8) & 0x00FF00FFu;
  const uint32_t ag = ((((dst >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u) +
                      ((((colour >> 8) & 0x00FF00FFu) * c) & 0xFF00FF00u);
  return rb + ag;
}

// Draws into width x height words, row 0 first. Centres and radii are kept within a few
// million pixels, where the floor's double arithmetic is exact.
inline void drawDisc(std::vector<uint32_t>& pixels, int32_t width, int32_t height, float cxf,
                     float cyf, float radius, uint32_t colour) {
  const double cx = cxf, cy = cyf, r = radius;
  const int64_t x0 = std::max<int64_t>(fixedFloor(cx - r), 0);
  const int64_t x1 = std::min<int64_t>(fixedFloor(r + cx + 1.9999), width);
  const int64_t y0 = std::max<int64_t>(fixedFloor(cy - r), 0);
  const int64_t y1 = std::min<int64_t>(fixedFloor(r + cy + 1.9999), height);
  const __int128 outer = static_cast<__int128>(256.0 * (r * r));
  const __int128 inner = radius < 1.0f ? 0 : static_cast<__int128>(256.0 * ((r - 2) * (r - 2)));
  const __int128 ramp =
      outer == inner ? 0 : static_cast<__int128>(65536.0 / static_cast<double>(outer - inner));
  const __int128 firstDx = static_cast<__int128>((static_cast<double>(x0) - cx) * 16);
  for (int64_t y = y0; y < y1; ++y) {
    const __int128 dy = static_cast<__int128>((cy - static_cast<double>(y)) * 16);
    for (int64_t x = x0; x < x1; ++x) {
      const __int128 dx = firstDx + 16 * (x - x0);
      const __int128 d2 = dx * dx + dy * dy;
      uint32_t& p = pixels[static_cast<size_t>(y * width + x)];
      if (d2 >= outer) continue;
      p = d2 <= inner ? colour
                      : blend(p, colour, static_cast<uint32_t>(((outer - d2) * ramp) >> 8));
    }
  }
}

}  // namespace reference
