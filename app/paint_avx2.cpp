// The pixel kernels in AVX2, 32-byte vectors, for the processors that have it: this file is
// compiled with -mavx2, and app/render.cpp calls it only where plSimd chooses AVX2.
#if defined(__x86_64__) || defined(__i386__)
#define PAINT_LANES 8
#include "app/paint_kernels.h"

const PaintKernels kAvx2Paint = {"avx2", paintRows, paintDisc};
#endif
