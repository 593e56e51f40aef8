// Filling runs of 32-bit words, the one pixel operation every frame does most: a plain byte fill
// when the four bytes of the word are equal, otherwise four words per store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

typedef uint32_t kxFourWords __attribute__((vector_size(16)));

// The first and the last `span` of count words (span <= count <= 2 span), four at a time.
template <size_t span>
inline void kxFillEnds(uint32_t* words, size_t count, const kxFourWords& four) {
  uint32_t* const end = words + count;
  for (size_t k = 0; k < span; k += 4) {
    std::memcpy(words + k, &four, sizeof four);
    std::memcpy(end - span + k, &four, sizeof four);
  }
}

// Inline, so that the many short solid runs of a frame's discs cost no call.
inline void kxFillWords(uint32_t* words, size_t count, uint32_t value) {
  if ((value & 0xFFu) * 0x01010101u == value) {  // a repeated byte, as the clear colour is
    std::memset(words, static_cast<int>(value & 0xFFu), count * sizeof(uint32_t));
    return;
  }
  const kxFourWords four = {value, value, value, value};
  if (count < 4) {
    for (size_t i = 0; i < count; ++i) words[i] = value;
    return;
  }
  // Up to 32 words: groups of four from each end, overlapping in the middle, so that only the
  // size class decides the stores and no loop ends at a count that varies from run to run.
  if (count <= 32) {
    if (count > 16)
      kxFillEnds<16>(words, count, four);
    else if (count > 8)
      kxFillEnds<8>(words, count, four);
    else
      kxFillEnds<4>(words, count, four);
    return;
  }
  // Whole groups of four, the last one ending at the last word and overlapping the one before:
  // no loop for the few words left over.
  for (size_t i = 0; i + 4 < count; i += 4) std::memcpy(words + i, &four, sizeof four);
  std::memcpy(words + count - 4, &four, sizeof four);
}
