// Filling runs of 32-bit words, the one pixel operation every frame does most: a plain byte fill
// when the four bytes of the word are equal, otherwise four words per store.
#pragma once

#include <cstddef>
#include <cstdint>

void kxFillWords(uint32_t* words, size_t count, uint32_t value);
