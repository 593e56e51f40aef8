// Fitting the layout to the surface and drawing the discs as anti-aliased, alpha-blended discs
// with a rim about two pixels wide. The pixel loop is integer arithmetic on packed words.
#include "app/render.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "app/discs.h"
#include "core/fill.h"
#include "core/single.h"
#include "draw/surface.h"
#include "platform/platform.h"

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

// The plain pixel loop, one pixel after another with the squared distance carried along the
// row in 64 bits; for discs whose distances in the box do not fit the 32-bit lanes below.
void drawSerial(uint32_t* pixels, int32_t width, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                double cx, double cy, const DiscRim& rim, uint32_t colour) {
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

// A disc whose every squared distance in its box, and whose outer radius, lie below 2^32 is
// drawn in unsigned 32-bit words: the pixel rule of the serial loop, four pixels at a time.
typedef uint32_t Lanes __attribute__((vector_size(16)));
typedef uint16_t Halves __attribute__((vector_size(16)));  // the same words as 16-bit halves
struct Paint {
  uint32_t outer, inner, ramp, colour;
  Halves alpha;       // the colour's alpha in the low half of each word
  Halves redBlue;     // colour & 0x00FF00FF
  Halves alphaGreen;  // (colour >> 8) & 0x00FF00FF
};

// One pixel with squared corner distance d2, exactly as the serial loop treats it.
inline uint32_t paintOne(uint32_t dst, uint32_t d2, const Paint& p) {
  if (d2 >= p.outer) return dst;
  if (d2 <= p.inner) return p.colour;
  return blend(dst, p.colour, ((p.outer - d2) * p.ramp) >> 8);
}

// Four pixels from `at`, the first with corner offset u (sixteenths) on a row whose squared
// vertical offset is dy2. Lane l's distance is the first one plus l × 32u + 256 l², as the
// serial loop steps it; pixels outside the disc are written back unchanged.
inline void paintFour(uint32_t* at, uint32_t u, uint32_t dy2, const Paint& p) {
  const uint32_t d0 = u * u + dy2, t = 32u * u;
  const Lanes d2 = {d0, d0 + t + 256u, d0 + 2u * t + 1024u, d0 + 3u * t + 2304u};
  Lanes dst;
  std::memcpy(&dst, at, sizeof dst);
  // In rim lanes the coverage's product stays below 65536; elsewhere it wraps and is not used.
  const Lanes c = ((p.outer - d2) * p.ramp) >> 8;
  // The blend with each channel product in a 16-bit half: a channel (at most 255) times the
  // coverage or the weight (at most 256) never passes 16 bits, so the words are those of the
  // serial blend.
  const Lanes a = reinterpret_cast<Lanes>(reinterpret_cast<Halves>(c) * p.alpha) >> 8;
  const Halves w = reinterpret_cast<Halves>((256u - a) * 0x00010001u);
  const Halves cc = reinterpret_cast<Halves>(c * 0x00010001u);
  const Lanes rb = ((reinterpret_cast<Lanes>(reinterpret_cast<Halves>(dst & 0x00FF00FFu) * w) +
                     reinterpret_cast<Lanes>(p.redBlue * cc)) >> 8) & 0x00FF00FFu;
  const Lanes ag =
      (reinterpret_cast<Lanes>(reinterpret_cast<Halves>((dst >> 8) & 0x00FF00FFu) * w) &
       0xFF00FF00u) + (reinterpret_cast<Lanes>(p.alphaGreen * cc) & 0xFF00FF00u);
  const Lanes solid = reinterpret_cast<Lanes>(d2 <= p.inner);
  const Lanes inside = reinterpret_cast<Lanes>(d2 < p.outer);
  const Lanes painted = (solid & p.colour) | (~solid & (rb + ag));
  const Lanes out = (inside & painted) | (~inside & dst);
  std::memcpy(at, &out, sizeof out);
}

// Columns from..to of a row whose column 0 has corner offset dx, through the pixel rule, four at
// a time while they stay within the box's columns 0..last.
__attribute__((always_inline)) inline void paintRun(uint32_t* row, int64_t from, int64_t to,
                                                    int64_t last, int64_t dx, uint32_t dy2,
                                                    const Paint& paint) {
  int64_t j = from;
  for (; j <= to && j + 3 <= last; j += 4)
    paintFour(row + j, static_cast<uint32_t>(dx + 16 * j), dy2, paint);
  for (; j <= to; ++j) {
    const uint32_t u = static_cast<uint32_t>(dx + 16 * j);
    row[j] = paintOne(row[j], u * u + dy2, paint);
  }
}

// The square roots of two values below 2^52, each first limited to at least 0, rounded down:
// exact, as each value and its correctly rounded root are doubles whose truncation is the
// integer root. The two share one instruction where the processor has two-lane roots.
inline void rootsOf(int64_t first, int64_t second, int64_t& a, int64_t& b) {
#ifdef __SSE2__
  const __m128d v = _mm_max_pd(
      _mm_set_pd(static_cast<double>(second), static_cast<double>(first)), _mm_setzero_pd());
  const __m128d r = _mm_sqrt_pd(v);
  a = static_cast<int64_t>(_mm_cvtsd_f64(r));
  b = static_cast<int64_t>(_mm_cvtsd_f64(_mm_unpackhi_pd(r, r)));
#else
  constexpr int64_t zero = 0;
  a = static_cast<int64_t>(std::sqrt(static_cast<double>(std::max(first, zero))));
  b = static_cast<int64_t>(std::sqrt(static_cast<double>(std::max(second, zero))));
#endif
}

int64_t floorDiv16(int64_t v) { return v >> 4; }  // arithmetic shift: rounds down
int64_t ceilDiv16(int64_t v) { return -((-v) >> 4); }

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
  const double cx = centre.x, cy = centre.y, r = radius;
  if (!(std::fabs(cx) < kFarthest && std::fabs(cy) < kFarthest && std::fabs(r) < kFarthest)) return;
  const int32_t width = surface.Width(), height = surface.Height();
  // Every pixel depends only on its own column and row, so the rows outside top..bottom are
  // simply left out of the disc's box.
  const int32_t y0 = std::max(floorWithin(cy - r, height), top);
  const int32_t y1 = std::min(floorWithin(r + cy + 1.9999, height), bottom);
  if (y0 >= y1) return;
  const int32_t x0 = floorWithin(cx - r, width);
  const int32_t x1 = floorWithin(r + cx + 1.9999, width);
  if (x0 >= x1) return;

  const DiscRim rim = discRim(radius);
  const int64_t dx = static_cast<int64_t>((x0 - cx) * 16);  // the box's first corner offset
  const int64_t last = x1 - x0 - 1;                          // the box's last column
  const int64_t farU = std::max(std::abs(dx), std::abs(dx + 16 * last));
  const int64_t farV = std::max(std::abs(static_cast<int64_t>((cy - y0) * 16)),
                                std::abs(static_cast<int64_t>((cy - (y1 - 1)) * 16)));
  if (rim.outer >= (int64_t{1} << 32) || farU * farU + farV * farV >= (int64_t{1} << 32)) {
    drawSerial(pixels, width, x0, x1, y0, y1, cx, cy, rim, colour);
    return;
  }
  const Paint paint = {static_cast<uint32_t>(rim.outer),
                       static_cast<uint32_t>(rim.inner),
                       static_cast<uint32_t>(rim.ramp),
                       colour,
                       reinterpret_cast<Halves>(Lanes{} + (colour >> 24)),
                       reinterpret_cast<Halves>(Lanes{} + (colour & 0x00FF00FFu)),
                       reinterpret_cast<Halves>(Lanes{} + ((colour >> 8) & 0x00FF00FFu))};
  // A pixel is solid when d2 <= inner and drawn when d2 < outer; on a row with squared vertical
  // offset dy2 each set is the run of columns with |u| <= floor(sqrt(limit - dy2)), u the corner
  // offset 16 j + dx. The square roots are exact below 2^52.
  const int64_t solidLimit = std::min(rim.inner, rim.outer - 1);
  constexpr int32_t kBlock = 64;  // rows whose runs are worked out together, so the roots overlap
  int32_t runs[kBlock][4];        // drawn from, drawn to, solid from, solid to
  constexpr int32_t kAhead = 4;   // rows between asking for a row's rims and drawing them
  for (int32_t blockTop = y0; blockTop < y1; blockTop += kBlock) {
    const int32_t rows = std::min(kBlock, y1 - blockTop);
    for (int32_t k = 0; k < rows; ++k) {
      const int64_t dy = static_cast<int64_t>((cy - (blockTop + k)) * 16);
      const int64_t drawn = rim.outer - 1 - dy * dy, solid = solidLimit - dy * dy;
      int64_t a, b;
      rootsOf(drawn, solid, a, b);
      const int64_t ja = std::max<int64_t>(ceilDiv16(-a - dx), 0);
      const int64_t jb = drawn < 0 ? -1 : std::min(floorDiv16(a - dx), last);
      const int64_t jc = std::max(ceilDiv16(-b - dx), ja);
      const int64_t jd = solid < 0 ? jc - 1 : std::min(floorDiv16(b - dx), jb);
      runs[k][0] = static_cast<int32_t>(ja);
      runs[k][1] = static_cast<int32_t>(jb);
      runs[k][2] = static_cast<int32_t>(jc);
      runs[k][3] = static_cast<int32_t>(jd);
    }
    for (int32_t k = 0; k < rows; ++k) {
      // The rims of a row a few rows on are asked for now: on a wide surface every rim starts
      // a new cache line, and the rows lie too far apart for the processor to guess them.
      if (k + kAhead < rows && runs[k + kAhead][0] <= runs[k + kAhead][1]) {
        const uint32_t* ahead =
            pixels + static_cast<size_t>(blockTop + k + kAhead) * static_cast<size_t>(width) + x0;
        __builtin_prefetch(ahead + runs[k + kAhead][0], 1);
        __builtin_prefetch(ahead + runs[k + kAhead][1], 1);
      }
      const int64_t ja = runs[k][0], jb = runs[k][1], jc = runs[k][2], jd = runs[k][3];
      if (ja > jb) continue;  // the row misses the disc
      const int32_t y = blockTop + k;
      const int64_t dy = static_cast<int64_t>((cy - y) * 16);
      const uint32_t dy2 = static_cast<uint32_t>(dy * dy);
      uint32_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(width) + x0;
      if (jd - jc >= 2) {
        // The left rim's last group of four reaches at most three columns into the solid run,
        // never into the right rim, and sets them to the colour the fill gives them anyway.
        paintRun(row, ja, jc - 1, last, dx, dy2, paint);
        kxFillWords(row + jc, static_cast<size_t>(jd - jc + 1), colour);
        paintRun(row, jd + 1, jb, last, dx, dy2, paint);
      } else {
        paintRun(row, ja, jb, last, dx, dy2, paint);
      }
    }
  }
}

void drawFrameRows(void* frame, int32_t top, int32_t bottom) {
  const FrameDrawing& f = *static_cast<const FrameDrawing*>(frame);
  f.surface.Fill(f.ground, kxRect{0, top, f.surface.Width(), bottom});
  const DiscSet& d = f.discs;
  for (uint32_t i = 0; i < d.discCount; ++i) {
    // A disc's rows lie within cy - r - 1 .. cy + r + 2, so one that ends above the band or
    // starts below it is passed over before its box is worked out.
    const double cy = d.workPositions[i].y, r = d.workRadii[i];
    if (cy + r + 2.0 <= top || cy - r - 1.0 >= bottom) continue;
    drawDiscRows(f.surface, d.workPositions[i], d.workRadii[i], d.colours[i], top, bottom);
  }
}

void drawFrame(kxSurface& surface, uint32_t ground, const DiscSet& discs) {
  if (!surface.Pixels() || surface.Width() <= 0 || surface.Height() <= 0) return;
  // Two bands per thread even out the rows of different work; a band's fixed cost is a glance
  // at every disc and the set-up of the discs it meets.
  FrameDrawing frame{surface, ground, discs};
  plRunRows(surface.Height(), drawFrameRows, &frame);
}
