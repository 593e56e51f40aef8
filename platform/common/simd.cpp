// Which vector instructions the pixel kernels use: the processor's answer, read once, narrowed
// by ORBWICK_SIMD or a test.
#include "platform/common/simd.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool processorHas(PlSimd set) {
  switch (set) {
    case PL_SIMD_BASE:
      return true;
    case PL_SIMD_AVX2:
#if defined(__x86_64__) || defined(__i386__)
      // The runtime's answer includes the system's: AVX registers are only usable where the
      // system saves them (OSXSAVE and XCR0).
      return __builtin_cpu_supports("avx2");
#else
      return false;
#endif
  }
  return false;
}

PlSimd widest() {
  for (int32_t s = kPlSimdSets - 1; s > 0; --s)
    if (processorHas(static_cast<PlSimd>(s))) return static_cast<PlSimd>(s);
  return PL_SIMD_BASE;
}

// ORBWICK_SIMD when it names a supported set; otherwise the widest, with one line on stderr
// when the variable was set to something else.
PlSimd fromEnvironment() {
  const PlSimd best = widest();
  const char* text = std::getenv("ORBWICK_SIMD");
  if (!text) return best;
  for (int32_t s = 0; s < kPlSimdSets; ++s) {
    const PlSimd set = static_cast<PlSimd>(s);
    if (std::strcmp(text, plSimdName(set)) == 0 && processorHas(set)) return set;
  }
  std::fprintf(stderr,
               "warning: ORBWICK_SIMD=\"%s\" is not a vector instruction set this processor has;"
               " using the widest it has, %s\n",
               text, plSimdName(best));
  return best;
}

std::atomic<int32_t> chosen{-1};  // -1 until read

}  // namespace

PlSimd plSimd() {
  int32_t set = chosen.load(std::memory_order_relaxed);
  if (set < 0) {
    int32_t unread = -1;
    chosen.compare_exchange_strong(unread, fromEnvironment());
    set = chosen.load();
  }
  return static_cast<PlSimd>(set);
}

bool plSetSimd(PlSimd set) {
  if (set < 0 || set >= kPlSimdSets || !processorHas(set)) return false;
  plSimd();  // the environment is read first, so that it cannot override this
  chosen.store(set);
  return true;
}

bool plSimdSupported(PlSimd set) { return set >= 0 && set < kPlSimdSets && processorHas(set); }

const char* plSimdName(PlSimd set) {
  switch (set) {
    case PL_SIMD_BASE:
#if defined(__SSE2__)
      return "sse2";
#else
      return "plain";
#endif
    case PL_SIMD_AVX2:
      return "avx2";
  }
  return "unknown";
}
