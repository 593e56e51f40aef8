// The general heap: counting and refusals see every call whether or not a cached block serves
// it, released blocks serve later requests of their size, the cache can be emptied, and a block
// released by another thread goes back without touching the cache.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <thread>

#include "core/heap.h"

namespace {

// Sanitizer builds hand every block to malloc and free, without a cache.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCached = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kCached = false;
#else
constexpr bool kCached = true;
#endif
#else
constexpr bool kCached = true;
#endif

class HeapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kxHeapTrim();
    live = kxHeapLive();
  }
  void TearDown() override {
    kxHeapFailNone();
    EXPECT_EQ(kxHeapLive(), live);
    kxHeapTrim();
    EXPECT_EQ(kxHeapCachedBlocks(), 0u);
  }
  int64_t live = 0;
};

TEST_F(HeapTest, BlocksOfEverySizeAreAlignedAndWhollyUsable) {
  const size_t sizes[] = {0, 1, 15, 16, 17, 100, 4095, 4096, 4097, 32768, 425984, 2000000};
  void* blocks[2][sizeof sizes / sizeof sizes[0]];
  for (void** round : blocks) {  // the second round is served by the released blocks
    for (size_t i = 0; i < sizeof sizes / sizeof sizes[0]; ++i) {
      SCOPED_TRACE(sizes[i]);
      round[i] = kxHeapAlloc(sizes[i]);
      ASSERT_NE(round[i], nullptr);
      // As malloc's: 16 bytes on x86-64, 8 on 32-bit WebAssembly.
      EXPECT_EQ(reinterpret_cast<uintptr_t>(round[i]) % alignof(std::max_align_t), 0u);
      std::memset(round[i], 0xA5, sizes[i]);
    }
    // Released last to first, so that each bin hands its blocks out again in the same order.
    for (size_t i = sizeof sizes / sizeof sizes[0]; i-- > 0;) kxHeapFree(round[i]);
  }
  if (kCached) {
    for (size_t i = 0; i + 1 < sizeof sizes / sizeof sizes[0]; ++i)
      EXPECT_EQ(blocks[1][i], blocks[0][i]) << sizes[i];
    EXPECT_EQ(kxHeapCachedBlocks(), sizeof sizes / sizeof sizes[0] - 1);  // not the 2 MB one
  }
}

TEST_F(HeapTest, ReleasedBlocksServeRequestsOfTheirSizeOnly) {
  if (!kCached) GTEST_SKIP() << "no cache in sanitizer builds";
  void* small = kxHeapAlloc(24);  // the 32-byte bin
  void* chunk = kxHeapAlloc(32768 + 8);
  kxHeapFree(small);
  kxHeapFree(chunk);
  EXPECT_EQ(kxHeapCachedBlocks(), 2u);
  void* other = kxHeapAlloc(48);          // another bin
  void* near = kxHeapAlloc(32768 + 16);   // a large block of another size
  EXPECT_NE(other, small);
  EXPECT_NE(near, chunk);
  void* again = kxHeapAlloc(32);
  void* chunkAgain = kxHeapAlloc(32768 + 8);
  EXPECT_EQ(again, small);
  EXPECT_EQ(chunkAgain, chunk);
  EXPECT_EQ(kxHeapCachedBlocks(), 0u);
  for (void* b : {other, near, again, chunkAgain}) kxHeapFree(b);
}

TEST_F(HeapTest, RefusalsAndCountsSeeEveryCallWhenACachedBlockCouldServe) {
  kxHeapFree(kxHeapAlloc(64));
  const uint64_t calls = kxHeapAllocations();
  const uint64_t refused = kxHeapFailures();
  kxHeapFailAt(2);
  void* first = kxHeapAlloc(64);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(kxHeapAlloc(64), nullptr);  // refused although a cached block was there
  kxHeapFailFrom(1);
  EXPECT_EQ(kxHeapAlloc(64), nullptr);
  EXPECT_EQ(kxHeapAlloc(1 << 20), nullptr);
  kxHeapFailNone();
  EXPECT_EQ(kxHeapAllocations() - calls, 4u);
  EXPECT_EQ(kxHeapFailures() - refused, 3u);
  EXPECT_EQ(kxHeapLive(), live + 1);
  kxHeapFree(first);
  EXPECT_EQ(kxHeapLive(), live);
}

TEST_F(HeapTest, TrimGivesEveryCachedBlockBack) {
  void* blocks[3] = {kxHeapAlloc(10), kxHeapAlloc(3000), kxHeapAlloc(425984)};
  for (void* b : blocks) kxHeapFree(b);
  EXPECT_EQ(kxHeapCachedBlocks(), kCached ? 3u : 0u);
  kxHeapTrim();
  EXPECT_EQ(kxHeapCachedBlocks(), 0u);
  EXPECT_EQ(kxHeapLive(), live);
}

TEST_F(HeapTest, AnotherThreadAllocatesAndReleasesPastTheCache) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  GTEST_SKIP() << "a WebAssembly build without threads";
#endif
  void* mine = kxHeapAlloc(40);
  void* theirs = nullptr;
  const uint64_t calls = kxHeapAllocations();
  std::thread other([&] {
    kxHeapFree(mine);
    theirs = kxHeapAlloc(40);
  });
  other.join();
  EXPECT_EQ(kxHeapCachedBlocks(), 0u);  // the released block went straight back
  EXPECT_EQ(kxHeapAllocations() - calls, 1u);
  ASSERT_NE(theirs, nullptr);
  EXPECT_EQ(kxHeapLive(), live + 1);
  kxHeapFree(theirs);  // a block made by another thread is an ordinary block here
  EXPECT_EQ(kxHeapCachedBlocks(), kCached ? 1u : 0u);
}

}  // namespace
