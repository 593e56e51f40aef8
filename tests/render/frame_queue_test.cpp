// The hand-over between the frame loop and the encoder's thread: frames arrive whole and in
// order, the loop waits once every buffer is full, and a failing consumer stops it with its reason.
#include "tools/render/frame_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(FrameQueueTest, FramesArriveWholeAndInOrder) {
  std::vector<uint32_t> seen;
  FrameQueue queue(3, 2, [&](const uint32_t* pixels, std::string*) {
    for (int i = 0; i < 3; ++i) seen.push_back(pixels[i]);
    return true;
  });
  for (uint32_t k = 0; k < 100; ++k) {
    const uint32_t frame[3] = {k, k + 1000, k + 2000};
    ASSERT_TRUE(queue.Push(frame));
  }
  std::string error;
  ASSERT_TRUE(queue.Close(&error)) << error;
  ASSERT_EQ(seen.size(), 300u);
  for (uint32_t k = 0; k < 100; ++k) {
    EXPECT_EQ(seen[3 * k], k);
    EXPECT_EQ(seen[3 * k + 2], k + 2000);
  }
}

TEST(FrameQueueTest, TheLoopWaitsOnceEveryBufferIsFull) {
  std::atomic<bool> release{false};
  std::atomic<int> consumed{0};
  FrameQueue queue(1, 2, [&](const uint32_t*, std::string*) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ++consumed;
    return true;
  });
  const uint32_t frame[1] = {7};
  std::atomic<int> pushed{0};
  std::thread loop([&] {
    for (int k = 0; k < 4; ++k) pushed += queue.Push(frame) ? 1 : 0;
  });
  // The thread codes from one buffer while the other waits filled: the third push cannot go in.
  for (int i = 0; i < 10000 && pushed < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(pushed.load(), 2);
  EXPECT_EQ(consumed.load(), 0);
  release = true;
  loop.join();
  std::string error;
  EXPECT_TRUE(queue.Close(&error));
  EXPECT_EQ(pushed.load(), 4);
  EXPECT_EQ(consumed.load(), 4);
}

TEST(FrameQueueTest, AFailingConsumerStopsTheLoopWithItsReason) {
  int calls = 0;
  FrameQueue queue(1, 2, [&](const uint32_t*, std::string* error) {
    if (++calls < 3) return true;
    *error = "No space left on device";
    return false;
  });
  const uint32_t frame[1] = {0};
  int accepted = 0;
  while (accepted < 1000 && queue.Push(frame)) ++accepted;
  EXPECT_LT(accepted, 1000);  // the pushes stop instead of waiting for ever
  std::string error;
  EXPECT_FALSE(queue.Close(&error));
  EXPECT_EQ(error, "No space left on device");
  EXPECT_EQ(calls, 3);
}

}  // namespace
