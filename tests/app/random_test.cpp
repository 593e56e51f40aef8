// kxRandom: seeding from rand(), the triangular bit pattern, the register's index wrap, and
// floats from a draw's low 23 bits.
#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

#include "app/random.h"
#include "platform/common/crt.h"

namespace {

// The rand() sequence the program relies on, worked out here on its own: value k (from 1).
uint32_t randValue(uint64_t k) {
  uint32_t state = 1;
  uint32_t value = 0;
  for (uint64_t i = 0; i < k; ++i) {
    state = state * 214013u + 2531011u;
    value = (state >> 16) & 0x7FFFu;
  }
  return value;
}

// The generator's fields in their order, to give it a chosen state.
struct RandomState {
  int32_t index;
  int32_t tapIndex;
  uint32_t table[250];
  int32_t successor[250];
};
static_assert(sizeof(RandomState) == sizeof(kxRandom), "fields as laid out");
static_assert(std::is_trivially_copyable<kxRandom>::value, "plain record");

kxRandom withTable(uint32_t word0, uint32_t word103) {
  kxRandom g;
  RandomState s;
  std::memcpy(&s, &g, sizeof s);
  s.index = 0;
  s.tapIndex = 103;
  s.table[0] = word0;
  s.table[103] = word103;
  std::memcpy(static_cast<void*>(&g), &s, sizeof s);
  return g;
}

TEST(RandomTest, SeedsFromTheNext750RandValuesLastWordFirst) {
  const uint64_t used = plRandCalls();
  kxRandom g;
  EXPECT_EQ(plRandCalls(), used + 750);
  EXPECT_EQ(g.Index(), 0);
  EXPECT_EQ(g.TapIndex(), 103);
  // Word i takes values used + 3(249 - i) + 1, + 2, + 3. Forced words keep their low bits.
  uint32_t state = 1;
  for (uint64_t i = 0; i < used; ++i) state = state * 214013u + 2531011u;
  auto nextRand = [&state] {
    state = state * 214013u + 2531011u;
    return (state >> 16) & 0x7FFFu;
  };
  for (int32_t i = 249; i >= 0; --i) {
    const uint32_t r1 = nextRand(), r2 = nextRand(), r3 = nextRand();
    uint32_t expected = (((r1 << 12) ^ r2) << 12) ^ r3;
    if (i >= 3 && (i - 3) % 7 == 0 && i <= 220) {
      const uint32_t bit = 1u << (31 - (i - 3) / 7);
      expected = (expected & (bit - 1)) | bit;
    }
    ASSERT_EQ(g.Word(i), expected) << i;
  }
}

TEST(RandomTest, ThirtyTwoWordsFormATriangularBitPattern) {
  kxRandom g;
  for (int32_t k = 0; k < 32; ++k) {
    const uint32_t word = g.Word(3 + 7 * k);
    const uint32_t bit = 1u << (31 - k);
    EXPECT_NE(word & bit, 0u) << k;
    EXPECT_EQ(word & ~(bit | (bit - 1)), 0u) << k;
  }
  EXPECT_EQ(g.Word(220), 1u);
  EXPECT_GE(g.Word(3), 0x80000000u);
}

TEST(RandomTest, DrawsAreOneExclusiveOrAndTheIndicesWrap) {
  kxRandom g;
  const kxRandom start = g;
  const uint32_t first = g.next();
  EXPECT_EQ(first, start.Word(0) ^ start.Word(103));
  EXPECT_EQ(g.Word(0), first);
  int32_t indexAfter[251], tapAfter[251];  // after draw n
  for (int n = 2; n <= 250; ++n) {
    const uint32_t expected = g.Word(g.Index()) ^ g.Word(g.TapIndex());
    const uint32_t r = g.next();
    ASSERT_EQ(r, expected) << n;
    indexAfter[n] = g.Index();
    tapAfter[n] = g.TapIndex();
    ASSERT_EQ(tapAfter[n], (indexAfter[n] + 103) % 250) << n;
  }
  EXPECT_EQ(tapAfter[146], 249);
  EXPECT_EQ(tapAfter[147], 0);
  EXPECT_EQ(indexAfter[249], 249);
  EXPECT_EQ(indexAfter[250], 0);  // the 250th draw wrapped it
  EXPECT_EQ(tapAfter[250], 103);
  // The second round reads words the first round wrote.
  const uint32_t word103 = g.Word(103);
  const uint32_t again = g.next();
  EXPECT_EQ(again, first ^ word103);
  EXPECT_EQ(g.Word(0), again);
}

TEST(RandomTest, UnitFloatsComeFromTheLow23Bits) {
  struct Case {
    uint32_t word0, word103;  // the first draw is their exclusive-or
    float expected;
  };
  const Case cases[] = {
      {0x00000000u, 0x00000000u, 0.0f},
      {0xFF800000u, 0x00000000u, 0.0f},              // high bits do not leak in
      {0x007FFFFFu, 0x00000000u, 1.0f - 0x1p-23f},   // the largest: never 1.0
      {0xFFFFFFFFu, 0x00000000u, 1.0f - 0x1p-23f},
      {0x12C00000u, 0x12800000u, 0.5f},
      {0x00000001u, 0x00000000u, 0x1p-23f},
  };
  for (const Case& c : cases) {
    kxRandom g = withTable(c.word0, c.word103);
    EXPECT_EQ(g.nextUnit(), c.expected) << std::hex << c.word0;
  }
  kxRandom g;
  for (int i = 0; i < 20000; ++i) {
    const float u = g.nextUnit();
    ASSERT_GE(u, 0.0f);
    ASSERT_LT(u, 1.0f);
    ASSERT_EQ(u * 0x1p23f, static_cast<float>(static_cast<int32_t>(u * 0x1p23f)));
  }
}

TEST(RandomTest, TheProcessGeneratorTookTheFirst750Values) {
  // Nothing draws from it, so its words are still those seeded from rand() values 1 to 750.
  const uint32_t word249 = (((randValue(1) << 12) ^ randValue(2)) << 12) ^ randValue(3);
  const uint32_t word0 = (((randValue(748) << 12) ^ randValue(749)) << 12) ^ randValue(750);
  EXPECT_EQ(kxProcessRandom.Word(249), word249);
  EXPECT_EQ(kxProcessRandom.Word(0), word0);
  EXPECT_EQ(kxProcessRandom.Index(), 0);
}

}  // namespace
