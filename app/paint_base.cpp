// The pixel kernels in the base set of vector instructions every processor of the target has:
// SSE2 on x86-64, 16-byte vectors (plain code where the compiler has no SSE2).
#define PAINT_LANES 4
#include "app/paint_kernels.h"

#if defined(__SSE2__)
const PaintKernels kBasePaint = {"sse2", paintRows, paintDisc};
#else
const PaintKernels kBasePaint = {"plain", paintRows, paintDisc};
#endif
