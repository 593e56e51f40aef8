// The present's pace: deadlines on an absolute schedule at the display's rate (60 Hz where none
// is known) that never drift, a late present shown at once without a burst after it, and the
// wait that takes messages until its deadline and ends early for one that must be handled.
#include "platform/desktop/pace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A clock that moves only when the wait sleeps, and a queue that says "handle me" at a chosen
// moment. A display that cannot wait answers every sleep at once with nothing.
struct FakeDriver {
  double now = 100.0;
  double urgentAt = 1e9;  // from this time on a message must be handled at once
  std::vector<double> sleptUntil;
  int looks = 0;
  double sleepStep = 1e9;  // a sleep wakes after this long at most (a message came in between)
  bool canWait = true;

  PlPaceDriver Driver() {
    return PlPaceDriver{
        [](void* c) { return static_cast<FakeDriver*>(c)->now; },
        [](void* c) {
          auto* d = static_cast<FakeDriver*>(c);
          ++d->looks;
          return d->now >= d->urgentAt;
        },
        [](double deadline, void* c) {
          auto* d = static_cast<FakeDriver*>(c);
          d->sleptUntil.push_back(deadline);
          if (!d->canWait) return false;
          const bool woken = d->now + d->sleepStep < deadline;
          d->now = std::min(deadline, d->now + d->sleepStep);
          return woken;
        },
        this};
  }
};

TEST(PresentPaceTest, DeadlinesFollowTheRateFromTheFirstPresent) {
  struct Case {
    const char* what;
    double rateHz;      // what the display tells
    double expectedHz;  // what the schedule keeps
  };
  const Case cases[] = {
      {"60 Hz", 60.0, 60.0},
      {"an unknown rate (Xvfb tells 0 Hz) is taken as 60 Hz", 0.0, 60.0},
      {"a negative rate is unknown too", -5.0, 60.0},
      {"144 Hz", 144.0, 144.0},
      {"59.94 Hz keeps its fraction", 59.94, 59.94},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlPresentPace pace;
    pace.SetRate(c.rateHz);
    EXPECT_EQ(pace.Rate(), c.expectedHz);
    const double start = 50.0;
    EXPECT_EQ(pace.Deadline(start), start) << "the first present waits for nothing";
    // Presents made right after the previous one shown: deadline k is start + k / rate, computed
    // afresh each time, so ten minutes of them are still on the schedule.
    double deadline = start;
    for (int k = 1; k <= 36000; ++k) deadline = pace.Deadline(deadline);
    EXPECT_EQ(deadline, start + 36000.0 / c.expectedHz);
  }
}

TEST(PresentPaceTest, IntegerMillisecondsWouldDriftTheScheduleDoesNot) {
  PlPresentPace pace;
  pace.SetRate(60.0);
  double deadline = pace.Deadline(0.0);
  for (int k = 0; k < 600; ++k) deadline = pace.Deadline(deadline + 0.0001);
  // 600 frames of 17 ms would end at 10.2 s, of 16 ms at 9.6 s.
  EXPECT_NEAR(deadline, 10.0, 1e-9);
}

TEST(PresentPaceTest, ALatePresentShowsAtOnceAndTheNextWaitsForTheFollowingDeadline) {
  struct Case {
    const char* what;
    double presentAt;      // seconds after the start, after the first deadline (1/60) was used
    double nextPresentAt;  // when the frame after it is ready
    double expectNext;     // the deadline that one waits for
  };
  const double period = 1.0 / 60.0;
  const Case cases[] = {
      {"on time: the next deadline", 0.5 * period, 1.5 * period, 2 * period},
      {"a frame late by half a period shows at once; the next keeps the schedule",
       1.5 * period, 1.6 * period, 2 * period},
      {"a frame late by ten periods gives up the missed ones: no burst follows",
       10.5 * period, 10.6 * period, 11 * period},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlPresentPace pace;
    pace.SetRate(60.0);
    pace.Deadline(0.0);
    const double first = pace.Deadline(c.presentAt);
    if (c.presentAt < period)
      EXPECT_EQ(first, period);
    else
      EXPECT_EQ(first, c.presentAt) << "a late present does not wait";
    EXPECT_NEAR(pace.Deadline(c.nextPresentAt), c.expectNext, 1e-12);
  }
}

TEST(PresentPaceTest, AChangedRateStartsANewSchedule) {
  PlPresentPace pace;
  pace.SetRate(60.0);
  pace.Deadline(0.0);
  pace.Deadline(0.001);
  pace.SetRate(60.0);  // the same rate: the schedule goes on
  EXPECT_NEAR(pace.Deadline(0.02), 2.0 / 60.0, 1e-12);
  pace.SetRate(30.0);
  EXPECT_EQ(pace.Deadline(0.04), 0.04) << "the first present of a new schedule waits for nothing";
  EXPECT_NEAR(pace.Deadline(0.041), 0.04 + 1.0 / 30.0, 1e-12);
}

TEST(PresentPaceTest, TheWaitSleepsToTheDeadlineTakingMessagesAndEndsEarlyForAnUrgentOne) {
  struct Case {
    const char* what;
    double urgentAfter;  // seconds after the wait begins; large: never
    double sleepStep;    // how long a sleep lasts before something wakes it
    bool canWait;        // whether the display can wait at all
    double endsAfter;    // when the wait returns, after it began
    size_t sleeps;       // how often it slept
  };
  const double period = 1.0 / 60.0;
  const Case cases[] = {
      {"nothing comes: one sleep, to the deadline", 1e9, 1e9, true, period, 1},
      {"input wakes it now and then: it sleeps again, to the same deadline", 1e9, 0.004, true,
       period, 5},
      {"a close or a signal ends it at the first look after it came", 0.005, 0.004, true, 0.008,
       2},
      {"something waiting before the wait ends it at once", 0.0, 0.004, true, 0.0, 0},
      {"a display that cannot wait (headless): one look and no second sleep", 1e9, 1e9, false,
       0.0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeDriver fake;
    fake.sleepStep = c.sleepStep;
    fake.canWait = c.canWait;
    PlPresentPace pace;
    pace.Wait(fake.Driver());  // the first present starts the schedule
    const double began = fake.now;
    EXPECT_TRUE(fake.sleptUntil.empty()) << "the first present does not sleep";
    fake.sleptUntil.clear();
    fake.urgentAt = began + c.urgentAfter;
    pace.Wait(fake.Driver());
    EXPECT_NEAR(fake.now - began, c.endsAfter, 1e-9);
    EXPECT_EQ(fake.sleptUntil.size(), c.sleeps);
    for (double d : fake.sleptUntil) EXPECT_NEAR(d, began + period, 1e-9);
    EXPECT_GE(fake.looks, 1) << "messages are taken before every sleep";
  }
}

}  // namespace
