// The SSE2 operations the renderer's vector path uses, at the edges where a processor and an
// emulation of them could part: NaN on either side of a maximum, signed zeros, conversions of
// NaN, infinities and values just inside and outside the 32-bit range, and the 16-bit
// multiply-add that overflows. Each against a scalar model of the SSE2 rule, so that a build
// whose SSE2 comes from another source (emscripten's headers over WebAssembly SIMD) is held to
// the processor's answers. A build without SSE2 takes the plain path and has nothing to check.
#include <gtest/gtest.h>

#ifdef __SSE2__
#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

uint32_t bitsOf(float v) {
  uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}
uint64_t bitsOf(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Floats around every edge of the maximum and of the conversions to 32-bit integers; in a
// mutable vector, so that no compiler works the operations out on constants.
std::vector<float> kFloats = {kNaN,          -kNaN,         0.0f,           -0.0f,
                                    1.0f,          -1.0f,         0.49f,          -1.5f,
                                    kInf,          -kInf,         2147483520.0f,  2147483648.0f,
                                    -2147483648.0f, -2147483904.0f, 3e9f,          -3e9f,
                                    1e-45f,        16777216.0f};

// The SSE2 maximum answers its second operand unless the first is greater: a NaN on either
// side, or two zeros, give the second.
template <typename T>
T maxRule(T a, T b) {
  return a > b ? a : b;
}

// A truncating conversion answers 0x80000000 for NaN and for every value whose truncation lies
// outside the 32-bit range.
template <typename T>
int32_t truncateRule(T v) {
  if (std::isnan(v)) return INT32_MIN;
  const double t = std::trunc(static_cast<double>(v));
  if (t >= 2147483648.0 || t < -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(t);
}

TEST(VectorEdges, MaximaOfFloatsAndDoublesAnswerAsTheRule) {
  for (float a : kFloats) {
    for (float b : kFloats) {
      SCOPED_TRACE(testing::Message() << std::hex << bitsOf(a) << " " << bitsOf(b));
      const __m128 single = _mm_max_ps(_mm_set1_ps(a), _mm_set1_ps(b));
      EXPECT_EQ(bitsOf(_mm_cvtss_f32(single)), bitsOf(maxRule(a, b)));
      const double da = a, db = b;
      const __m128d wide = _mm_max_pd(_mm_set_pd(db, da), _mm_set1_pd(db));
      EXPECT_EQ(bitsOf(_mm_cvtsd_f64(wide)), bitsOf(maxRule(da, db)));
      EXPECT_EQ(bitsOf(_mm_cvtsd_f64(_mm_unpackhi_pd(wide, wide))), bitsOf(db));
    }
  }
}

TEST(VectorEdges, TruncationsToIntegersAnswerAsTheRule) {
  std::vector<double> doubles(kFloats.begin(), kFloats.end());
  // Doubles just inside and outside the range, which floats cannot hold.
  for (double d : {2147483647.0, 2147483647.9, -2147483648.9, -2147483649.0, 1e300, -1e300})
    doubles.push_back(d);
  for (float v : kFloats) {
    SCOPED_TRACE(testing::Message() << std::hex << bitsOf(v));
    int32_t lanes[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), _mm_cvttps_epi32(_mm_set1_ps(v)));
    for (int32_t lane : lanes) EXPECT_EQ(lane, truncateRule(v));
  }
  for (double v : doubles) {
    SCOPED_TRACE(testing::Message() << std::hex << bitsOf(v));
    int32_t lanes[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes),
                     _mm_cvttpd_epi32(_mm_set_pd(-v, v)));
    EXPECT_EQ(lanes[0], truncateRule(v));
    EXPECT_EQ(lanes[1], truncateRule(-v));
    EXPECT_EQ(lanes[2], 0);  // the upper half is cleared
    EXPECT_EQ(lanes[3], 0);
  }
}

TEST(VectorEdges, SquareRootsOfEdgesAnswerAsTheScalarRoot) {
  for (float v : kFloats) {
    SCOPED_TRACE(testing::Message() << std::hex << bitsOf(v));
    const float root = _mm_cvtss_f32(_mm_sqrt_ps(_mm_set1_ps(v)));
    const double wide = _mm_cvtsd_f64(_mm_sqrt_pd(_mm_set1_pd(static_cast<double>(v))));
    if (std::isnan(std::sqrt(v))) {
      EXPECT_TRUE(std::isnan(root));
      EXPECT_TRUE(std::isnan(wide));
    } else {
      EXPECT_EQ(bitsOf(root), bitsOf(std::sqrt(v)));
      EXPECT_EQ(bitsOf(wide), bitsOf(std::sqrt(static_cast<double>(v))));
    }
  }
}

// Signed 16-bit halves multiplied and the pairs added in 32 bits, wrapping: (-32768)² twice is
// 2^31, which wraps to INT32_MIN.
TEST(VectorEdges, MultiplyAddAndShiftsWrapAsTheRule) {
  std::vector<int32_t> words = {0,      1,          -1,         0x7FFF,     0x8000,     -0x8000,
                           0xFFFF, 0x7FFF7FFF, INT32_MIN,  INT32_MAX,  0x12345678, -0x7FFF8000};
  for (int32_t a : words) {
    for (int32_t b : words) {
      SCOPED_TRACE(testing::Message() << std::hex << a << " " << b);
      const int16_t a0 = static_cast<int16_t>(a), a1 = static_cast<int16_t>(a >> 16);
      const int16_t b0 = static_cast<int16_t>(b), b1 = static_cast<int16_t>(b >> 16);
      const uint32_t sum =
          static_cast<uint32_t>(int32_t{a0} * b0) + static_cast<uint32_t>(int32_t{a1} * b1);
      int32_t lanes[4];
      _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes),
                       _mm_madd_epi16(_mm_set1_epi32(a), _mm_set1_epi32(b)));
      EXPECT_EQ(static_cast<uint32_t>(lanes[0]), sum);
    }
    int32_t shifted[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(shifted), _mm_srai_epi32(_mm_set1_epi32(a), 4));
    EXPECT_EQ(shifted[0], a >> 4) << a;  // arithmetic: rounds down
  }
}

}  // namespace
#endif
