// The bitmap's words as the canvas's opaque RGBA bytes. The loop is plain, and compiles to
// WebAssembly SIMD shuffles where the build has them.
#include "platform/web/opaque_rgba.h"

void webOpaqueRgba(const uint32_t* words, uint32_t* rgba, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t w = words[i];
    // Little-endian bytes R, G, B, A: the word 0xAABBGGRR.
    rgba[i] = 0xFF000000u | (w & 0xFFu) << 16 | (w & 0xFF00u) | ((w >> 16) & 0xFFu);
  }
}
