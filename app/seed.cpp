// The layout's seed: its text, a random one, and the generators set going from it.
#include "app/seed.h"

#include <cstring>
#include <random>

#include "app/random.h"
#include "platform/common/crt.h"

// `out` is written only on success, so a refused text leaves the caller's choice as it was.
bool parseSeed(const char* text, SeedChoice* out) {
  if (!text || !*text) return false;
  SeedChoice choice;
  choice.given = true;
  if (std::strcmp(text, "random") == 0) {
    choice.random = true;
    *out = choice;
    return true;
  }
  uint64_t value = 0;
  for (const char* c = text; *c; ++c) {
    // Ten digits at most, leading zeros included, so `value` cannot overflow 64 bits: 4294967296
    // reaches the range check intact and is refused there.
    if (*c < '0' || *c > '9' || c - text >= 10) return false;
    value = value * 10 + static_cast<uint64_t>(*c - '0');
  }
  if (value > 0xFFFFFFFFull) return false;
  choice.value = static_cast<uint32_t>(value);
  *out = choice;
  return true;
}

uint32_t resolveSeed(const SeedChoice& choice) {
  if (!choice.random) return choice.value;
  std::random_device device;
  return static_cast<uint32_t>(device());
}

void seedLayout(uint32_t seed) {
  plSrand(seed);
  // The constructor draws its 750 values from plRand(), so plSrand() must come first.
  kxProcessRandom = kxRandom();
}
