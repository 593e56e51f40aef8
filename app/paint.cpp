// The pixel kernels: a share of rows (about 256 KB, which stays in the processor's second-level
// cache) gets the ground, then every disc that meets it in disc order, each disc's rows in turn:
// the runs of a chunk of rows worked out first, four rows at a time, then their pixels. Every
// pixel gets exactly the writes of a fill and then each disc drawn in turn. The vectors are of
// 16 bytes, in SSE2 on x86-64; where the compiler has no SSE2 the same vectors are plain code.
#include "app/paint.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

namespace {

// The row work is inlined into one loop per disc, so that its constants stay in registers.
#define PAINT_INLINE __attribute__((always_inline)) inline

constexpr int32_t kLanes = 4;
// A disc's rows have their runs worked out this many at a time before their pixels, so that
// the roots of one chunk do not wait on the painting of the last.
constexpr int32_t kChunkRows = 32;

typedef uint32_t Lanes __attribute__((vector_size(4 * kLanes)));
typedef uint16_t Halves __attribute__((vector_size(4 * kLanes)));  // the same as 16-bit halves

inline int64_t least(int64_t a, int64_t b) { return a < b ? a : b; }
inline int64_t most(int64_t a, int64_t b) { return a > b ? a : b; }

inline Lanes load(const uint32_t* at) {
  Lanes v;
  std::memcpy(&v, at, sizeof v);
  return v;
}
inline void store(uint32_t* at, const Lanes& v) { std::memcpy(at, &v, sizeof v); }

// u * u in every lane, for lanes holding a value of 16 bits (signed) in their low half and 0 in
// their high half.
inline Lanes squares(const Lanes& u) {
#ifdef __SSE2__
  return reinterpret_cast<Lanes>(
      _mm_madd_epi16(reinterpret_cast<__m128i>(u), reinterpret_cast<__m128i>(u)));
#else
  typedef int32_t Signed __attribute__((vector_size(4 * kLanes)));
  const Signed s = reinterpret_cast<Signed>(u << 16) >> 16;
  return reinterpret_cast<Lanes>(s * s);
#endif
}

// dst weighted by 256 − a, the colour by the coverage c; two channels per multiplication.
inline uint32_t blend(uint32_t dst, uint32_t colour, uint32_t c) {
  const uint32_t a = ((colour >> 24) * c) >> 8;
  const uint32_t w = 256 - a;
  const uint32_t rb = (((dst & 0x00FF00FFu) * w + (colour & 0x00FF00FFu) * c) >> 8) & 0x00FF00FFu;
  const uint32_t ag = ((((dst >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u) +
                      ((((colour >> 8) & 0x00FF00FFu) * c) & 0xFF00FF00u);
  return rb + ag;
}

// A disc's pixel rule in lanes, for a disc whose rim blends: every rim pixel's outer − d2 and
// the ramp lie below 2^16, so the coverage's product is one 16-bit multiplication.
struct Paint {
  uint32_t outer, ramp, colour;
  Lanes outerLanes;
  Halves ramp16;      // the ramp in the low half of each word
  Halves alpha;       // the colour's alpha in the low half of each word
  Halves redBlue;     // colour & 0x00FF00FF
  Halves alphaGreen;  // (colour >> 8) & 0x00FF00FF
};

inline Paint paintOf(const DiscRows& d) {
  const uint32_t colour = d.colour;
  const uint32_t ramp = static_cast<uint32_t>(d.rim.ramp) & 0xFFFFu;
  return Paint{static_cast<uint32_t>(d.rim.outer),
               static_cast<uint32_t>(d.rim.ramp),
               colour,
               Lanes{} + static_cast<uint32_t>(d.rim.outer),
               reinterpret_cast<Halves>(Lanes{} + ramp),
               reinterpret_cast<Halves>(Lanes{} + (colour >> 24)),
               reinterpret_cast<Halves>(Lanes{} + (colour & 0x00FF00FFu)),
               reinterpret_cast<Halves>(Lanes{} + ((colour >> 8) & 0x00FF00FFu))};
}

// The lane offsets in sixteenths, and masks that keep the lanes from a count on.
const Lanes kSteps = {0, 16, 32, 48};
alignas(32) const uint32_t kKeptFrom[2 * kLanes] = {0, 0, 0, 0, ~0u, ~0u, ~0u, ~0u};

// The blend of the colour over dst in every lane by the coverage of squared distance d2, as the
// serial loop blends a rim pixel; in rim lanes outer − d2 and its product with the ramp stay
// below 65536, so the low half of a 16-bit multiplication is the whole product. Elsewhere it
// wraps and is not used.
PAINT_INLINE Lanes blended(const Lanes& dst, const Lanes& d2, const Paint& p) {
  const Lanes x = p.outerLanes - d2;
  const Lanes c = reinterpret_cast<Lanes>(reinterpret_cast<Halves>(x) * p.ramp16) >> 8;
  // The blend with each channel product in a 16-bit half: a channel (at most 255) times the
  // coverage or the weight (at most 256) never passes 16 bits, and the sums are taken in the
  // words, so the words are those of the serial blend.
  const Lanes a = reinterpret_cast<Lanes>(reinterpret_cast<Halves>(c) * p.alpha) >> 8;
  const Lanes weight = 256u - a;
  const Halves w = reinterpret_cast<Halves>(weight | (weight << 16));
  const Halves cc = reinterpret_cast<Halves>(c | (c << 16));
  const Lanes rb = ((reinterpret_cast<Lanes>(reinterpret_cast<Halves>(dst & 0x00FF00FFu) * w) +
                     reinterpret_cast<Lanes>(p.redBlue * cc)) >> 8) & 0x00FF00FFu;
  const Lanes ag =
      (reinterpret_cast<Lanes>(reinterpret_cast<Halves>((dst >> 8) & 0x00FF00FFu) * w) &
       0xFF00FF00u) + (reinterpret_cast<Lanes>(p.alphaGreen * cc) & 0xFF00FF00u);
  return rb + ag;
}

// Squared distances of lanes whose corner offsets (sixteenths, below 2^15 in size) are u on a
// row whose squared vertical offset is dy2.
PAINT_INLINE Lanes distances(const Lanes& u, uint32_t dy2) { return squares(u & 0xFFFFu) + dy2; }

// The lanes of rim pixels from `at`, the first with corner offset u, blended by their coverage;
// lanes from `count` on are written back unchanged.
PAINT_INLINE void blendGroup(uint32_t* at, int32_t u, uint32_t dy2, const Paint& p, int32_t count) {
  const Lanes dst = load(at);
  const Lanes out = blended(dst, distances((Lanes{} + static_cast<uint32_t>(u)) + kSteps, dy2), p);
  const Lanes kept = load(kKeptFrom + kLanes - count);
  store(at, (kept & dst) | (~kept & out));
}

// Rim pixel j of a row whose column 0 has corner offset dx, blended on its own.
PAINT_INLINE void blendOne(uint32_t* row, int32_t j, int64_t dx, uint32_t dy2, const Paint& p) {
  const uint32_t u = static_cast<uint32_t>(dx + 16 * j);
  row[j] = blend(row[j], p.colour, ((p.outer - (u * u + dy2)) * p.ramp) >> 8);
}

// Columns from..to of a row whose column 0 has corner offset dx, every one a rim pixel. A
// group of lanes at a time while it stays within the row's columns 0..last (its other lanes
// are written back unchanged, and no other thread draws in the row), the rest one by one.
PAINT_INLINE void blendRim(uint32_t* row, int32_t from, int32_t to, int32_t last, int64_t dx,
                     uint32_t dy2, const Paint& p) {
  int32_t j = from;
  for (; j <= to && j + kLanes - 1 <= last; j += kLanes) {
    const int32_t left = to - j + 1;
    blendGroup(row + j, static_cast<int32_t>(dx + 16 * j), dy2, p, left < kLanes ? left : kLanes);
  }
  for (; j <= to; ++j) blendOne(row, j, dx, dy2, p);
}

// count words of one value from `at`: whole vectors, the last one overlapping the one before;
// the size classes of short runs store from both ends, so that no loop's end varies with them.
PAINT_INLINE void fillRun(uint32_t* at, int64_t count, uint32_t value) {
  const Lanes v = Lanes{} + value;
  if (count >= kLanes) {
    uint32_t* const end = at + count - kLanes;
    if (count <= 2 * kLanes) {
      store(at, v);
      store(end, v);
    } else if (count <= 4 * kLanes) {
      store(at, v);
      store(at + kLanes, v);
      store(end - kLanes, v);
      store(end, v);
    } else {
      for (uint32_t* p = at; p < end; p += kLanes) store(p, v);
      store(end, v);
    }
    return;
  }
  if (count <= 0) return;
  at[0] = value;  // one to three words
  at[count >> 1] = value;
  at[count - 1] = value;
}

// The ground: a word of one repeated byte (the program's) is a byte fill.
inline void fillGround(uint32_t* at, int64_t count, uint32_t value) {
  if ((value & 0xFFu) * 0x01010101u == value)
    std::memset(at, static_cast<int>(value & 0xFFu), static_cast<size_t>(count) * sizeof value);
  else
    fillRun(at, count, value);
}

// The square roots of two values below 2^52, each first limited to at least 0, rounded down:
// exact, as each value and its correctly rounded root are doubles whose truncation is the
// integer root.
inline void rootsOf(int64_t first, int64_t second, int64_t& a, int64_t& b) {
#ifdef __SSE2__
  const __m128d v = _mm_max_pd(
      _mm_set_pd(static_cast<double>(second), static_cast<double>(first)), _mm_setzero_pd());
  const __m128d r = _mm_sqrt_pd(v);
  a = static_cast<int64_t>(_mm_cvtsd_f64(r));
  b = static_cast<int64_t>(_mm_cvtsd_f64(_mm_unpackhi_pd(r, r)));
#else
  a = static_cast<int64_t>(std::sqrt(static_cast<double>(most(first, 0))));
  b = static_cast<int64_t>(std::sqrt(static_cast<double>(most(second, 0))));
#endif
}

inline int64_t floorDiv16(int64_t v) { return v >> 4; }  // arithmetic shift: rounds down
inline int64_t ceilDiv16(int64_t v) { return -((-v) >> 4); }

// A disc's runs on one row, in columns from its x0: drawn ja..jb, solid jc..jd within them.
struct RowRuns {
  int64_t dy;  // the row's vertical corner offset, in sixteenths
  int32_t ja, jb, jc, jd;
};

// The runs of row y. A pixel is solid when d2 <= inner and drawn when d2 < outer; on a row with
// squared vertical offset dy2 each set is the run of columns with |u| <= floor(sqrt(limit -
// dy2)), u the corner offset 16 j + dx. The square roots are exact below 2^52.
inline RowRuns runsOf(const DiscRows& d, int32_t y) {
  RowRuns r;
  r.dy = static_cast<int64_t>((d.cy - y) * 16);
  const int64_t drawn = d.rim.outer - 1 - r.dy * r.dy, solid = d.solidLimit - r.dy * r.dy;
  int64_t a, b;
  rootsOf(drawn, solid, a, b);
  const int64_t ja = most(ceilDiv16(-a - d.dx), 0);
  const int64_t jb = drawn < 0 ? -1 : least(floorDiv16(a - d.dx), d.last);
  const int64_t jc = most(ceilDiv16(-b - d.dx), ja);
  const int64_t jd = solid < 0 ? jc - 1 : least(floorDiv16(b - d.dx), jb);
  r.ja = static_cast<int32_t>(ja);
  r.jb = static_cast<int32_t>(jb);
  r.jc = static_cast<int32_t>(jc);
  r.jd = static_cast<int32_t>(jd);
  return r;
}

// The runs of a chunk of rows from one row on, as runsOf works them out row by row.
struct ChunkRuns {
  int32_t dy[kChunkRows], ja[kChunkRows], jb[kChunkRows], jc[kChunkRows], jd[kChunkRows];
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
inline void runsOfFour(const DiscRows& d, int32_t y, ChunkRuns& out, int32_t at) {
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
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out.dy + at), dy);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out.ja + at), ja);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out.jb + at), jb);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out.jc + at), jc);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out.jd + at), jd);
#else
  for (int32_t k = 0; k < 4; ++k) {
    const RowRuns r = runsOf(d, y + k);
    out.dy[at + k] = static_cast<int32_t>(r.dy);
    out.ja[at + k] = r.ja;
    out.jb[at + k] = r.jb;
    out.jc[at + k] = r.jc;
    out.jd[at + k] = r.jd;
  }
#endif
}

// The plain pixel loop over the box's columns of one row, the squared distance carried along
// in 64 bits.
void paintRowWide(uint32_t* row, const DiscRows& d, int64_t dy) {
  int64_t d2 = d.dx * d.dx + dy * dy;
  int64_t step = 32 * d.dx;
  for (int32_t j = 0; j <= d.last; ++j) {
    if (d2 < d.rim.outer) {
      if (d2 <= d.rim.inner) {
        row[j] = d.colour;
      } else {
        const uint32_t c = static_cast<uint32_t>(((d.rim.outer - d2) * d.rim.ramp) >> 8);
        row[j] = blend(row[j], d.colour, c);
      }
    }
    d2 += step + 256;  // the next pixel's offset is 16 larger
    step += 512;
  }
}

// The disc's runs on the row from the box's first column `row`: the drawn columns outside the
// solid run are the rim, and with no solid run all of them. A rim whose ramp is 0 leaves every
// pixel as it was (a coverage of 0 weights the old word by 256 and the colour by 0), so only
// the solid run is written then.
PAINT_INLINE void paintRuns(uint32_t* row, const DiscRows& d, const Paint& p, int64_t dy, int32_t ja,
                      int32_t jb, int32_t jc, int32_t jd) {
  if (ja > jb) return;  // the row misses the disc
  if (!d.blends) {
    if (jd >= jc) fillRun(row + jc, jd - jc + 1, d.colour);
    return;
  }
  const uint32_t dy2 = static_cast<uint32_t>(dy * dy);
  // The left rim ja..jc - 1 and the right rim jd + 1..jb; without a solid run the rim is one,
  // ja..jb, taken as a left part of up to one group and the rest.
  const bool hollow = jd < jc;
  const int32_t leftEnd = hollow ? (jb - ja + 1 < kLanes ? jb + 1 : ja + kLanes) : jc;
  const int32_t rightStart = hollow ? leftEnd : jd + 1;
  const int32_t leftCount = leftEnd - ja, rightCount = jb - rightStart + 1;
  if (leftCount <= kLanes && rightCount <= kLanes && rightStart + kLanes - 1 <= d.rowLast) {
    blendGroup(row + ja, static_cast<int32_t>(d.dx + 16 * ja), dy2, p, leftCount);
    if (!hollow) fillRun(row + jc, jd - jc + 1, d.colour);
    blendGroup(row + rightStart, static_cast<int32_t>(d.dx + 16 * rightStart), dy2, p,
               rightCount > 0 ? rightCount : 0);
    return;
  }
  if (!hollow) {
    if (ja < jc) blendRim(row, ja, jc - 1, d.rowLast, d.dx, dy2, p);
    fillRun(row + jc, jd - jc + 1, d.colour);
    if (jd < jb) blendRim(row, jd + 1, jb, d.rowLast, d.dx, dy2, p);
  } else {
    blendRim(row, ja, jb, d.rowLast, d.dx, dy2, p);
  }
}

// The runs of the disc's rows y.. on, a chunk of them or up to its last row; a wide disc needs
// only each row's offset.
inline void runsFrom(const DiscRows& d, int32_t y, ChunkRuns& f) {
  const int32_t rows = d.y1 - y < kChunkRows ? d.y1 - y : kChunkRows;
  if (d.quick) {
    for (int32_t k = 0; k < rows; k += 4) runsOfFour(d, y + k, f, k);
    return;
  }
  for (int32_t k = 0; k < rows; ++k) {
    if (d.wide) {
      f.dy[k] = static_cast<int32_t>((d.cy - (y + k)) * 16);
      continue;
    }
    const RowRuns r = runsOf(d, y + k);
    f.dy[k] = static_cast<int32_t>(r.dy);
    f.ja[k] = r.ja;
    f.jb[k] = r.jb;
    f.jc[k] = r.jc;
    f.jd[k] = r.jd;
  }
}

}  // namespace

void paintDisc(const DiscRows& d, uint32_t* pixels, int32_t width) {
  const Paint p = paintOf(d);
  uint32_t* line = pixels + static_cast<int64_t>(d.y0) * width + d.x0;
  for (int32_t y = d.y0; y < d.y1; y += kChunkRows) {
    ChunkRuns f;
    runsFrom(d, y, f);
    const int32_t rows = d.y1 - y < kChunkRows ? d.y1 - y : kChunkRows;
    if (d.wide) {
      for (int32_t k = 0; k < rows; ++k, line += width) paintRowWide(line, d, f.dy[k]);
      continue;
    }
    for (int32_t k = 0; k < rows; ++k, line += width)
      paintRuns(line, d, p, f.dy[k], f.ja[k], f.jb[k], f.jc[k], f.jd[k]);
  }
}

void paintRows(uint32_t* pixels, int32_t width, int32_t top, int32_t bottom,
               const uint32_t* ground, const DiscRows* discs, uint32_t count) {
  if (ground)
    fillGround(pixels + static_cast<int64_t>(top) * width,
               static_cast<int64_t>(bottom - top) * width, *ground);
  for (uint32_t k = 0; k < count; ++k) paintDisc(discs[k], pixels, width);
}
