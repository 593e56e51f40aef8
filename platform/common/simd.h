// The vector instructions the pixel kernels use, implemented once for every backend: the widest
// set the processor (and the system, which must keep its registers) supports, unless
// ORBWICK_SIMD or a test names a narrower one.
#pragma once

#include <cstdint>

// Sets of vector instructions, narrowest first. The base set is SSE2 on x86-64 and plain code
// elsewhere; the kernels of every set draw the same words.
enum PlSimd : int32_t { PL_SIMD_BASE = 0, PL_SIMD_AVX2 = 1 };
constexpr int32_t kPlSimdSets = 2;

// The set in use: the one plSetSimd or ORBWICK_SIMD ("sse2", "avx2") named, or else the widest
// supported. A name that is unknown or not supported here is named in one line on stderr, and
// the widest supported set is used.
PlSimd plSimd();
// Makes the kernels use that set from now on; false, and nothing changed, when it is not
// supported here.
bool plSetSimd(PlSimd set);
bool plSimdSupported(PlSimd set);
const char* plSimdName(PlSimd set);  // "sse2" (or "plain" off x86), "avx2"
