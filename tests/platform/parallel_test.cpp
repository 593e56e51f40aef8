// Work shared between the caller and the worker threads: every task runs exactly once, the call
// returns only when all have run, and calls made from inside a task or from a second thread at
// the same time still run every task.
#include <gtest/gtest.h>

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
        // Now and then the workers have gone to sleep and are not woken before the call: the
        // tasks they would take first are taken by whoever comes.
        if (repeat % 10 == 9)
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        else
          plParallelPrepare();
        plRunParallel(count, Counts::task, &counts);
        ASSERT_TRUE(counts.eachOnce()) << threads << " threads, " << count << " tasks";
      }
    }
  }
}

TEST_F(ParallelTest, RowsAreSharedTwoTasksPerThreadAndAtLeastSixteenRowsEach) {
  struct Case {
    int32_t threads, rows, perTask;
  };
  for (const Case& c : {Case{8, 512, 32}, Case{8, 1080, 68}, Case{8, 100, 16}, Case{1, 512, 256},
                        Case{3, 50, 16}, Case{64, 32768, 256}, Case{2, 0, 16}}) {
    plSetParallelThreads(c.threads);
    EXPECT_EQ(plRowsPerShare(c.rows), c.perTask) << c.threads << " threads, " << c.rows << " rows";
  }
}

TEST_F(ParallelTest, OutOfRangeThreadCountsAreIgnored) {
  plSetParallelThreads(3);
  plSetParallelThreads(0);
  plSetParallelThreads(65);
  EXPECT_EQ(plParallelThreads(), 3);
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
