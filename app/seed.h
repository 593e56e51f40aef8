// Another layout on request: the C runtime generator set as srand(N) would set it, and the
// process-wide generator seeded again from it, before the scene is made. Seed 1 is the
// generator's own start, the layout of every run without a seed.
#pragma once

#include <cstdint>

struct SeedChoice {
  bool given = false;   // --seed was on the command line
  bool random = false;  // --seed random: one is picked
  uint32_t value = 1;
};

constexpr uint32_t kDefaultSeed = 1;

// "random", or a decimal number from 0 to 4294967295; false for anything else.
bool parseSeed(const char* text, SeedChoice* out);
// The seed a choice stands for: its value, or an unpredictable one for "random".
uint32_t resolveSeed(const SeedChoice& choice);
// Sets rand() going from `seed`, then seeds the process-wide generator again from it, as the
// start of the process did from the generator's own start.
void seedLayout(uint32_t seed);
