// The R250 generator: seeding from the C runtime's rand(), the triangular bit pattern that keeps
// the register full rank, one exclusive-or per draw, and floats built from a draw's low bits.
#include "app/random.h"

#include <cstring>

#include "core/process_order.h"
#include "platform/common/crt.h"

// Constructed before the program entry runs: it takes the first 750 values of rand().
KX_PROCESS_OBJECT(KX_ORDER_RANDOM) kxRandom kxProcessRandom;

kxRandom::kxRandom() : index(0), tapIndex(103) {
  for (int32_t i = 249; i >= 0; --i) {
    const uint32_t r1 = static_cast<uint32_t>(plRand());
    const uint32_t r2 = static_cast<uint32_t>(plRand());
    const uint32_t r3 = static_cast<uint32_t>(plRand());
    table[i] = (((r1 << 12) ^ r2) << 12) ^ r3;
  }
  // Word 3 + 7k gets bit 31 - k set and every bit above it clear, so the 32 words are linearly
  // independent and the register cannot collapse into a subspace.
  for (int32_t k = 0; k < 32; ++k) {
    const uint32_t bit = 1u << (31 - k);
    uint32_t& word = table[3 + 7 * k];
    word = (word & (bit - 1)) | bit;
  }
  for (int32_t i = 0; i < 249; ++i) successor[i] = i + 1;
  successor[249] = 0;
}

uint32_t kxRandom::next() {
  const uint32_t r = table[index] ^ table[tapIndex];
  table[index] = r;
  index = successor[index];
  tapIndex = successor[tapIndex];
  return r;
}

float kxRandom::nextUnit() {
  // Sign 0, exponent 127 and the draw's low 23 bits: a float in [1, 2); the subtraction is exact.
  const uint32_t bits = 0x3F800000u | (next() & 0x007FFFFFu);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f - 1.0f;
}
