// Fitting the layout to the surface and drawing the discs as anti-aliased, alpha-blended discs
// with a rim about two pixels wide. The pixel loop is integer arithmetic on packed words.
#include "app/render.h"

#include <cmath>
#include <cstring>

#include "app/discs.h"
#include "draw/surface.h"

int64_t fixedFloor(double v) {
  // Adding 1.5 * 2^36 leaves v * 2^16 + 2^51 in the low 52 bits of the double's significand.
  const double shifted = v + 103079215104.0;
  uint64_t bits;
  std::memcpy(&bits, &shifted, sizeof bits);
  const int64_t fixed = static_cast<int64_t>(bits & ((uint64_t{1} << 52) - 1)) - (int64_t{1} << 51);
  return fixed >> 16;
}

DiscRim discRim(float radius) {
  const double r = radius;
  DiscRim rim;
  rim.outer = static_cast<int64_t>(256.0 * (r * r));
  rim.inner = radius < 1.0f ? 0 : static_cast<int64_t>(256.0 * ((r - 2.0) * (r - 2.0)));
  rim.ramp = rim.outer == rim.inner
                 ? 0
                 : static_cast<int32_t>(65536.0 / static_cast<double>(rim.outer - rim.inner));
  return rim;
}

namespace {

// Discs beyond this many pixels from the origin (or not finite) are not drawn: below it the
// floor is exact, and every offset in sixteenths and every squared distance fits in 64 bits.
constexpr double kFarthest = 67108864.0;  // 2^26

// The fixed-point floor of v, limited to [0, limit]. The floor is taken wide, so a far edge
// does not wrap around into the surface.
int32_t floorWithin(double v, int32_t limit) {
  const int64_t f = fixedFloor(v);
  return static_cast<int32_t>(f < 0 ? 0 : f > limit ? limit : f);
}

// dst weighted by 256 − a, the colour by the coverage c; two channels per multiplication.
uint32_t blend(uint32_t dst, uint32_t colour, uint32_t c) {
  const uint32_t a = ((colour >> 24) * c) >> 8;
  const uint32_t w = 256 - a;
  const uint32_t rb = (((dst & 0x00FF00FFu) * w + (colour & 0x00FF00FFu) * c) >> 8) & 0x00FF00FFu;
  const uint32_t ag = ((((dst >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u) +
                      ((((colour >> 8) & 0x00FF00FFu) * c) & 0xFF00FF00u);
  return rb + ag;
}

}  // namespace

void DiscSet::fitToSurface(float width, float height) {
  float minX = 1e7f, minY = 1e7f, maxX = -1e7f, maxY = -1e7f;
  for (uint32_t i = 0; i < discCount; ++i) {
    const float x = positions[i].x, y = positions[i].y, r = radii[i];
    const float left = x - r, right = x + r, top = y - r, bottom = y + r;
    if (left < minX) minX = left;
    if (right > maxX) maxX = right;
    if (top < minY) minY = top;
    if (bottom > maxY) maxY = bottom;
  }
  const double sx = width / (static_cast<double>(maxX) - minX);
  const double sy = height / (static_cast<double>(maxY) - minY);
  const double scale = sx <= sy ? sx : sy;  // one scale for both axes keeps the discs round
  const double offX = -(scale * minX);
  const double offY = -(scale * minY);
  if (!workPositions.SetCount(positions.Count()) || !workRadii.SetCount(radii.Count())) return;
  for (uint32_t i = 0; i < discCount; ++i) {
    workPositions[i].x = static_cast<float>(static_cast<float>(positions[i].x * scale) + offX);
    workPositions[i].y = static_cast<float>(static_cast<float>(positions[i].y * scale) + offY);
    workRadii[i] = static_cast<float>(radii[i] * scale);
  }
}

void drawDisc(kxSurface& surface, Point2 centre, float radius, uint32_t colour) {
  uint32_t* const pixels = surface.Pixels();
  if (!pixels) return;  // no bitmap: nothing may be written
  const double cx = centre.x, cy = centre.y, r = radius;
  if (!(std::fabs(cx) < kFarthest && std::fabs(cy) < kFarthest && std::fabs(r) < kFarthest)) return;
  const int32_t width = surface.Width(), height = surface.Height();
  const int32_t x0 = floorWithin(cx - r, width);
  const int32_t x1 = floorWithin(r + cx + 1.9999, width);
  const int32_t y0 = floorWithin(cy - r, height);
  const int32_t y1 = floorWithin(r + cy + 1.9999, height);
  if (x0 >= x1 || y0 >= y1) return;

  const DiscRim rim = discRim(radius);
  // Offsets are in sixteenths of a pixel from the centre to each pixel's top-left corner.
  const int64_t dx = static_cast<int64_t>((x0 - cx) * 16);
  for (int32_t y = y0; y < y1; ++y) {
    const int64_t dy = static_cast<int64_t>((cy - y) * 16);
    int64_t d2 = dx * dx + dy * dy;
    int64_t step = 32 * dx;
    uint32_t* p = pixels + static_cast<size_t>(y) * static_cast<size_t>(width) + x0;
    for (int32_t x = x0; x < x1; ++x, ++p) {
      if (d2 < rim.outer) {
        if (d2 <= rim.inner) {
          *p = colour;
        } else {
          const uint32_t c = static_cast<uint32_t>(((rim.outer - d2) * rim.ramp) >> 8);
          *p = blend(*p, colour, c);
        }
      }
      d2 += step + 256;  // the next pixel's dx is 16 larger
      step += 512;
    }
  }
}
