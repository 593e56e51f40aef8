// The scheduler and main loop on the headless clock and queue: when callbacks are due, removal,
// the busy mark and the idle sleep, mouse-move coalescing, quitting and stopping, and the loop
// handed to a display host that runs the passes itself.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/heap.h"
#include "core/scheduler.h"
#include "platform/driver.h"
#include "tests/support/headless_test.h"

namespace {

constexpr int64_t kTicksPerMs = 10000;  // the headless clock runs at 10 MHz

// A callback whose step is a test function; it counts its calls and notes its deletion.
class Probe : public kxCallBase {
 public:
  Probe(void* owner_, std::function<int32_t(Probe&)> step_, bool* deleted_ = nullptr)
      : kxCallBase(owner_), step(std::move(step_)), deleted(deleted_) {}
  ~Probe() override {
    if (deleted) *deleted = true;
  }
  int32_t invoke(float) override {
    ++calls;
    return step(*this);
  }
  std::function<int32_t(Probe&)> step;
  bool* deleted;
  int calls = 0;
};

// An application that notes the clock and its argument at every tick.
class TestApp : public kxApp {
 public:
  std::function<int32_t(int)> step;  // gets the call number, from 1
  std::vector<int64_t> callTimes;    // counter reading at the start of each tick
  std::vector<float> seconds;
  int32_t tick(float s) override {
    callTimes.push_back(plQueryCounter());
    seconds.push_back(s);
    return step ? step(static_cast<int>(callTimes.size())) : kxApp::tick(s);
  }
};

class SchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override { clearAll(); }
  void TearDown() override { clearAll(); }
  static void clearAll() {
    headless::reset();
    kxHeapFailNone();
    for (uint32_t i = 0; i < kxCallbackList.Count(); ++i) delete kxCallbackList[i];
    kxCallbackList.Clear();
    kxStopRequested = false;
  }
  // Adds a callback that asks the loop to stop in its n-th pass (and runs in every pass).
  static void stopAfterPasses(int n) {
    kxAddCallback(new Probe(nullptr, [n](Probe& p) {
      if (p.calls >= n) kxStopRequested = true;
      return -2;
    }));
  }
  // Posted to the thread: messages of no window.
  static void post(uint32_t message, PlWParam first = 0) {
    plPostMessage(nullptr, message, first, 0);
  }
};

TEST_F(SchedulerTest, TenMillisecondTicksRunFromStartToStartBetweenIdleSleeps) {
  TestApp app;
  app.step = [](int call) {
    headless::advanceCounter(3 * kTicksPerMs);  // the tick itself takes 3 ms
    if (call == 4) kxStopRequested = true;
    return 10;
  };
  EXPECT_EQ(kxRun(1), 0);
  // Due again 10 ms after the beginning of the previous call, not after its end.
  EXPECT_EQ(app.callTimes, (std::vector<int64_t>{0, 10 * kTicksPerMs, 20 * kTicksPerMs,
                                                30 * kTicksPerMs}));
  // The passes that ran the tick were long (no sleep); the 7 short ones between calls slept.
  EXPECT_EQ(headless::sleeps(), std::vector<uint32_t>(21, 1));
  // The argument is the time since the callback was made.
  ASSERT_EQ(app.seconds.size(), 4u);
  EXPECT_FLOAT_EQ(app.seconds[0], 0.0f);
  EXPECT_FLOAT_EQ(app.seconds[3], 0.03f);
}

TEST_F(SchedulerTest, TheDelayDecidesWhetherThePassMaySleep) {
  struct Case {
    int32_t delay;
    size_t sleeps;  // in 5 passes
    int calls;
  };
  // 0 keeps every pass awake; another negative value runs in every pass but lets it sleep;
  // a positive delay of 2 ms runs in passes 1, 3 and 5, sleeping 1 ms in each.
  const Case cases[] = {{0, 0, 5}, {-2, 5, 5}, {-7, 5, 5}, {2, 5, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delay);
    clearAll();
    TestApp app;
    app.step = [&c](int) { return c.delay; };
    stopAfterPasses(5);
    kxRun(1);
    EXPECT_EQ(headless::sleeps().size(), c.sleeps);
    EXPECT_EQ(static_cast<int>(app.callTimes.size()), c.calls);
  }
}

TEST_F(SchedulerTest, MinusOneRemovesTheCallbackInTheSamePass) {
  bool firstDeleted = false;
  auto* first = new Probe(nullptr, [](Probe&) { return -1; }, &firstDeleted);
  auto* second = new Probe(nullptr, [](Probe&) {
    kxStopRequested = true;
    return 0;
  });
  kxAddCallback(first);
  kxAddCallback(second);
  const int64_t live = kxHeapLive();
  kxRun(1);
  EXPECT_TRUE(firstDeleted);
  EXPECT_EQ(kxHeapLive(), live - 1);  // given back to the general heap
  EXPECT_EQ(second->calls, 1);        // the one that moved into its place ran in the same pass
  ASSERT_EQ(kxCallbackList.Count(), 1u);
  EXPECT_EQ(kxCallbackList[0], second);

  kxStopRequested = false;
  second->step = [](Probe& p) {
    if (p.calls == 3) kxStopRequested = true;
    return 0;
  };
  kxRun(1);
  EXPECT_EQ(second->calls, 3);
}

TEST_F(SchedulerTest, ACallbackAddedDuringAPassRunsInThatPass) {
  Probe* added = nullptr;
  kxAddCallback(new Probe(nullptr, [&added](Probe&) {
    added = new Probe(nullptr, [](Probe&) {
      kxStopRequested = true;
      return -1;
    });
    kxAddCallback(added);
    return -1;
  }));
  kxRun(1);
  EXPECT_NE(added, nullptr);
  EXPECT_EQ(kxCallbackList.Count(), 0u);  // both ran and went in the one pass
  EXPECT_EQ(headless::sleeps().size(), 1u);
}

TEST_F(SchedulerTest, UnboundCallbacksAreRemovedAtTheirFirstCall) {
  kxAddCallback(new kxCallBase());
  kxAddCallback(new kxCallback<TestApp>(nullptr));
  stopAfterPasses(1);
  kxRun(1);
  EXPECT_EQ(kxCallbackList.Count(), 1u);  // only the stopper is left
}

TEST_F(SchedulerTest, OnlyTheNewestOfWaitingMouseMovesIsDispatched) {
  post(PL_WM_MOUSEMOVE, 1);
  post(PL_WM_MOUSEMOVE, 2);
  post(PL_WM_KEYDOWN, 9);
  post(PL_WM_MOUSEMOVE, 3);
  stopAfterPasses(1);
  kxRun(1);
  ASSERT_EQ(headless::dispatched().size(), 1u);
  EXPECT_EQ(headless::dispatched()[0].message, PL_WM_MOUSEMOVE);
  EXPECT_EQ(headless::dispatched()[0].first, 3u);
  EXPECT_EQ(headless::queueLength(), 1u);  // the key message waits for the next pass
  const auto translated = headless::callsNamed("TranslateMessage");
  ASSERT_EQ(translated.size(), 1u);
  EXPECT_EQ(translated[0].args, (std::vector<int64_t>{PL_WM_MOUSEMOVE}));
}

// The quit request comes after the messages posted before and after it, as on the desktop.
TEST_F(SchedulerTest, QuitEndsTheLoopAtOnceWithoutASleep) {
  post(PL_WM_KEYDOWN);
  plPostQuitMessage(0);
  post(PL_WM_CHAR);
  EXPECT_EQ(kxRun(1), 0);
  ASSERT_EQ(headless::dispatched().size(), 3u);
  EXPECT_EQ(headless::dispatched()[1].message, PL_WM_CHAR);
  EXPECT_EQ(headless::dispatched()[2].message, PL_WM_QUIT);
  EXPECT_EQ(headless::dispatched()[2].window, nullptr);
  EXPECT_EQ(headless::sleeps().size(), 2u);  // after the key and character passes only
  EXPECT_EQ(headless::queueLength(), 0u);
}

TEST_F(SchedulerTest, AnEmptyListStillPumpsOneMessagePerPassAndSleeps) {
  for (PlWParam i = 1; i <= 3; ++i) post(PL_WM_KEYDOWN, i);
  plPostQuitMessage(0);
  kxRun(4);
  ASSERT_EQ(headless::dispatched().size(), 4u);
  for (PlWParam i = 0; i < 3; ++i) EXPECT_EQ(headless::dispatched()[i].first, i + 1);
  EXPECT_EQ(headless::sleeps(), (std::vector<uint32_t>{4, 4, 4}));
}

TEST_F(SchedulerTest, OnlyPassesShorterThanHalfAMillisecondSleep) {
  // The bound is the single-precision 0.0005, a little above the double 0.0005, so a pass of
  // exactly 5000 ticks is still short.
  struct Case {
    int64_t passTicks;
    bool sleeps;
  };
  const Case cases[] = {{0, true}, {4999, true}, {5000, true}, {5001, false}, {50000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.passTicks);
    clearAll();
    kxAddCallback(new Probe(nullptr, [&c](Probe&) {
      headless::advanceCounter(c.passTicks);
      kxStopRequested = true;
      return 5;
    }));
    kxRun(1);
    EXPECT_EQ(headless::sleeps().size(), c.sleeps ? 1u : 0u);
  }
}

TEST_F(SchedulerTest, ZeroSleepNeverSleeps) {
  headless::setCounterStep(1);  // time moves only by readings
  TestApp app;
  app.step = [](int call) {
    if (call == 3) kxStopRequested = true;
    return 1;
  };
  kxRun(0);
  EXPECT_EQ(app.callTimes.size(), 3u);
  EXPECT_TRUE(headless::sleeps().empty());
}

// kxStep is one pass of kxRun, handed back to its caller: what a pass does, and whether the
// loop is to go on after it.
TEST_F(SchedulerTest, AStepIsOnePassAndSaysWhetherTheLoopGoesOn) {
  struct Case {
    const char* name;
    int32_t delay;        // the callback's answer in the pass
    bool stops;           // the callback sets the stop flag
    bool quit;            // WM_QUIT is what waits in the queue, not two key messages
    bool goesOn;          // kxStep's answer
    size_t sleeps;        // idle sleeps in the pass
    size_t dispatched;    // messages dispatched in the pass
    uint32_t callbacks;   // callbacks left after the pass
  };
  const Case cases[] = {
      {"idle", 10, false, false, true, 1, 1, 1},
      {"busy", 0, false, false, true, 0, 1, 1},
      {"stopped", 10, true, false, false, 1, 1, 1},  // the stop ends the loop after the sleep
      {"quit", 10, false, true, false, 0, 1, 1},     // no sleep after a quit
      {"removed", -1, false, false, true, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearAll();
    if (c.quit) {
      plPostQuitMessage(0);
    } else {
      post(PL_WM_KEYDOWN, 1);
      post(PL_WM_KEYDOWN, 2);
    }
    kxAddCallback(new Probe(nullptr, [&c](Probe&) {
      if (c.stops) kxStopRequested = true;
      return c.delay;
    }));
    EXPECT_EQ(kxStep(1), c.goesOn);
    EXPECT_EQ(headless::sleeps().size(), c.sleeps);
    EXPECT_EQ(headless::dispatched().size(), c.dispatched);
    // One message a pass: the second key waits.
    EXPECT_EQ(headless::queueLength(), c.quit ? 0u : 1u);
    EXPECT_EQ(kxCallbackList.Count(), c.callbacks);
  }
}

// Passes made one by one with kxStep do what kxRun's loop does with the same passes: the same
// ticks at the same times, the same sleeps and the same messages.
// A display whose host runs the main loop: it keeps the pass it is given, and the test calls it
// as the host would.
bool (*hostedPass)(void*) = nullptr;
void* hostedContext = nullptr;
bool takeLoopForTheHost(bool (*pass)(void*), void* context) {
  hostedPass = pass;
  hostedContext = context;
  return true;
}

// The three ways the passes run: kxRun's own loop, kxStep one by one, and the display host's
// loop once kxRun has handed it over; all three run the same passes.
enum class Loop { Run, Stepped, Hosted };

TEST_F(SchedulerTest, StepsOneByOneAndTheHostsLoopRunAsTheLoopRuns) {
  struct Record {
    std::vector<int64_t> callTimes;
    std::vector<uint32_t> sleeps;
    std::vector<uint32_t> messages;
    int passes = 0;
  };
  auto runWith = [](Loop loop) {
    clearAll();
    Record r;
    TestApp app;
    app.step = [](int call) {
      headless::advanceCounter(call % 2 ? 3 * kTicksPerMs : 0);  // every other tick is long
      if (call == 6) kxStopRequested = true;
      return 4;
    };
    post(PL_WM_KEYDOWN, 1);
    post(PL_WM_MOUSEMOVE, 2);
    post(PL_WM_MOUSEMOVE, 3);
    post(PL_WM_CHAR, 4);
    if (loop == Loop::Stepped) {
      do ++r.passes;
      while (kxStep(1) && r.passes < 1000);  // a step that never says stop fails, not hangs
    } else if (loop == Loop::Run) {
      EXPECT_EQ(kxRun(1), 0);
    } else {
      const PlDriver& before = plDriver();
      PlDriver host = before;
      host.takeLoop = takeLoopForTheHost;
      hostedPass = nullptr;
      plUseDriver(&host);
      EXPECT_EQ(kxRun(1), 0);
      plUseDriver(&before);
      EXPECT_TRUE(app.callTimes.empty()) << "a pass ran before the host called one";
      EXPECT_NE(hostedPass, nullptr);
      if (hostedPass) {
        do ++r.passes;
        while (hostedPass(hostedContext) && r.passes < 1000);
      }
    }
    r.callTimes = app.callTimes;
    r.sleeps = headless::sleeps();
    for (const PlMessage& m : headless::dispatched()) r.messages.push_back(m.message);
    return r;
  };
  const Record looped = runWith(Loop::Run), stepped = runWith(Loop::Stepped),
               hosted = runWith(Loop::Hosted);
  for (const Record* r : {&stepped, &hosted}) {
    SCOPED_TRACE(r == &stepped ? "stepped" : "hosted");
    EXPECT_EQ(r->callTimes, looped.callTimes);
    EXPECT_EQ(r->sleeps, looped.sleeps);
    EXPECT_EQ(r->messages, looped.messages);
    EXPECT_EQ(r->passes, stepped.passes);
  }
  ASSERT_EQ(looped.callTimes.size(), 6u);
  EXPECT_EQ(looped.messages, (std::vector<uint32_t>{PL_WM_KEYDOWN, PL_WM_MOUSEMOVE, PL_WM_CHAR}));
  // Every pass but the six that ticked slept 1 ms; ticks come 4 ms apart, so the loop's passes
  // are the steps counted.
  EXPECT_EQ(static_cast<size_t>(stepped.passes), 6 + stepped.sleeps.size() - 3);
}

TEST_F(SchedulerTest, RemoveCallbacksTakesEveryCallbackOfTheObject) {
  int x, y;
  struct Case {
    std::vector<void*> owners;
    std::vector<void*> left;
  };
  const Case cases[] = {
      {{&x, &x, &y}, {&y}},
      {{&y, &x, &x}, {&y}},
      {{&x, &y, &x, &x}, {&y}},
      {{&x, &x}, {}},
      {{&y}, {&y}},
  };
  bool deleted[4];  // outlives every probe that points at it
  for (const Case& c : cases) {
    clearAll();
    for (bool& d : deleted) d = false;
    for (size_t i = 0; i < c.owners.size(); ++i)
      kxAddCallback(new Probe(c.owners[i], [](Probe&) { return 0; }, &deleted[i]));
    EXPECT_EQ(kxRemoveCallbacks(&x), 0);
    std::vector<void*> left;
    for (uint32_t i = 0; i < kxCallbackList.Count(); ++i) left.push_back(kxCallbackList[i]->owner);
    EXPECT_EQ(left, c.left);
    for (size_t i = 0; i < c.owners.size(); ++i) EXPECT_EQ(deleted[i], c.owners[i] == &x) << i;
  }
  clearAll();
}

TEST_F(SchedulerTest, AppRegistersOnConstructionAndTicksInTheFirstPass) {
  const int64_t live = kxHeapLive();
  {
    TestApp app;
    ASSERT_EQ(kxCallbackList.Count(), 1u);
    EXPECT_EQ(kxCallbackList[0]->owner, &app);
    EXPECT_EQ(kxCallbackList[0]->delayMs, 0);
    app.step = [](int) {
      kxStopRequested = true;
      return 10;
    };
    kxRun(1);
    EXPECT_EQ(app.callTimes.size(), 1u);
  }
  EXPECT_EQ(kxCallbackList.Count(), 0u);  // the destructor took its callback out
  kxCallbackList.Clear();
  EXPECT_EQ(kxHeapLive(), live);
}

TEST_F(SchedulerTest, AppWhoseCallbackCannotBeMadeOrListedIsNeverCalled) {
  // Heap call 1 is the callback, call 2 the list's first slot.
  for (uint64_t refused : {1u, 2u}) {
    SCOPED_TRACE(refused);
    clearAll();
    const int64_t live = kxHeapLive();
    kxHeapFailAt(refused);
    TestApp app;
    EXPECT_EQ(kxCallbackList.Count(), 0u);
    EXPECT_EQ(kxHeapLive(), live);  // an unlisted callback is not left behind
    stopAfterPasses(2);
    kxRun(1);
    EXPECT_TRUE(app.callTimes.empty());
  }
}

TEST_F(SchedulerTest, AddCallbackReportsOutOfMemoryAndLeavesTheList) {
  auto* kept = new Probe(nullptr, [](Probe&) { return 0; });
  ASSERT_EQ(kxAddCallback(kept), 0);
  auto* refused = new Probe(nullptr, [](Probe&) { return 0; });
  kxHeapFailAt(1);  // count 1 is a power of two: the list must grow
  EXPECT_EQ(kxAddCallback(refused), 4);
  ASSERT_EQ(kxCallbackList.Count(), 1u);
  EXPECT_EQ(kxCallbackList[0], kept);
  delete refused;
}

}  // namespace
