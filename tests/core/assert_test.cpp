// KX_ASSERT: checked builds evaluate the condition and stop where an invariant of the array or
// the pool is broken; other builds never evaluate it.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/array.h"
#include "core/assert.h"
#include "core/pool.h"
#include "support/broken_invariant.h"

namespace {

// Counts the side effect of an asserted condition to see whether it ran, then makes each call of a
// table that breaks an array or pool rule inside a death test. A case passes when the process dies
// and its error output matches the case's pattern. Builds without checks skip the table, since
// nothing there would stop the broken calls.
TEST(AssertTest, TheConditionIsEvaluatedOnlyInCheckedBuilds) {
  int evaluations = 0;
  KX_ASSERT(++evaluations == 1);
  EXPECT_EQ(evaluations, kChecked ? 1 : 0);
}

const BrokenInvariant kBroken[] = {
    {"RemoveAtOnAnEmptyArray", [] { kxArray<uint32_t>().RemoveAt(0); }, "broken: i < Count"},
    {"RemoveAtPastTheEnd",
     [] {
       kxArray<uint32_t> a;
       a.Add(7);
       a.RemoveAt(1);
     },
     "broken: i < Count"},
    {"ReleaseIntoAnotherPool",
     [] {
       kxPool a, b;
       a.Init(8, 64);
       b.Init(8, 64);
       // Gives b a live element, so that its count is not 0 and the ownership check is the one
       // that fails.
       b.Alloc();
       b.Release(a.Alloc());
     },
     "broken: .*Contains\\(element\\)"},
    {"ReleaseTwice",
     [] {
       kxPool a;
       a.Init(8, 64);
       void* element = a.Alloc();
       a.Release(element);
       a.Release(element);
     },
     "broken: count != 0"},
    {"PoolElementsTooSmallForTheLink", [] { kxPool().Init(kxPool::kMinElementSize - 1, 64); },
     "broken: elementSize_ >= kMinElementSize"},
};

class BrokenCoreInvariant : public testing::TestWithParam<BrokenInvariant> {};

TEST_P(BrokenCoreInvariant, StopsACheckedBuild) {
  if (!kChecked) GTEST_SKIP() << "not a checked build";
  EXPECT_DEATH(GetParam().breakIt(), GetParam().report);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenCoreInvariant, testing::ValuesIn(kBroken), NameOf);

}  // namespace
