// What the code takes for granted, checked. KX_ASSERT(condition) states an invariant the code
// relies on: checked builds (Debug, and the sanitizer build; the build defines KX_CHECKS) stop
// the program with the condition and its place when it is false. Other builds compile the
// condition but never evaluate it, so a check costs nothing where frames are timed.
//
// Frames are reproduced bit for bit only when float and double arithmetic is done in those types'
// own precision, as SSE2 does it; the x87 unit keeps wider intermediates and changes the
// roundings. Every library above platform/ includes this header through core/array.h.
#pragma once

#if (defined(__i386__) || defined(__x86_64__)) && !defined(__SSE2_MATH__)
#error "Orbwick needs SSE2 floating point (-msse2 -mfpmath=sse); x87 arithmetic changes the frames"
#endif
#if defined(__FLT_EVAL_METHOD__) && __FLT_EVAL_METHOD__ != 0
#error "Orbwick needs float and double evaluated in their own precision (FLT_EVAL_METHOD 0)"
#endif

#if defined(KX_CHECKS) && KX_CHECKS

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void kxAssertFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
  std::fflush(stderr);
  std::abort();
}

#define KX_ASSERT(condition) \
  ((condition) ? static_cast<void>(0) : kxAssertFailed(#condition, __FILE__, __LINE__))

#else

#define KX_ASSERT(condition) static_cast<void>(sizeof(!(condition)))

#endif
