// Fitting the layout to the surface and drawing the discs as anti-aliased, alpha-blended discs
// with a rim about two pixels wide. The pixel loop is integer arithmetic on packed words.
#include "app/render.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/discs.h"
#include "app/paint.h"
#include "core/single.h"
#include "draw/surface.h"
#include "platform/common/parallel.h"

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

// Discs whose outer limit is at most this (radius up to 256 pixels) have their roots taken in
// single precision.
constexpr int64_t kQuickRoots = int64_t{1} << 24;

// The fixed-point floor of v, limited to [0, limit]. The floor is taken wide, so a far edge
// does not wrap around into the surface.
int32_t floorWithin(double v, int32_t limit) {
  const int64_t f = fixedFloor(v);
  return static_cast<int32_t>(f < 0 ? 0 : f > limit ? limit : f);
}

// Sets up a disc's rows top..bottom - 1 on a surface of that size; false when it has none.
bool setUpRows(DiscRows& d, int32_t width, int32_t height, Point2 centre, float radius,
               uint32_t colour, int32_t top, int32_t bottom) {
  const double cx = centre.x, cy = centre.y, r = radius;
  if (!(std::fabs(cx) < kFarthest && std::fabs(cy) < kFarthest && std::fabs(r) < kFarthest))
    return false;
  // Every pixel depends only on its own column and row, so the rows outside top..bottom are
  // simply left out of the disc's box.
  d.y0 = std::max(floorWithin(cy - r, height), top);
  d.y1 = std::min(floorWithin(r + cy + 1.9999, height), bottom);
  if (d.y0 >= d.y1) return false;
  d.x0 = floorWithin(cx - r, width);
  const int32_t x1 = floorWithin(r + cx + 1.9999, width);
  if (d.x0 >= x1) return false;
  d.rim = discRim(radius);
  d.cy = cy;
  d.dx = static_cast<int64_t>((d.x0 - cx) * 16);
  d.last = x1 - d.x0 - 1;
  d.rowLast = width - d.x0 - 1;
  const int64_t farU = std::max(std::abs(d.dx), std::abs(d.dx + 16 * int64_t{d.last}));
  const int64_t farV = std::max(std::abs(static_cast<int64_t>((cy - d.y0) * 16)),
                                std::abs(static_cast<int64_t>((cy - (d.y1 - 1)) * 16)));
  d.wide = d.rim.outer >= (int64_t{1} << 32) || farU * farU + farV * farV >= (int64_t{1} << 32);
  d.solidLimit = std::min(d.rim.inner, d.rim.outer - 1);
  d.quick = !d.wide && d.rim.outer <= kQuickRoots;
  // A ramp above 0 means outer - inner is at most 65536 (radius up to about 65 px): the disc
  // is quick, and its rim's coverage fits the kernels' 16-bit products.
  d.blends = d.rim.ramp != 0;
  d.colour = colour;
  return true;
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
    workPositions[i].x = kxToSingle(kxToSingle(positions[i].x * scale) + offX);
    workPositions[i].y = kxToSingle(kxToSingle(positions[i].y * scale) + offY);
    workRadii[i] = kxToSingle(radii[i] * scale);
  }
}

void drawDisc(kxSurface& surface, Point2 centre, float radius, uint32_t colour) {
  drawDiscRows(surface, centre, radius, colour, 0, surface.Height());
}

void drawDiscRows(kxSurface& surface, Point2 centre, float radius, uint32_t colour, int32_t top,
                  int32_t bottom) {
  uint32_t* const pixels = surface.Pixels();
  if (!pixels) return;  // no bitmap: nothing may be written
  DiscRows d;
  if (!setUpRows(d, surface.Width(), surface.Height(), centre, radius, colour, top, bottom)) return;
  paintDisc(d, pixels, surface.Width());
}

void drawFrameRows(void* frame, int32_t top, int32_t bottom) {
  const FrameDrawing& f = *static_cast<const FrameDrawing*>(frame);
  const DiscSet& discs = f.discs;
  uint32_t* const pixels = f.surface.Pixels();
  if (!pixels) return;
  const int32_t width = f.surface.Width(), height = f.surface.Height();
  // The kernels make the ground and then each disc in disc order, exactly the writes a fill
  // and then each disc in turn would make, over rows that stay in the processor's cache.
  constexpr uint32_t kDiscsAtOnce = 256;
  DiscRows rows[kDiscsAtOnce];
  for (uint32_t first = 0; first == 0 || first < discs.discCount; first += kDiscsAtOnce) {
    const uint32_t end = std::min(discs.discCount, first + kDiscsAtOnce);
    uint32_t count = 0;
    for (uint32_t i = first; i < end; ++i) {
      // A disc's rows lie within cy - r - 1 .. cy + r + 2, so one that ends above the rows or
      // starts below them is passed over before its box is worked out.
      const double cy = discs.workPositions[i].y, r = discs.workRadii[i];
      if (cy + r + 2.0 <= top || cy - r - 1.0 >= bottom) continue;
      if (setUpRows(rows[count], width, height, discs.workPositions[i], discs.workRadii[i],
                    discs.colours[i], top, bottom))
        ++count;
    }
    paintRows(pixels, width, top, bottom, first == 0 ? &f.ground : nullptr, rows, count);
  }
}

void drawFrame(kxSurface& surface, uint32_t ground, const DiscSet& discs) {
  if (!surface.Pixels() || surface.Width() <= 0 || surface.Height() <= 0) return;
  FrameDrawing frame{surface, ground, discs};
  plRunRows(surface.Height(), surface.Width(), drawFrameRows, &frame);
}
