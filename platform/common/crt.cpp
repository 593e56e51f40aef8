// The C runtime generator the program relies on: a 32-bit linear congruential generator whose
// state starts at 1 when the process starts (glibc's rand() is a different generator).
#include "platform/common/crt.h"

namespace {
uint32_t state = 1;
uint64_t calls = 0;
}  // namespace

int32_t plRand() {
  state = state * 214013u + 2531011u;
  ++calls;
  return static_cast<int32_t>((state >> 16) & 0x7FFFu);
}

void plSrand(uint32_t seed) { state = seed; }

uint64_t plRandCalls() { return calls; }

// A test control of the headless backend (platform/headless/headless.h); the generator's state
// lives here.
namespace headless {
void rewindRand(uint64_t n) {
  state = 1;
  calls = 0;
  while (calls < n) plRand();
}
}  // namespace headless
