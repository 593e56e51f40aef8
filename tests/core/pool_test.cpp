// kxPool: carving from chunks, last-in first-out reuse, the second chunk, dense indices, and a
// chunk that cannot be obtained.
#include <gtest/gtest.h>

#include "core/heap.h"
#include "core/pool.h"

namespace {

constexpr uint32_t kRecordSize = 52;       // a mesh edge record
constexpr uint32_t kRecordChunk = 0x34000;  // 4096 records

class PoolTest : public ::testing::Test {
 protected:
  void TearDown() override { kxHeapFailNone(); }
};

TEST_F(PoolTest, FirstAllocObtainsOneChunkAndReturnsItsFirstByte) {
  kxPool pool;
  pool.Init(kRecordSize, kRecordChunk);
  const uint64_t before = kxHeapAllocations();
  void* a = pool.Alloc();
  EXPECT_EQ(kxHeapAllocations() - before, 2u);  // the chunk and the chunk list's first slot
  ASSERT_EQ(pool.Chunks().Count(), 1u);
  EXPECT_EQ(a, pool.Chunks()[0]);
  EXPECT_EQ(pool.LiveCount(), 1u);
  // Later elements follow one another in the chunk.
  EXPECT_EQ(pool.Alloc(), pool.Chunks()[0] + kRecordSize);
  EXPECT_EQ(pool.Alloc(), pool.Chunks()[0] + 2 * kRecordSize);
  EXPECT_EQ(pool.Chunks().Count(), 1u);
  EXPECT_EQ(pool.SlotsIn(0), 3u);  // enumeration visits exactly the three carved slots
}

TEST_F(PoolTest, Element4097OpensTheSecondChunk) {
  kxPool pool;
  pool.Init(kRecordSize, kRecordChunk);
  for (int i = 0; i < 4096; ++i) ASSERT_NE(pool.Alloc(), nullptr);
  ASSERT_EQ(pool.Chunks().Count(), 1u);
  EXPECT_EQ(pool.SlotsIn(0), 4096u);
  void* last = pool.Alloc();
  ASSERT_EQ(pool.Chunks().Count(), 2u);
  EXPECT_EQ(last, pool.Chunks()[1]);
  EXPECT_EQ(pool.IndexOf(last), 4096);
  EXPECT_EQ(pool.SlotsIn(0), 4096u);
  EXPECT_EQ(pool.SlotsIn(1), 1u);
  EXPECT_EQ(pool.LiveCount(), 4097u);
}

TEST_F(PoolTest, ReleasedElementsComeBackLastInFirstOut) {
  kxPool pool;
  pool.Init(12, 0xC000);  // 12-byte elements: the link is only 4-byte aligned in most of them
  char* a = static_cast<char*>(pool.Alloc());
  char* b = static_cast<char*>(pool.Alloc());
  char* c = static_cast<char*>(pool.Alloc());
  pool.Release(a);
  EXPECT_EQ(pool.Alloc(), a);
  EXPECT_EQ(pool.LiveCount(), 3u);
  pool.Release(b);
  pool.Release(a);
  pool.Release(c);
  EXPECT_EQ(pool.LiveCount(), 0u);
  EXPECT_EQ(pool.Alloc(), c);
  EXPECT_EQ(pool.Alloc(), a);
  EXPECT_EQ(pool.Alloc(), b);
  EXPECT_EQ(pool.Alloc(), c + 12);  // free list used up: carving goes on where it stopped
  EXPECT_EQ(pool.LiveCount(), 4u);
}

TEST_F(PoolTest, IndexOfFindsTheElementHoldingAnAddress) {
  kxPool pool, other;
  pool.Init(kRecordSize, kRecordChunk);
  other.Init(kRecordSize, kRecordChunk);
  char* elements[4];
  for (char*& e : elements) e = static_cast<char*>(pool.Alloc());
  void* foreign = other.Alloc();
  EXPECT_EQ(pool.IndexOf(elements[3] + 5), 3);
  EXPECT_EQ(pool.IndexOf(elements[2] + kRecordSize - 1), 2);
  EXPECT_EQ(pool.IndexOf(nullptr), -1);
  EXPECT_EQ(pool.IndexOf(foreign), -1);
  EXPECT_EQ(pool.IndexOf(pool.Chunks()[0] + kRecordChunk), -1);  // one past the chunk
  EXPECT_TRUE(pool.Contains(elements[1] + 7));
  EXPECT_FALSE(pool.Contains(foreign));
}

TEST_F(PoolTest, RefusedChunkReturnsNullAndTheNextAllocTriesAgain) {
  kxPool pool;
  pool.Init(kRecordSize, kRecordChunk);
  const int64_t live = kxHeapLive();
  kxHeapFailAt(1);  // the chunk itself
  EXPECT_EQ(pool.Alloc(), nullptr);
  kxHeapFailAt(2);  // the chunk comes, but the chunk list cannot take it: it goes back
  EXPECT_EQ(pool.Alloc(), nullptr);
  EXPECT_EQ(kxHeapLive(), live);
  EXPECT_EQ(pool.LiveCount(), 0u);
  EXPECT_EQ(pool.Chunks().Count(), 0u);

  void* a = pool.Alloc();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, pool.Chunks()[0]);
  EXPECT_EQ(pool.IndexOf(a), 0);
  EXPECT_EQ(pool.LiveCount(), 1u);
}

TEST_F(PoolTest, ClearGivesEveryChunkBackAndStartsOver) {
  const int64_t live = kxHeapLive();
  kxPool pool;
  pool.Init(kRecordSize, kRecordChunk);
  for (int i = 0; i < 5000; ++i) pool.Alloc();
  pool.Release(pool.Alloc());
  pool.Clear();
  EXPECT_EQ(kxHeapLive(), live);
  EXPECT_EQ(pool.LiveCount(), 0u);
  EXPECT_EQ(pool.Chunks().Count(), 0u);
  const uint64_t before = kxHeapAllocations();
  void* a = pool.Alloc();  // not the released element: the free list went with the chunks
  EXPECT_EQ(kxHeapAllocations() - before, 2u);
  EXPECT_EQ(a, pool.Chunks()[0]);
  EXPECT_EQ(pool.IndexOf(a), 0);
}

TEST_F(PoolTest, IndexOfAgreesWithTheDivisionAtEveryByteOfEveryChunk) {
  // The element and chunk sizes of the program's pools (mesh records and points, the kerning
  // entries, the memory manager's classes) and the 64-bit edge record.
  const uint32_t sizes[][2] = {{52, 0x34000}, {104, 0x68000}, {8, 0x8000},    {12, 0xC000},
                               {12, 0x3FFC},  {20, 0xA58C},  {24, 0x69F0},   {64, 0x3B000}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size[0]);
    kxPool pool;
    pool.Init(size[0], size[1]);
    const uint32_t perChunk = size[1] / size[0];
    for (uint32_t i = 0; i <= perChunk; ++i) ASSERT_NE(pool.Alloc(), nullptr);  // two chunks
    ASSERT_EQ(pool.Chunks().Count(), 2u);
    for (uint32_t k = 0; k < 2; ++k) {
      const char* chunk = pool.Chunks()[k];
      for (uint32_t offset = 0; offset < size[1]; ++offset)
        ASSERT_EQ(pool.IndexOf(chunk + offset),
                  static_cast<int32_t>(k * perChunk + offset / size[0]))
            << "chunk " << k << " offset " << offset;
      EXPECT_TRUE(pool.Contains(chunk + size[1] - 1));
      EXPECT_EQ(pool.Contains(chunk + size[1]), pool.IndexOf(chunk + size[1]) >= 0);
    }
  }
}

}  // namespace
