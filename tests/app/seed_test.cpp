// Another layout on request: seed 1 is the layout of every run, any other seed a different one
// that comes back whenever that seed is given, and "random" picks seeds that differ.
#include "app/seed.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/discs.h"
#include "app/random.h"
#include "disc_layout.h"
#include "platform/common/crt.h"
#include "tests/support/headless_test.h"

namespace {

constexpr uint64_t kRandAtEntry = 750;  // what the process-wide generator took before the entry

// The scene's layout as the program makes it: rand() as at the entry, then, when a seed is
// given, the generators set going from it, then the discs set up.
std::vector<Disc> layoutWith(const SeedChoice* seed) {
  headless::rewindRand(kRandAtEntry);
  if (seed) seedLayout(resolveSeed(*seed));
  DiscSet discs;
  discs.setUpDiscs();
  return Read(discs);
}

bool sameLayout(const std::vector<Disc>& a, const std::vector<Disc>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].centre.x != b[i].centre.x || a[i].centre.y != b[i].centre.y ||
        a[i].radius != b[i].radius)
      return false;
  return true;
}

SeedChoice seedOf(uint32_t value) {
  SeedChoice s;
  s.given = true;
  s.value = value;
  return s;
}

TEST(SeedTest, SeedOneIsTheLayoutOfEveryRunAndOtherSeedsDiffer) {
  const std::vector<Disc> plain = layoutWith(nullptr);
  const SeedChoice one = seedOf(kDefaultSeed);
  EXPECT_TRUE(sameLayout(layoutWith(&one), plain));
  struct Case {
    const char* what;
    uint32_t seed;
  };
  const Case cases[] = {{"seed 0", 0}, {"seed 2", 2}, {"the largest seed", 0xFFFFFFFFu}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SeedChoice s = seedOf(c.seed);
    const std::vector<Disc> seeded = layoutWith(&s);
    ASSERT_EQ(seeded.size(), plain.size());
    size_t moved = 0;
    for (size_t i = 0; i < seeded.size(); ++i)
      moved += seeded[i].centre.x != plain[i].centre.x ? 1 : 0;
    EXPECT_GT(moved, seeded.size() * 9 / 10) << "the whole layout differs, not a few discs";
    EXPECT_TRUE(sameLayout(layoutWith(&s), seeded)) << "the same seed, the same layout";
  }
}

TEST(SeedTest, TheProcessWideGeneratorIsSeededAgainFromTheSeed) {
  // Its words after seeding with 1 are those the start of the process gave it.
  headless::rewindRand(0);
  const kxRandom atStart;
  seedLayout(1);
  for (int32_t i = 0; i < 250; ++i) EXPECT_EQ(kxProcessRandom.Word(i), atStart.Word(i)) << i;
  EXPECT_EQ(plRandCalls(), 1500u) << "750 values at the start and 750 more for the seed";
  seedLayout(5);
  int differ = 0;
  for (int32_t i = 0; i < 250; ++i) differ += kxProcessRandom.Word(i) != atStart.Word(i) ? 1 : 0;
  EXPECT_GT(differ, 200);
}

TEST(SeedTest, RandomPicksADifferentSeedEachTime) {
  SeedChoice random;
  ASSERT_TRUE(parseSeed("random", &random));
  EXPECT_TRUE(random.given && random.random);
  const uint32_t a = resolveSeed(random), b = resolveSeed(random), c = resolveSeed(random);
  EXPECT_FALSE(a == b && b == c);
}

}  // namespace
