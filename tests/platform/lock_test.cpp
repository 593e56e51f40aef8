// The layer's lock: one holder at a time across threads, entered again by its holder without
// waiting, released only by the last leave, and a no-op before it is initialised.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/common/sync.h"

namespace {

struct LockTest : ::testing::Test {
  PlLock lock = {nullptr};
  void SetUp() override { plLockInit(&lock); }
  void TearDown() override { plLockDelete(&lock); }
};

TEST_F(LockTest, ThreadsThatShareACounterLoseNoIncrement) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 20000;
  int64_t counter = 0;  // plain on purpose: only the lock keeps the increments whole
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        plLockEnter(&lock);
        const int64_t seen = counter;
        if (i % 64 == 0) std::this_thread::yield();  // a holder that is preempted now and then
        counter = seen + 1;
        plLockLeave(&lock);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(counter, int64_t{kThreads} * kRounds);
}

TEST_F(LockTest, TheHolderEntersAgainAndOthersWaitForItsLastLeave) {
  plLockEnter(&lock);
  plLockEnter(&lock);  // would never return if the holder had to wait for itself
  std::atomic<bool> entered{false};
  std::thread other([&] {
    plLockEnter(&lock);
    entered = true;
    plLockLeave(&lock);
  });
  plLockLeave(&lock);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(entered.load()) << "the lock was free after one of two leaves";
  plLockLeave(&lock);
  other.join();
  EXPECT_TRUE(entered.load());
}

TEST(LockStateTest, AnUninitialisedOrDeletedLockDoesNothing) {
  PlLock lock = {nullptr};
  plLockEnter(&lock);
  plLockLeave(&lock);
  plLockInit(&lock);
  plLockDelete(&lock);
  EXPECT_EQ(lock.impl, nullptr);
  plLockEnter(&lock);  // no-op again
  plLockLeave(&lock);
}

}  // namespace
