// kxTimer on the headless clock: elapsed seconds from counter readings, restart, and the
// counter's frequency read once per process.
#include <gtest/gtest.h>

#include "core/timer.h"
#include "tests/support/headless_test.h"

namespace {

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override { headless::reset(); }  // counter 0 at 10 MHz
  void TearDown() override { headless::reset(); }
};

TEST_F(TimerTest, ElapsedCountsSecondsSinceTheLastStart) {
  headless::setCounter(123456789);
  kxTimer t;  // constructed running
  EXPECT_EQ(t.Elapsed(), 0.0);
  headless::advanceCounter(25000);
  EXPECT_DOUBLE_EQ(t.Elapsed(), 0.0025);
  EXPECT_DOUBLE_EQ(t.Elapsed(), 0.0025);  // reading does not restart
  EXPECT_NE(t.Start(), 0);
  headless::advanceCounter(10000000);
  EXPECT_DOUBLE_EQ(t.Elapsed(), 1.0);
}

TEST_F(TimerTest, ReadingsNeverGoBackwards) {
  headless::setCounterStep(7);  // every counter reading moves the clock on
  kxTimer t;
  double last = t.Elapsed();
  EXPECT_GE(last, 0.0);
  for (int i = 0; i < 5; ++i) {
    const double now = t.Elapsed();
    EXPECT_GT(now, last);
    last = now;
  }
}

TEST_F(TimerTest, FrequencyIsReadOncePerProcess) {
  const uint64_t before = headless::frequencyQueries();
  kxTimer first;
  first.Elapsed();
  // At most the one query of the whole process, if no timer had been read before this test.
  EXPECT_LE(headless::frequencyQueries() - before, 1u);
  const uint64_t settled = headless::frequencyQueries();
  EXPECT_DOUBLE_EQ(kxTimer::SecondsPerTick(), 1e-7);

  // A new frequency is not seen: the seconds per tick were worked out once.
  headless::setFrequency(1000);
  kxTimer timers[4];
  headless::advanceCounter(20000);
  for (const kxTimer& t : timers) EXPECT_DOUBLE_EQ(t.Elapsed(), 0.002);
  EXPECT_EQ(headless::frequencyQueries(), settled);
}

}  // namespace
