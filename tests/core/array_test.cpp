// kxArray: room growth and sizing, element policy, removal, assignment, and failed growth that
// leaves the array as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "core/array.h"
#include "core/heap.h"

namespace {

// Storage over the general heap that records every request and scribbles over fresh and
// released blocks, so a missing slot initialisation or a read of given-back storage shows.
struct ScribbleStorage {
  // One list serves the arrays of every element type. Sizes are in bytes and are noted before the
  // heap is asked, so refused requests count too.
  static std::vector<size_t>& requests() {
    static std::vector<size_t> list;
    return list;
  }
  static std::map<void*, size_t>& sizes() {
    static std::map<void*, size_t> map;
    return map;
  }
  static void* Allocate(size_t bytes) {
    requests().push_back(bytes);
    void* block = kxHeapAlloc(bytes);
    if (block) {
      std::memset(block, 0xA5, bytes);
      sizes()[block] = bytes;
    }
    return block;
  }
  // The map supplies the size to scribble over, as the pointer alone does not carry it. An unknown
  // block, null included, fails the test and returns before anything is written or freed.
  static void Release(void* block) {
    auto it = sizes().find(block);
    ASSERT_NE(it, sizes().end()) << "released a block this storage never gave";
    std::memset(block, 0x5A, it->second);
    sizes().erase(it);
    kxHeapFree(block);
  }
};

template <typename T>
using TestArray = kxArray<T, ScribbleStorage>;

class ArrayTest : public ::testing::Test {
 protected:
  void SetUp() override { ScribbleStorage::requests().clear(); }
  // Lifts a refusal that a test armed but did not use up, which would otherwise hit the next test.
  void TearDown() override { kxHeapFailNone(); }
};

TEST_F(ArrayTest, AddGrowsRoomOneTwoFourEightThroughTheHeap) {
  const uint64_t before = kxHeapAllocations();
  TestArray<uint32_t> a;
  for (uint32_t i = 0; i < 5; ++i) ASSERT_NE(a.Add(i * 3), nullptr);
  // Growth happens at counts 0, 1, 2 and 4, giving room for 1, 2, 4 and 8 elements of 4 bytes.
  EXPECT_EQ(kxHeapAllocations() - before, 4u);
  EXPECT_EQ(ScribbleStorage::requests(), (std::vector<size_t>{4, 8, 16, 32}));
  ASSERT_EQ(a.Count(), 5u);
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(a[i], i * 3);  // copied across every growth
  // Three more fill the room of 8 without a new allocation; the ninth doubles it.
  for (uint32_t i = 5; i < 8; ++i) a.Add(i);
  EXPECT_EQ(ScribbleStorage::requests().size(), 4u);
  a.Add(8);
  EXPECT_EQ(ScribbleStorage::requests().back(), 16 * sizeof(uint32_t));
}

TEST_F(ArrayTest, AddOfAnOwnElementSurvivesTheGrowth) {
  TestArray<uint32_t> a;
  a.Add(7);
  // Add must read the value before the old block is released; a later read would find the scribble
  // instead of 7.
  a.Add(a[0]);  // count 1: the storage is replaced while the value is being appended
  a.Add(a[1]);  // count 2: again
  ASSERT_EQ(a.Count(), 3u);
  EXPECT_EQ(a[1], 7u);
  EXPECT_EQ(a[2], 7u);
}

TEST_F(ArrayTest, SetCountReallocatesOnlyWhenTheReckonedRoomChanges) {
  struct Case {
    uint32_t from, to;
    bool reallocates;
    uint32_t newSlots;  // when it reallocates
  };
  // The old room is the power of two that holds the old count, the new room the power of two above
  // the new count. So 3 -> 4 compares 4 with 8 and reallocates, while 9 -> 8 compares 16 with 16
  // and keeps the block.
  const Case cases[] = {
      {0, 250, true, 256}, {2, 3, true, 4},    {3, 4, true, 8},  {5, 6, false, 0},
      {250, 249, false, 0}, {9, 8, false, 0},  {250, 0, true, 1}, {7, 7, false, 0},
      {1, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
    TestArray<uint32_t> a;
    if (c.from) {
      ASSERT_NE(a.SetCount(c.from, 2), nullptr);
    }
    for (uint32_t i = 0; i < c.from; ++i) a[i] = 100 + i;
    const uint32_t* old = a.Data();
    // Drops the requests of the set-up, leaving only those of the call under test.
    ScribbleStorage::requests().clear();
    uint32_t* data = a.SetCount(c.to, 2);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(a.Count(), c.to);
    if (c.reallocates) {
      EXPECT_EQ(ScribbleStorage::requests(),
                (std::vector<size_t>{c.newSlots * sizeof(uint32_t)}));
    } else {
      EXPECT_TRUE(ScribbleStorage::requests().empty());
      EXPECT_EQ(data, old);
    }
    const uint32_t kept = c.from < c.to ? c.from : c.to;
    for (uint32_t i = 0; i < kept; ++i) EXPECT_EQ(a[i], 100 + i);
  }
}

TEST_F(ArrayTest, ShrinkToZeroKeepsOneSlotWithTheFirstElement) {
  TestArray<float> a;
  a.SetCount(250, 2);
  for (uint32_t i = 0; i < 250; ++i) a[i] = 0.5f + static_cast<float>(i);
  // The room goes from 256 slots to one, and the first element is copied over although the count
  // no longer covers it.
  ASSERT_NE(a.SetCount(0, 2), nullptr);
  EXPECT_EQ(a.Count(), 0u);
  ASSERT_NE(a.Data(), nullptr);
  EXPECT_EQ(a.Data()[0], 0.5f);
}

TEST_F(ArrayTest, NewPointSlotsStartAtTheOrigin) {
  TestArray<Point2> a;
  a.Add(Point2{3.0f, 4.0f});
  ASSERT_NE(a.SetCount(250, 2), nullptr);
  ASSERT_EQ(ScribbleStorage::requests().back(), 256 * sizeof(Point2));
  EXPECT_EQ(a[0].x, 3.0f);
  EXPECT_EQ(a[0].y, 4.0f);
  // Fresh blocks are filled with 0xA5, so a slot that was never initialised would not read as 0.
  // Slots 250 to 255 lie beyond the count and must be set as well.
  for (uint32_t i = 1; i < 256; ++i) {  // every slot of the room, not just the counted ones
    ASSERT_EQ(a.Data()[i].x, 0.0f) << i;
    ASSERT_EQ(a.Data()[i].y, 0.0f) << i;
  }
}

TEST_F(ArrayTest, FailedGrowthLeavesTheArrayAsItWas) {
  TestArray<uint32_t> a;
  for (uint32_t i = 0; i < 4; ++i) a.Add(i + 1);
  const uint32_t* old = a.Data();

  // This refuses just the next heap call and is then used up, so it is armed again before
  // SetCount, and the final Add needs no reset.
  kxHeapFailAt(1);
  EXPECT_EQ(a.Add(99), nullptr);  // count 4 fills the room: growth needed and refused
  EXPECT_EQ(a.Count(), 4u);
  EXPECT_EQ(a.Data(), old);

  kxHeapFailAt(1);
  EXPECT_EQ(a.SetCount(300, 2), nullptr);
  EXPECT_EQ(a.Count(), 4u);
  EXPECT_EQ(a.Data(), old);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(a[i], i + 1);

  // With the heap back, the same calls succeed.
  EXPECT_NE(a.Add(5), nullptr);
  EXPECT_EQ(a.Count(), 5u);
}

TEST_F(ArrayTest, CountBeyondTheCountWordIsRefused) {
  TestArray<uint8_t> a;
  a.Add(1);
  // With elements of one byte the size would still fit a 64-bit size_t, so it is the count itself
  // that is refused, before any storage is requested.
  EXPECT_EQ(a.SetCount(0x80000000u, 2), nullptr);
  EXPECT_EQ(a.Count(), 1u);
  EXPECT_EQ(ScribbleStorage::requests().size(), 1u);
}

TEST_F(ArrayTest, RemoveAtMovesLaterElementsDownWithoutReallocating) {
  TestArray<uint32_t> a;
  for (uint32_t i = 0; i < 5; ++i) a.Add(i);
  const uint32_t* old = a.Data();
  const size_t requests = ScribbleStorage::requests().size();
  a.RemoveAt(1);
  ASSERT_EQ(a.Count(), 4u);
  EXPECT_EQ(std::vector<uint32_t>(a.Data(), a.Data() + 4), (std::vector<uint32_t>{0, 2, 3, 4}));
  // Index 3 is now the last element, so nothing has to move and 0, 2, 3 remain.
  a.RemoveAt(3);
  EXPECT_EQ(a.Count(), 3u);
  EXPECT_EQ(a[2], 3u);
  EXPECT_EQ(a.Data(), old);
  EXPECT_EQ(ScribbleStorage::requests().size(), requests);
}

TEST_F(ArrayTest, RemovingTheOnlyElementKeepsItsSlot) {
  TestArray<uint32_t> a;
  a.Add(42);
  const uint32_t* old = a.Data();
  a.RemoveAt(0);
  EXPECT_EQ(a.Count(), 0u);
  EXPECT_EQ(a.Data(), old);
  EXPECT_NE(a.Data(), nullptr);
}

TEST_F(ArrayTest, AssignmentCopiesAndAnEmptySourceChangesNothing) {
  TestArray<Point2> src, dst;
  dst.Add(Point2{1.0f, 2.0f});
  const Point2* old = dst.Data();
  // An empty source does not empty the target; a caller who wants that has to use Clear.
  dst = src;
  EXPECT_EQ(dst.Count(), 1u);
  EXPECT_EQ(dst.Data(), old);
  EXPECT_EQ(dst[0].x, 1.0f);

  for (int i = 0; i < 3; ++i) src.Add(Point2{static_cast<float>(i), -static_cast<float>(i)});
  dst = src;
  ASSERT_EQ(dst.Count(), 3u);
  // Each array owns its block, so destroying one leaves the other intact.
  EXPECT_NE(dst.Data(), src.Data());
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(dst[i].x, src[i].x);
    EXPECT_EQ(dst[i].y, src[i].y);
  }
}

TEST_F(ArrayTest, ClearGivesTheStorageBack) {
  const int64_t live = kxHeapLive();
  {
    kxArray<uint32_t> a;
    for (uint32_t i = 0; i < 10; ++i) a.Add(i);
    // Ten adds pass through several blocks, but each growth releases the one before, so one stays
    // live.
    EXPECT_EQ(kxHeapLive(), live + 1);
    a.Clear();
    EXPECT_EQ(kxHeapLive(), live);
    EXPECT_EQ(a.Count(), 0u);
    EXPECT_EQ(a.Data(), nullptr);
    // A cleared array can be filled again; this block is left for the destructor to release.
    a.Add(1);
  }  // destruction clears as well
  EXPECT_EQ(kxHeapLive(), live);
}

TEST_F(ArrayTest, RoomIsReckonedAsAPowerOfTwo) {
  // A count of 0 needs no room. 2^24 + 1 is the first whole number a float cannot hold: reckoned
  // in single precision it would round to 2^24 and come out one power too low.
  const uint32_t counts[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 4}, {5, 8},
                                {250, 256}, {256, 256}, {257, 512}, {(1u << 24) + 1, 1u << 25}};
  for (const auto& c : counts) EXPECT_EQ(kxArray<int>::RoomOf(c[0]), c[1]) << c[0];
}

}  // namespace
