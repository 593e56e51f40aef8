// The memory manager: size classes, reuse, zeroing, start with a refused pool record, the heap
// behind a class whose chunk cannot be had, and shutdown.
#include <gtest/gtest.h>

#include <cstring>

#include "core/heap.h"
#include "core/mem.h"

namespace {

class MemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    live = kxHeapLive();
    ASSERT_EQ(kxMemInit(), 0);
  }
  void TearDown() override {
    kxHeapFailNone();
    EXPECT_EQ(kxMemShutdown(), 0);
    EXPECT_EQ(kxMemPools().Count(), 0u);
    EXPECT_EQ(kxMemPools().Data(), nullptr);
    EXPECT_EQ(kxHeapLive(), live);  // every record, chunk and heap block is back
  }
  // Index in the pool list of the pool holding the block, -1 for none.
  static int poolOf(const void* block) {
    for (uint32_t i = 0; i < kxMemPools().Count(); ++i)
      if (kxMemPools()[i]->Contains(block)) return static_cast<int>(i);
    return -1;
  }
  int64_t live = 0;
};

TEST_F(MemTest, RequestsGoToTheSmallestClassThatHoldsThem) {
  // The smallest class carries a full pointer (its free-list link), so on 64-bit its blocks are
  // 8 bytes and it also serves the requests of 5 to 8 bytes; on 32-bit (WebAssembly) they are 4
  // bytes and those requests go to the 8-byte class.
  struct Case {
    uint32_t size;
    uint32_t blockSize;  // 0: from the general heap
    int pool;
  };
  constexpr uint32_t link = kxPool::kMinElementSize;
  constexpr int eight = link == 8 ? 0 : 1;  // the first pool whose blocks hold 8 bytes
  const Case cases[] = {{0, link, 0}, {4, link, 0}, {5, 8, eight}, {8, 8, eight}, {9, 12, 2},
                        {12, 12, 2}, {13, 16, 3}, {17, 20, 4}, {21, 24, 5}, {24, 24, 5},
                        {25, 32, 6}, {33, 64, 7}, {64, 64, 7}, {65, 0, -1}, {5000, 0, -1}};
  ASSERT_EQ(kxMemPools().Count(), 8u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    void* block = kxAlloc(c.size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(kxBlockSize(block), c.blockSize);
    EXPECT_EQ(poolOf(block), c.pool);
    std::memset(block, 0xEE, c.size);  // the whole request is usable
    kxFree(block);
  }
}

TEST_F(MemTest, BlocksOfDifferentClassesReleasedInTurnGoBackToTheirOwnClass) {
  void* small = kxAlloc(16);
  void* large = kxAlloc(64);
  void* heap = kxAlloc(100);
  for (void* block : {small, large, heap, small, large}) {
    kxFree(block);
    if (block == small) small = kxAlloc(16);
    if (block == large) large = kxAlloc(64);
    if (block == heap) heap = nullptr;
  }
  EXPECT_EQ(poolOf(small), 3);
  EXPECT_EQ(poolOf(large), 7);
  EXPECT_EQ(kxMemPools()[3]->LiveCount(), 1u);
  EXPECT_EQ(kxMemPools()[7]->LiveCount(), 1u);
  kxFree(small);
  kxFree(large);
}

TEST_F(MemTest, FirstBlockOfAClassOpensOneChunkAndIsItsFirstByte) {
  const kxPool* pool = kxMemPools()[7];
  EXPECT_EQ(pool->Chunks().Count(), 0u);  // no chunk until the class is used
  void* block = kxAlloc(40);
  ASSERT_EQ(pool->Chunks().Count(), 1u);
  EXPECT_EQ(pool->ChunkSize(), 0x3B000u);
  EXPECT_EQ(block, pool->Chunks()[0]);
  kxFree(block);
}

TEST_F(MemTest, FreedBlocksAreReusedLastInFirstOut) {
  void* a = kxAlloc(12);  // 12-byte blocks are only 4-byte aligned
  void* b = kxAlloc(10);
  kxFree(a);
  kxFree(b);
  EXPECT_EQ(kxAlloc(11), b);
  EXPECT_EQ(kxAlloc(9), a);
  kxFree(a);
  kxFree(b);
}

TEST_F(MemTest, AllocZeroClearsAReusedBlock) {
  unsigned char* a = static_cast<unsigned char*>(kxAlloc(7));
  std::memset(a, 0xFF, kxBlockSize(a));
  kxFree(a);
  unsigned char* z = static_cast<unsigned char*>(kxAllocZero(7));
  ASSERT_EQ(z, a);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(z[i], 0) << i;
  kxFree(z);
  unsigned char* big = static_cast<unsigned char*>(kxAllocZero(203));  // from the heap
  for (int i = 0; i < 203; ++i) ASSERT_EQ(big[i], 0) << i;
  kxFree(big);
}

TEST_F(MemTest, NullIsIgnored) {
  kxFree(nullptr);
  EXPECT_EQ(kxBlockSize(nullptr), 0u);
}

TEST_F(MemTest, AClassWithoutAChunkFallsBackToTheHeap) {
  const int64_t before = kxHeapLive();
  kxHeapFailAt(1);  // the class's chunk; the heap itself then serves the request
  void* block = kxAlloc(16);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(kxBlockSize(block), 0u);
  EXPECT_EQ(kxMemPools()[3]->Chunks().Count(), 0u);
  kxFree(block);  // goes to the heap, not to a pool
  EXPECT_EQ(kxHeapLive(), before);

  kxHeapFailFrom(1);  // neither a chunk nor a heap block
  EXPECT_EQ(kxAlloc(16), nullptr);
  kxHeapFailNone();

  block = kxAlloc(16);  // the class tries again
  EXPECT_EQ(kxBlockSize(block), 16u);
  kxFree(block);
}

TEST_F(MemTest, StartRunsOnWithThePoolsMadeSoFar) {
  ASSERT_EQ(kxMemShutdown(), 0);
  // Heap calls of kxMemInit: each pool record, then the pool list's growth when its count is 0
  // or a power of two: record 1, slot 1, record 2, slots 2, record 3, slots 4, record 4, ...
  struct Case {
    uint64_t refusedCall;
    bool fromThenOn;   // every later heap call is refused too
    int32_t result;
    uint32_t blockSizes[8];  // of the listed pools, 0-terminated
    uint32_t largest;        // requests above go to the heap
  };
  const Case cases[] = {
      {1, true, 4, {0}, 0},
      {7, true, 4, {kxPool::kMinElementSize, 8, 12, 0}, 12},  // the fourth record is refused
      {2, false, 0, {8, 12, 16, 20, 24, 32, 64, 0}, 64},  // the first pool cannot be listed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusedCall);
    if (c.fromThenOn)
      kxHeapFailFrom(c.refusedCall);
    else
      kxHeapFailAt(c.refusedCall);
    EXPECT_EQ(kxMemInit(), c.result);
    kxHeapFailNone();
    uint32_t n = 0;
    while (c.blockSizes[n]) ++n;
    ASSERT_EQ(kxMemPools().Count(), n);
    for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(kxMemPools()[i]->ElementSize(), c.blockSizes[i]);

    // The manager works with what it has: the lock is there and the listed classes serve.
    void* small = kxAlloc(3);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(kxBlockSize(small), n ? c.blockSizes[0] : 0u);
    void* above = kxAlloc(c.largest + 1);
    EXPECT_EQ(kxBlockSize(above), 0u);
    kxFree(small);
    kxFree(above);
    ASSERT_EQ(kxMemShutdown(), 0);
    EXPECT_EQ(kxHeapLive(), live);
  }
  ASSERT_EQ(kxMemInit(), 0);  // for TearDown
}

TEST_F(MemTest, ArrayStorageBeyond32BitSizesIsRefusedNotCutShort) {
  kxArray<uint64_t, kxMemStorage> a;
  EXPECT_EQ(a.SetCount(1u << 29, 2), nullptr);  // 2^30 slots of 8 bytes
  EXPECT_EQ(a.Count(), 0u);
  ASSERT_NE(a.SetCount(3, 2), nullptr);
  EXPECT_EQ(kxBlockSize(a.Data()), 32u);  // 4 slots from the 32-byte class
}

TEST_F(MemTest, ShutdownGivesEveryChunkBack) {
  void* blocks[3] = {kxAlloc(4), kxAlloc(30), kxAlloc(60)};
  for (void* b : blocks) ASSERT_NE(kxBlockSize(b), 0u);
  EXPECT_GT(kxHeapLive(), live + 8);  // records, the list, three chunks and their lists
  // TearDown shuts down with the blocks still held and checks the heap is balanced.
}

}  // namespace
