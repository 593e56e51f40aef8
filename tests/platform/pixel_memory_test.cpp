// The memory of DIB sections: zeroed and whole at every size, large blocks on 2 MB boundaries,
// and each block given back the way it was taken (the sanitizer build checks the frees).
#include "platform/common/pixel_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

TEST(PixelMemoryTest, BlocksOfEverySizeAreZeroedWholeAndGivenBack) {
  const size_t sizes[] = {4, 4096, (size_t{4} << 20) - 4, size_t{4} << 20,
                          (size_t{4} << 20) + 4, 3840 * 2160 * 4, (size_t{33} << 20) + 12};
  for (int round = 0; round < 2; ++round) {  // the second round reuses what the first gave back
    for (const size_t bytes : sizes) {
      SCOPED_TRACE(bytes);
      auto* words = static_cast<uint32_t*>(plPixelsAlloc(bytes));
      ASSERT_NE(words, nullptr);
      const size_t n = bytes / 4;
      size_t nonZero = 0;
      for (size_t k = 0; k < n; ++k) nonZero += words[k] != 0;
      EXPECT_EQ(nonZero, 0u);
      if (bytes >= (size_t{4} << 20)) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(words) % (size_t{2} << 20), 0u);
      }
      std::memset(words, 0xA5, bytes);  // every byte is there to write
      plPixelsFree(words, bytes);
    }
  }
  plPixelsFree(nullptr, 16);
  plPixelsFree(nullptr, size_t{8} << 20);
}
