// Word fills: every count from none past the stores of the short runs (up to 32 words) into the
// loop, at every alignment, with a word of one repeated byte and with a word of four different
// bytes; nothing past the run is touched.
#include "core/fill.h"

#include <gtest/gtest.h>

#include <vector>

TEST(FillWordsTest, FillsExactlyTheRun) {
  for (uint32_t value : {0xEEEEEEEEu, 0xFF336699u, 0u}) {
    for (size_t offset = 0; offset < 4; ++offset) {
      for (size_t count = 0; count <= 41; ++count) {
        std::vector<uint32_t> words(48, 0x12345678u);
        kxFillWords(words.data() + offset, count, value);
        for (size_t i = 0; i < words.size(); ++i) {
          const bool inside = i >= offset && i < offset + count;
          ASSERT_EQ(words[i], inside ? value : 0x12345678u)
              << std::hex << value << std::dec << " offset " << offset << " count " << count
              << " word " << i;
        }
      }
    }
  }
}
