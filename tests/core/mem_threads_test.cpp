// The memory manager used from a second thread: its blocks come from the general heap, pool
// blocks it frees return to their pools, and many threads allocating and freeing at once leave
// every pool and the heap balanced.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/heap.h"
#include "core/mem.h"

namespace {

class MemThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    live = kxHeapLive();
    ASSERT_EQ(kxMemInit(), 0);
  }
  void TearDown() override {
    for (uint32_t i = 0; i < kxMemPools().Count(); ++i)
      EXPECT_EQ(kxMemPools()[i]->LiveCount(), 0u) << "pool " << i;
    EXPECT_EQ(kxMemShutdown(), 0);
    EXPECT_EQ(kxHeapLive(), live);
  }
  int64_t live = 0;
};

TEST_F(MemThreadsTest, PoolBlocksFreedByAnotherThreadReturnToTheirPool) {
  void* a = kxAlloc(16);
  void* b = kxAlloc(16);
  const kxPool* pool = kxMemPools()[3];
  ASSERT_EQ(pool->LiveCount(), 2u);
  std::thread([&] {
    kxFree(a);
    kxFree(b);
  }).join();
  // Both come back from the pool's free list, not from new slots of the chunk.
  void* c = kxAlloc(16);
  void* d = kxAlloc(16);
  EXPECT_TRUE((c == a && d == b) || (c == b && d == a));
  EXPECT_EQ(pool->LiveCount(), 2u);
  kxFree(c);
  kxFree(d);
}

TEST_F(MemThreadsTest, AnotherThreadsBlocksComeFromTheHeapAndEitherThreadFreesThem) {
  void* theirs[2] = {};
  std::thread([&] {
    theirs[0] = kxAllocZero(24);
    theirs[1] = kxAlloc(24);
  }).join();
  for (void* block : theirs) {
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(kxBlockSize(block), 0u);
  }
  EXPECT_EQ(static_cast<unsigned char*>(theirs[0])[23], 0);
  kxFree(theirs[0]);
  std::thread([&] { kxFree(theirs[1]); }).join();
}

TEST_F(MemThreadsTest, ThreadsAllocatingAndFreeingTogetherLeaveEverythingBalanced) {
  // The owner and three other threads each keep a window of blocks of every class and free
  // them, the others freeing some of the owner's blocks as well.
  constexpr int kRounds = 2000;
  std::vector<void*> handed(kRounds);
  for (void*& block : handed) block = kxAlloc(40);
  auto churn = [](uint32_t seed, void** extra, int extras) {
    void* window[16] = {};
    for (int i = 0; i < kRounds; ++i) {
      seed = seed * 1103515245u + 12345u;
      void*& slot = window[i % 16];
      kxFree(slot);
      slot = kxAlloc((seed >> 16) % 80);
      if (slot) static_cast<unsigned char*>(slot)[0] = 1;
      if (i < extras) kxFree(extra[i]);
    }
    for (void* block : window) kxFree(block);
  };
  std::vector<std::thread> others;
  for (int t = 0; t < 3; ++t)
    others.emplace_back(churn, 7u + t, handed.data() + t * (kRounds / 4), kRounds / 4);
  churn(1, handed.data() + 3 * (kRounds / 4), kRounds / 4);
  for (std::thread& t : others) t.join();
  kxFree(kxAlloc(40));  // the owner takes back what the others returned
}

}  // namespace
