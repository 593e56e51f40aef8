// Word fills for surfaces and solid spans of discs.
#include "core/fill.h"

#include <cstring>

void kxFillWords(uint32_t* words, size_t count, uint32_t value) {
  if ((value & 0xFFu) * 0x01010101u == value) {  // a repeated byte, as the clear colour is
    std::memset(words, static_cast<int>(value & 0xFFu), count * sizeof(uint32_t));
    return;
  }
  typedef uint32_t Four __attribute__((vector_size(16)));
  const Four four = {value, value, value, value};
  size_t i = 0;
  for (; i + 4 <= count; i += 4) std::memcpy(words + i, &four, sizeof four);
  for (; i < count; ++i) words[i] = value;
}
