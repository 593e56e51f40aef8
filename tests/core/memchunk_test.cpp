// kxMemChunk: construction, sizing from the memory manager and the heap behind it, keeping
// contents across a move, failure and retry, and the deleting destructor's flag.
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "core/heap.h"
#include "core/mem.h"
#include "core/memchunk.h"

namespace {

// Checks kxMemChunk by comparing its pointer, size and ok flag with the live counts of the heap
// and the pools. The fixture starts the memory manager before each test; afterwards it lifts any
// planned heap refusal and shuts the manager down. Chunks are locals of the test bodies, so they
// are destroyed while the manager is still running.
class MemChunkTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(kxMemInit(), 0); }
  void TearDown() override {
    kxHeapFailNone();
    kxMemShutdown();
  }
};

TEST_F(MemChunkTest, ConstructedEmptyIsOk) {
  kxMemChunk chunk(0);
  EXPECT_EQ(chunk.Size(), 0u);
  EXPECT_EQ(chunk.Data(), nullptr);
  EXPECT_EQ(chunk.Ok(), 1);
}

TEST_F(MemChunkTest, LargeResizeComesFromTheHeapBehindTheManager) {
  kxMemChunk chunk(0);
  const int64_t live = kxHeapLive();
  EXPECT_EQ(chunk.Resize(2084, 0), 1);
  EXPECT_EQ(chunk.Size(), 2084u);
  ASSERT_NE(chunk.Data(), nullptr);
  // Block size 0 marks storage from the heap, not from a pool class.
  EXPECT_EQ(kxBlockSize(chunk.Data()), 0u);
  EXPECT_EQ(kxHeapLive(), live + 1);
  void* data = chunk.Data();
  EXPECT_EQ(chunk.Resize(2084, 1), 1);  // the present size: nothing changes
  EXPECT_EQ(chunk.Data(), data);
  EXPECT_EQ(chunk.Resize(0, 1), 1);
  EXPECT_EQ(chunk.Size(), 0u);
  EXPECT_EQ(chunk.Data(), nullptr);
  EXPECT_EQ(chunk.Ok(), 1);
  EXPECT_EQ(kxHeapLive(), live);
}

TEST_F(MemChunkTest, KeepingResizeCopiesTheSmallerSize) {
  struct Case {
    uint32_t from, to;
  };
  // Pool to pool, pool to heap, heap to pool.
  for (const Case& c : {Case{40, 12}, Case{12, 200}, Case{200, 40}}) {
    kxMemChunk chunk(c.from);
    uint8_t* bytes = static_cast<uint8_t*>(chunk.Data());
    // The factor 7 is odd, so no two of these bytes are equal and a shifted copy would show.
    for (uint32_t i = 0; i < c.from; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    ASSERT_EQ(chunk.Resize(c.to, 1), 1);
    ASSERT_EQ(chunk.Size(), c.to);
    bytes = static_cast<uint8_t*>(chunk.Data());
    // For 12 to 200 only the first 12 bytes are compared; the rest have no promised value.
    const uint32_t kept = c.from < c.to ? c.from : c.to;
    for (uint32_t i = 0; i < kept; ++i)
      ASSERT_EQ(bytes[i], static_cast<uint8_t>(i * 7 + 1)) << c.from << "->" << c.to << " @" << i;
  }
}

TEST_F(MemChunkTest, FailedSizingClearsOkAndTheNextResizeTriesAgain) {
  kxMemChunk chunk(0);
  // Refuses just the next heap call, so the second Resize succeeds without lifting anything.
  kxHeapFailAt(1);
  EXPECT_EQ(chunk.Resize(2084, 0), 0);
  EXPECT_EQ(chunk.Size(), 0u);
  EXPECT_EQ(chunk.Data(), nullptr);
  EXPECT_EQ(chunk.Ok(), 0);
  EXPECT_EQ(chunk.Resize(2084, 1), 1);  // not ok: sized afresh
  EXPECT_EQ(chunk.Size(), 2084u);
  EXPECT_EQ(chunk.Ok(), 1);
}

TEST_F(MemChunkTest, FailedKeepingResizeLeavesTheChunkAsItWas) {
  kxMemChunk chunk(100);
  std::memset(chunk.Data(), 0x3C, 100);
  void* data = chunk.Data();
  kxHeapFailAt(1);
  // Ok stays 1 here because the old 100 bytes are still held and valid.
  EXPECT_EQ(chunk.Resize(300, 1), 0);
  EXPECT_EQ(chunk.Data(), data);
  EXPECT_EQ(chunk.Size(), 100u);
  EXPECT_EQ(chunk.Ok(), 1);
  EXPECT_EQ(static_cast<uint8_t*>(data)[99], 0x3C);
}

TEST_F(MemChunkTest, DeletingDestructorFreesTheObjectOnlyWithBit0) {
  for (uint32_t flags : {1u, 0u}) {
    void* memory = kxAlloc(sizeof(kxMemChunk));
    const kxPool* objectPool = nullptr;  // the object's size class
    for (uint32_t i = 0; i < kxMemPools().Count(); ++i)
      if (kxMemPools()[i]->Contains(memory)) objectPool = kxMemPools()[i];
    ASSERT_NE(objectPool, nullptr);
    // Already counts the object's own block, so flags 1 must leave one less and flags 0 the same
    // number.
    const uint32_t pooled = objectPool->LiveCount();
    kxMemChunk* chunk = new (memory) kxMemChunk(2084);
    const int64_t live = kxHeapLive();
    chunk->Destroy(flags);
    EXPECT_EQ(kxHeapLive(), live - 1) << "storage given back, flags " << flags;
    EXPECT_EQ(objectPool->LiveCount(), pooled - (flags & 1u)) << flags;
    // With bit 0 clear the block still belongs to the caller; with it set, this would free it
    // twice.
    if (!(flags & 1u)) kxFree(memory);
  }
}

}  // namespace
