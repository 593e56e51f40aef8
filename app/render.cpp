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
#ifdef __wasm_simd128__
#include <wasm_simd128.h>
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

// Discs whose outer limit is at most this (radius up to 256 pixels) have their roots taken in
// single precision.
constexpr int64_t kQuickRoots = int64_t{1} << 24;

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

// A disc whose every squared distance in its box, and whose outer radius, lie below 2^32 is
// drawn in unsigned 32-bit words: the pixel rule of the serial loop, four pixels at a time.
typedef uint32_t Lanes __attribute__((vector_size(16)));
typedef uint16_t Halves __attribute__((vector_size(16)));  // the same words as 16-bit halves
struct Paint {
  uint32_t outer, inner, ramp, colour;
  // Every rim pixel's outer - d2 and the ramp lie below 2^16: the coverage's product is one
  // 16-bit multiplication.
  bool narrowRim;
  Halves alpha;       // the colour's alpha in the low half of each word
  Halves redBlue;     // colour & 0x00FF00FF
  Halves alphaGreen;  // (colour >> 8) & 0x00FF00FF
};

// Four rim pixels from `at`, the first with corner offset u (sixteenths) on a row whose squared
// vertical offset is dy2, blended by their coverage as the serial loop blends them; lanes from
// `count` on are written back unchanged. Lane l's distance is the first one plus l × 32u +
// 256 l², as the serial loop steps it.
template <bool narrowRim>
inline void blendFour(uint32_t* at, uint32_t u, uint32_t dy2, const Paint& p, uint32_t count) {
  const uint32_t d0 = u * u + dy2, t = 32u * u;
  const Lanes d2 = {d0, d0 + t + 256u, d0 + 2u * t + 1024u, d0 + 3u * t + 2304u};
  Lanes dst;
  std::memcpy(&dst, at, sizeof dst);
  // In rim lanes the coverage's product stays below 65536; elsewhere it wraps and is not used.
  // With both factors below 2^16 the low half of a 16-bit multiplication is the whole product.
  const Lanes x = p.outer - d2;
  const Lanes c =
      narrowRim ? reinterpret_cast<Lanes>(reinterpret_cast<Halves>(x) *
                                          reinterpret_cast<Halves>(Lanes{} + p.ramp)) >> 8
                : (x * p.ramp) >> 8;
  // The blend with each channel product in a 16-bit half: a channel (at most 255) times the
  // coverage or the weight (at most 256) never passes 16 bits, so the words are those of the
  // serial blend.
  const Lanes a = reinterpret_cast<Lanes>(reinterpret_cast<Halves>(c) * p.alpha) >> 8;
  const Lanes weight = 256u - a;
  const Halves w = reinterpret_cast<Halves>(weight | (weight << 16));
  const Halves cc = reinterpret_cast<Halves>(c | (c << 16));
  const Lanes rb = ((reinterpret_cast<Lanes>(reinterpret_cast<Halves>(dst & 0x00FF00FFu) * w) +
                     reinterpret_cast<Lanes>(p.redBlue * cc)) >> 8) & 0x00FF00FFu;
  const Lanes ag =
      (reinterpret_cast<Lanes>(reinterpret_cast<Halves>((dst >> 8) & 0x00FF00FFu) * w) &
       0xFF00FF00u) + (reinterpret_cast<Lanes>(p.alphaGreen * cc) & 0xFF00FF00u);
  // Lanes from `count` on keep their word.
  static const Lanes kKept[5] = {{~0u, ~0u, ~0u, ~0u}, {0u, ~0u, ~0u, ~0u}, {0u, 0u, ~0u, ~0u},
                                 {0u, 0u, 0u, ~0u}, {0u, 0u, 0u, 0u}};
  const Lanes kept = kKept[count];
  const Lanes out = (kept & dst) | (~kept & (rb + ag));
  std::memcpy(at, &out, sizeof out);
}

// Rim pixel j of a row whose column 0 has corner offset dx, blended on its own.
inline void blendOne(uint32_t* row, int64_t j, int64_t dx, uint32_t dy2, const Paint& paint) {
  const uint32_t u = static_cast<uint32_t>(dx + 16 * j);
  row[j] = blend(row[j], paint.colour, ((paint.outer - (u * u + dy2)) * paint.ramp) >> 8);
}

// Columns from..to of a row whose column 0 has corner offset dx, every one a rim pixel: drawn
// and not solid. Four at a time, and the last few as one group of four while it stays within
// the row's columns 0..last (its other lanes are written back unchanged, and no other thread
// draws in the row).
template <bool narrowRim>
__attribute__((always_inline)) inline void blendRim(uint32_t* row, int64_t from, int64_t to,
                                                    int64_t last, int64_t dx, uint32_t dy2,
                                                    const Paint& paint) {
  if (from > to) return;
  if (from + 3 > last) {  // at the row's right end: one pixel at a time
    for (int64_t j = from; j <= to; ++j) blendOne(row, j, dx, dy2, paint);
    return;
  }
  // Mostly a rim is one to three pixels: the first group takes them, and only a longer rim
  // goes on in the loop.
  blendFour<narrowRim>(row + from, static_cast<uint32_t>(dx + 16 * from), dy2, paint,
            static_cast<uint32_t>(std::min<int64_t>(to - from + 1, 4)));
  for (int64_t j = from + 4; j <= to; j += 4) {
    if (j + 3 <= last) {
      blendFour<narrowRim>(row + j, static_cast<uint32_t>(dx + 16 * j), dy2, paint,
                static_cast<uint32_t>(std::min<int64_t>(to - j + 1, 4)));
    } else {
      for (; j <= to; ++j) blendOne(row, j, dx, dy2, paint);
    }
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

// One disc as the rows draw it: its box and its pixel rule.
struct DiscRows {
  Paint paint;  // the rule in 32-bit lanes, unless wide
  DiscRim rim;
  double cy;
  int64_t dx;          // the corner offset of the box's first column, in sixteenths
  int64_t solidLimit;  // solid where d2 <= solidLimit, drawn where d2 <= rim.outer - 1
  int32_t x0, last;    // the box's first column, and its last column counted from x0
  int32_t rowLast;     // the row's last column counted from x0
  int32_t y0, y1;      // the rows to draw
  bool wide;           // distances past 32 bits: the plain loop in 64 bits
  bool quick;          // every root below 2^24: four rows' runs at a time in single precision
};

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
  d.paint = {static_cast<uint32_t>(d.rim.outer),
             static_cast<uint32_t>(d.rim.inner),
             static_cast<uint32_t>(d.rim.ramp),
             colour,
             d.rim.outer - d.rim.inner <= 65536,
             reinterpret_cast<Halves>(Lanes{} + (colour >> 24)),
             reinterpret_cast<Halves>(Lanes{} + (colour & 0x00FF00FFu)),
             reinterpret_cast<Halves>(Lanes{} + ((colour >> 8) & 0x00FF00FFu))};
  return true;
}

// A disc's runs on one row, in columns from its x0: drawn ja..jb, solid jc..jd within them.
struct RowRuns {
  int64_t dy;  // the row's vertical corner offset, in sixteenths
  int32_t ja, jb, jc, jd;
};

// The runs of row y. A pixel is solid when d2 <= inner and drawn when d2 < outer; on a row with
// squared vertical offset dy2 each set is the run of columns with |u| <= floor(sqrt(limit -
// dy2)), u the corner offset 16 j + dx. The square roots are exact below 2^52. Branch-free, so
// that the roots of the discs meeting one row overlap.
inline RowRuns runsOf(const DiscRows& d, int32_t y) {
  RowRuns r;
  r.dy = static_cast<int64_t>((d.cy - y) * 16);
  const int64_t drawn = d.rim.outer - 1 - r.dy * r.dy, solid = d.solidLimit - r.dy * r.dy;
  int64_t a, b;
  rootsOf(drawn, solid, a, b);
  const int64_t ja = std::max<int64_t>(ceilDiv16(-a - d.dx), 0);
  const int64_t jb = drawn < 0 ? -1 : std::min<int64_t>(floorDiv16(a - d.dx), d.last);
  const int64_t jc = std::max(ceilDiv16(-b - d.dx), ja);
  const int64_t jd = solid < 0 ? jc - 1 : std::min(floorDiv16(b - d.dx), jb);
  r.ja = static_cast<int32_t>(ja);
  r.jb = static_cast<int32_t>(jb);
  r.jc = static_cast<int32_t>(jc);
  r.jd = static_cast<int32_t>(jd);
  return r;
}

// The runs of four rows from one row on, as runsOf works them out row by row.
struct FourRows {
  int32_t dy[4], ja[4], jb[4], jc[4], jd[4];
  RowRuns operator[](int32_t k) const { return RowRuns{dy[k], ja[k], jb[k], jc[k], jd[k]}; }
};

#ifdef __SSE2__
// Truncations to 32-bit integers of values that here are never NaN and never outside the 32-bit
// range. emscripten's SSE2 headers convert such values lane by lane through lrint; WebAssembly's
// own (saturating) conversions give the same integers for them in one instruction.
inline __m128i truncated(__m128 v) {
#ifdef __wasm_simd128__
  return reinterpret_cast<__m128i>(wasm_i32x4_trunc_sat_f32x4(reinterpret_cast<v128_t>(v)));
#else
  return _mm_cvttps_epi32(v);
#endif
}
// The two doubles truncated into the low lanes; the high lanes 0.
inline __m128i truncated(__m128d v) {
#ifdef __wasm_simd128__
  return reinterpret_cast<__m128i>(wasm_i32x4_trunc_sat_f64x2_zero(reinterpret_cast<v128_t>(v)));
#else
  return _mm_cvttpd_epi32(v);
#endif
}

inline __m128i minOf(__m128i a, __m128i b) {
  const __m128i more = _mm_cmpgt_epi32(a, b);
  return _mm_or_si128(_mm_and_si128(more, b), _mm_andnot_si128(more, a));
}
#endif

// runsOf for rows y..y + 3 of a quick disc. Its roots are of integers below 2^24, whose single
// precision roots truncate to the integer roots: a root just below an integer k + 1 <= 2^12 lies
// more than 1 / (2 (k + 1)) >= 2^-13 below it, more than half a unit of the last place there,
// so it never rounds up to k + 1. Every offset and distance fits in 32 bits.
inline void runsOfFour(const DiscRows& d, int32_t y, FourRows& out) {
#ifdef __SSE2__
  const __m128d cy = _mm_set1_pd(d.cy), sixteen = _mm_set1_pd(16.0);
  const __m128d upper = _mm_set_pd(y + 1, y), lower = _mm_set_pd(y + 3, y + 2);
  const __m128i dy = _mm_unpacklo_epi64(truncated(_mm_mul_pd(_mm_sub_pd(cy, upper), sixteen)),
                                        truncated(_mm_mul_pd(_mm_sub_pd(cy, lower), sixteen)));
  // |dy| < 2^15: the square as one 16-bit multiply-add of (dy, 0) with itself.
  const __m128i low = _mm_and_si128(dy, _mm_set1_epi32(0xFFFF));
  const __m128i dy2 = _mm_madd_epi16(low, low);
  const __m128i drawn = _mm_sub_epi32(_mm_set1_epi32(static_cast<int32_t>(d.rim.outer - 1)), dy2);
  const __m128i solid = _mm_sub_epi32(_mm_set1_epi32(static_cast<int32_t>(d.solidLimit)), dy2);
  const __m128 zero = _mm_setzero_ps();
  const __m128i a = truncated(_mm_sqrt_ps(_mm_max_ps(_mm_cvtepi32_ps(drawn), zero)));
  const __m128i b = truncated(_mm_sqrt_ps(_mm_max_ps(_mm_cvtepi32_ps(solid), zero)));
  const __m128i dx = _mm_set1_epi32(static_cast<int32_t>(d.dx)), last = _mm_set1_epi32(d.last);
  const __m128i none = _mm_set1_epi32(-1), izero = _mm_setzero_si128();
  // ceil(v / 16) is -((-v) >> 4); floor(v / 16) is v >> 4.
  const __m128i ja0 = _mm_sub_epi32(izero, _mm_srai_epi32(_mm_add_epi32(a, dx), 4));
  const __m128i ja = _mm_and_si128(ja0, _mm_cmpgt_epi32(ja0, izero));
  const __m128i missed = _mm_cmplt_epi32(drawn, izero);
  const __m128i jb = _mm_or_si128(missed, minOf(_mm_srai_epi32(_mm_sub_epi32(a, dx), 4), last));
  const __m128i jc0 = _mm_sub_epi32(izero, _mm_srai_epi32(_mm_add_epi32(b, dx), 4));
  const __m128i jcMore = _mm_cmpgt_epi32(jc0, ja);
  const __m128i jc = _mm_or_si128(_mm_and_si128(jcMore, jc0), _mm_andnot_si128(jcMore, ja));
  const __m128i hollow = _mm_cmplt_epi32(solid, izero);
  const __m128i jd = _mm_or_si128(
      _mm_and_si128(hollow, _mm_add_epi32(jc, none)),
      _mm_andnot_si128(hollow, minOf(_mm_srai_epi32(_mm_sub_epi32(b, dx), 4), jb)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out.dy), dy);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out.ja), ja);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out.jb), jb);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out.jc), jc);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out.jd), jd);
#else
  for (int32_t k = 0; k < 4; ++k) {
    const RowRuns r = runsOf(d, y + k);
    out.dy[k] = static_cast<int32_t>(r.dy);
    out.ja[k] = r.ja;
    out.jb[k] = r.jb;
    out.jc[k] = r.jc;
    out.jd[k] = r.jd;
  }
#endif
}

// The runs of row y for painting: a wide disc's plain loop needs only the row's offset.
inline RowRuns rowRunsOf(const DiscRows& d, int32_t y) {
  return d.wide ? RowRuns{static_cast<int64_t>((d.cy - y) * 16), 0, 0, 0, 0} : runsOf(d, y);
}

// The same, for rows taken in order from the disc's first: a quick disc's from `ahead`, which
// its every fourth row fills for the next four.
inline RowRuns runsInTurn(const DiscRows& d, int32_t y, FourRows& ahead) {
  if (!d.quick) return rowRunsOf(d, y);
  const int32_t at = y - d.y0;
  if ((at & 3) == 0) runsOfFour(d, y, ahead);
  return ahead[at & 3];
}

// The plain pixel loop over the box's columns of one row, the squared distance carried along
// in 64 bits.
void paintRowWide(uint32_t* row, const DiscRows& d, int64_t dy) {
  int64_t d2 = d.dx * d.dx + dy * dy;
  int64_t step = 32 * d.dx;
  for (int32_t j = 0; j <= d.last; ++j) {
    if (d2 < d.rim.outer) {
      if (d2 <= d.rim.inner) {
        row[j] = d.paint.colour;
      } else {
        const uint32_t c = static_cast<uint32_t>(((d.rim.outer - d2) * d.rim.ramp) >> 8);
        row[j] = blend(row[j], d.paint.colour, c);
      }
    }
    d2 += step + 256;  // the next pixel's offset is 16 larger
    step += 512;
  }
}

// The runs of one row from the box's first column `row`: the drawn columns outside the solid
// run are the rim; with no solid run, all of them.
template <bool narrowRim>
void paintRuns(uint32_t* row, const DiscRows& d, const RowRuns& r) {
  const uint32_t dy2 = static_cast<uint32_t>(r.dy * r.dy);
  if (r.jd >= r.jc) {
    blendRim<narrowRim>(row, r.ja, r.jc - 1, d.rowLast, d.dx, dy2, d.paint);
    kxFillWords(row + r.jc, static_cast<size_t>(r.jd - r.jc + 1), d.paint.colour);
    blendRim<narrowRim>(row, r.jd + 1, r.jb, d.rowLast, d.dx, dy2, d.paint);
  } else {
    blendRim<narrowRim>(row, r.ja, r.jb, d.rowLast, d.dx, dy2, d.paint);
  }
}

// The disc's runs of one row into the surface's row `line`.
void paintRow(const DiscRows& d, uint32_t* line, const RowRuns& r) {
  uint32_t* row = line + d.x0;
  if (d.wide) return paintRowWide(row, d, r.dy);
  if (r.ja > r.jb) return;  // the row misses the disc
  if (d.paint.narrowRim)
    paintRuns<true>(row, d, r);
  else
    paintRuns<false>(row, d, r);
}

// Every row of the disc, the runs of a block of rows worked out before its pixels, so that
// the roots overlap.
void paintDisc(const DiscRows& d, uint32_t* pixels, int32_t width) {
  constexpr int32_t kBlock = 64;
  RowRuns runs[kBlock];
  FourRows ahead;
  for (int32_t top = d.y0; top < d.y1; top += kBlock) {
    const int32_t rows = std::min(kBlock, d.y1 - top);
    for (int32_t k = 0; k < rows; ++k) runs[k] = runsInTurn(d, top + k, ahead);
    for (int32_t k = 0; k < rows; ++k)
      paintRow(d, pixels + static_cast<size_t>(top + k) * static_cast<size_t>(width), runs[k]);
  }
}

// Discs are set up for a band this many at a time, in disc order.
constexpr uint32_t kDiscsAtOnce = 256;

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
  // Each row is made once while it stays in the first-level cache: the ground, then the row's
  // part of every disc that meets it, in disc order, exactly the writes a fill and then each
  // disc in turn would make. The discs meeting the row are kept in disc order as an active set
  // that discs join at their first row and leave after their last.
  DiscRows rows[kDiscsAtOnce];
  uint32_t starts[kDiscsAtOnce];  // (first row - top) << 8 | index in rows, in row order
  uint8_t active[kDiscsAtOnce];   // indices in rows, in disc order
  RowRuns runs[kDiscsAtOnce];     // the runs of the active discs on the row
  FourRows ahead[kDiscsAtOnce];   // each quick disc's next four rows' runs, by index in rows
  for (uint32_t first = 0; first == 0 || first < discs.discCount; first += kDiscsAtOnce) {
    const uint32_t end = std::min(discs.discCount, first + kDiscsAtOnce);
    uint32_t count = 0;
    for (uint32_t i = first; i < end; ++i) {
      // A disc's rows lie within cy - r - 1 .. cy + r + 2, so one that ends above the band or
      // starts below it is passed over before its box is worked out.
      const double cy = discs.workPositions[i].y, r = discs.workRadii[i];
      if (cy + r + 2.0 <= top || cy - r - 1.0 >= bottom) continue;
      DiscRows& d = rows[count];
      if (!setUpRows(d, width, height, discs.workPositions[i], discs.workRadii[i],
                     discs.colours[i], top, bottom))
        continue;
      starts[count] = static_cast<uint32_t>(d.y0 - top) << 8 | count;
      ++count;
    }
    std::sort(starts, starts + count);
    uint32_t next = 0, live = 0;
    for (int32_t y = top; y < bottom; ++y) {
      uint32_t* line = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
      if (first == 0) kxFillWords(line, static_cast<size_t>(width), f.ground);
      for (; next < count && (starts[next] >> 8) == static_cast<uint32_t>(y - top); ++next) {
        const uint8_t joining = static_cast<uint8_t>(starts[next] & 0xFFu);
        uint32_t k = live++;
        for (; k > 0 && active[k - 1] > joining; --k) active[k] = active[k - 1];
        active[k] = joining;
      }
      // Every disc's runs first, then the pixels: the roots do not wait on the painting.
      for (uint32_t k = 0; k < live; ++k)
        runs[k] = runsInTurn(rows[active[k]], y, ahead[active[k]]);
      uint32_t kept = 0;
      for (uint32_t k = 0; k < live; ++k) {
        const DiscRows& d = rows[active[k]];
        paintRow(d, line, runs[k]);
        if (y + 1 < d.y1) active[kept++] = active[k];
      }
      live = kept;
    }
  }
}

void drawFrame(kxSurface& surface, uint32_t ground, const DiscSet& discs) {
  if (!surface.Pixels() || surface.Width() <= 0 || surface.Height() <= 0) return;
  FrameDrawing frame{surface, ground, discs};
  plRunRows(surface.Height(), surface.Width(), drawFrameRows, &frame);
}
