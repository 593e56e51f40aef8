// Work shared between the caller and the worker threads: every task runs exactly once, the call
// returns only when all have run, calls made from inside a task or from a second thread at the
// same time still run every task, and between calls no thread uses the processor.
#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/common/parallel.h"

namespace {

// Restores the thread count a test changed.
class ParallelTest : public ::testing::Test {
 protected:
  void SetUp() override { saved = plParallelThreads(); }
  void TearDown() override { plSetParallelThreads(saved); }
  int32_t saved = 1;
};

struct Counts {
  std::vector<std::atomic<int32_t>> runs;
  explicit Counts(int32_t n) : runs(static_cast<size_t>(n)) {}
  static void task(void* context, int32_t k) {
    static_cast<Counts*>(context)->runs[static_cast<size_t>(k)].fetch_add(1);
  }
  bool eachOnce() const {
    for (const auto& r : runs)
      if (r.load() != 1) return false;
    return true;
  }
};

TEST_F(ParallelTest, EveryTaskRunsOnceWhateverTheCountAndThreads) {
  for (int32_t threads : {1, 2, 8}) {
    plSetParallelThreads(threads);
    EXPECT_EQ(plParallelThreads(), threads);
    for (int32_t count : {0, 1, 2, 7, 16, 40, 41, 64, 1000}) {  // 40 and 41: both claim modes
      for (int repeat = 0; repeat < 20; ++repeat) {  // back-to-back calls reuse the workers
        Counts counts(count);
        // Now and then the caller pauses, so a call also finds every worker long asleep.
        if (repeat % 10 == 9) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        plRunParallel(count, Counts::task, &counts);
        ASSERT_TRUE(counts.eachOnce()) << threads << " threads, " << count << " tasks";
      }
    }
  }
}

TEST_F(ParallelTest, RowSharesCoverAboutSixtyFourThousandPixelsAndTwoPerThread) {
  struct Case {
    int32_t threads, rows;
    int64_t rowPixels;
    int32_t perTask;
  };
  for (const Case& c : {Case{8, 512, 512, 32}, Case{1, 512, 512, 128}, Case{1, 2160, 3840, 18},
                        Case{3, 50, 100, 9}, Case{8, 100, 512, 8}, Case{1, 3000, 7, 1500},
                        Case{2, 0, 100, 8}, Case{64, 32768, 32768, 8}}) {
    plSetParallelThreads(c.threads);
    EXPECT_EQ(plRowsPerShare(c.rows, c.rowPixels), c.perTask)
        << c.threads << " threads, " << c.rows << " rows of " << c.rowPixels;
  }
}

// Unless a count is set, rows work runs on the calling thread alone: every share of the largest
// surface runs there, and no worker is started.
TEST_F(ParallelTest, WithoutASetCountRowsRunOnTheCallingThread) {
  plSetParallelThreads(0);
  EXPECT_EQ(plParallelThreads(), 0);
  EXPECT_EQ(plRowThreads(), 1);
  struct Seen {
    std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> elsewhere{0};
    static void task(void* context, int32_t, int32_t) {
      Seen& s = *static_cast<Seen*>(context);
      if (std::this_thread::get_id() != s.caller) s.elsewhere.fetch_add(1);
    }
  } seen;
  plRunRows(32768, 32768, Seen::task, &seen);
  EXPECT_EQ(seen.elsewhere.load(), 0);
  plSetParallelThreads(5);
  EXPECT_EQ(plRowThreads(), 5);
}

TEST_F(ParallelTest, OutOfRangeThreadCountsAreIgnored) {
  plSetParallelThreads(3);
  plSetParallelThreads(-1);
  plSetParallelThreads(65);
  EXPECT_EQ(plParallelThreads(), 3);
}

double processSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// After calls on eight threads the workers sleep: while the caller waits a fifth of a second,
// the process uses a small part of that in processor time (a spinning worker alone would use
// all of it).
TEST_F(ParallelTest, BetweenCallsNoThreadRuns) {
  plSetParallelThreads(8);
  for (int repeat = 0; repeat < 50; ++repeat) {
    Counts counts(64);
    plRunParallel(64, Counts::task, &counts);
    ASSERT_TRUE(counts.eachOnce());
  }
  const double before = processSeconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_LT(processSeconds() - before, 0.02);
}

// A task that shares work of its own: the inner call runs on the task's thread.
struct Nested {
  std::atomic<int32_t> inner{0};
  static void innerTask(void* context, int32_t) { static_cast<Nested*>(context)->inner++; }
  static void outerTask(void* context, int32_t) { plRunParallel(10, innerTask, context); }
};

TEST_F(ParallelTest, ACallFromInsideATaskRunsItsTasksToo) {
  plSetParallelThreads(4);
  Nested nested;
  plRunParallel(16, Nested::outerTask, &nested);
  EXPECT_EQ(nested.inner.load(), 160);
}

// Tasks that wait a little, so two callers' calls overlap.
struct Slow {
  std::atomic<int32_t> ran{0};
  static void task(void* context, int32_t) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    static_cast<Slow*>(context)->ran++;
  }
};

TEST_F(ParallelTest, TwoCallersAtOnceBothFinishEveryTask) {
  plSetParallelThreads(4);
  Slow a, b;
  std::thread other([&b] {
    for (int i = 0; i < 20; ++i) plRunParallel(8, Slow::task, &b);
  });
  for (int i = 0; i < 20; ++i) plRunParallel(8, Slow::task, &a);
  other.join();
  EXPECT_EQ(a.ran.load(), 160);
  EXPECT_EQ(b.ran.load(), 160);
}

}  // namespace
