// The C runtime generator the program relies on, implemented once for every backend.
#pragma once

#include <cstdint>

// rand(): a 32-bit linear congruential
// generator starting from state 1: state = state * 214013 + 2531011, result bits 16..30.
int32_t plRand();
// srand(): the generator's state becomes `seed`; 1 is the state every process starts from.
void plSrand(uint32_t seed);
uint64_t plRandCalls();  // how many values plRand() has produced in this process
