// The desktop model's message queue, and the tests' clock: which message a peek takes,
// dispatching to a window's procedure, and the driven counter with its sleeps.
#include <gtest/gtest.h>

#include "tests/support/headless_test.h"
#include "platform/time.h"
#include "platform/types.h"
#include "platform/windows.h"

namespace {

// Posts messages and peeks them back, dispatches to a registered procedure, and reads a counter
// that moves only by sleeps or a set step. Peeks filter by window and by message range, where 0 to
// 0 lets every message through. The queue, the dispatch record and the clock are shared backend
// state, so the fixture resets them around each test.
constexpr uint32_t kUserMessage = 0x0400;

// Makes a handle with no window behind it. Posting to it and peeking for it work, but dispatching
// to it gives 0.
PlWindow fakeWindow(uintptr_t n) { return reinterpret_cast<PlWindow>(n); }

class QueueTest : public ::testing::Test {
 protected:
  void SetUp() override { headless::reset(); }
  void TearDown() override { headless::reset(); }
};

PlResult plain(PlWindow window, uint32_t message, PlWParam first, PlLParam second) {
  return plDefWindowProc(window, message, first, second);
}

PlWindow make() {
  PlWindowClass cls = {};
  cls.procedure = plain;
  cls.className = "peek test";
  plRegisterClass(&cls);  // once; later calls find it there
  return plCreateWindow(0, "peek test", "", PL_WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                        nullptr, nullptr, nullptr);
}

// Peeks in turn over one queue: each takes the first message in the order posted that matches
// its window and range, and leaves it when it does not remove; the thread's quit request comes
// after every posted message, and whatever the window and the filter once nothing else matches.
TEST_F(QueueTest, PeekTakesTheFirstMessageOfTheWindowInTheRange) {
  PlWindow a = make(), b = make();
  ASSERT_TRUE(a && b);
  plPostMessage(a, PL_WM_KEYDOWN, 1, 0);
  plPostQuitMessage(7);
  plPostMessage(nullptr, kUserMessage + 1, 2, 0);
  plPostMessage(b, kUserMessage + 2, 3, 0);
  plPostMessage(b, PL_WM_MOUSEMOVE, 4, 0);
  plPostMessage(a, kUserMessage, 5, 0);
  const struct {
    PlWindow window;
    uint32_t min, max, remove;
    uint32_t message;  // expected, with its first parameter
    PlWParam first;
    size_t left;  // messages waiting after, the quit request included
  } steps[] = {
      {nullptr, kUserMessage + 1, kUserMessage + 2, PL_PM_NOREMOVE, kUserMessage + 1, 2, 6},
      {nullptr, kUserMessage + 1, kUserMessage + 2, PL_PM_REMOVE, kUserMessage + 1, 2, 5},
      {b, 0, 0, PL_PM_REMOVE, kUserMessage + 2, 3, 4},  // only b's own
      {a, kUserMessage, kUserMessage, PL_PM_NOREMOVE, kUserMessage, 5, 4},
      {b, 0, 0, PL_PM_REMOVE, PL_WM_MOUSEMOVE, 4, 3},
      // Nothing more of b's: the quit request comes, whatever the window and the filter.
      {b, PL_WM_MOUSEMOVE, PL_WM_MOUSEMOVE, PL_PM_NOREMOVE, PL_WM_QUIT, 7, 3},
      {fakeWindow(0x999), 0, 0, PL_PM_NOREMOVE, PL_WM_QUIT, 7, 3},
      // Without a window, everything in order, the quit request after the posted ones.
      {nullptr, 0, 0, PL_PM_REMOVE, PL_WM_KEYDOWN, 1, 2},
      {nullptr, 0, 0, PL_PM_REMOVE, kUserMessage, 5, 1},
      {nullptr, PL_WM_QUIT, PL_WM_QUIT, PL_PM_REMOVE, PL_WM_QUIT, 7, 0},
  };
  PlMessage m;
  int step = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << "step " << step++);
    ASSERT_TRUE(plPeekMessage(&m, s.window, s.min, s.max, s.remove));
    EXPECT_EQ(m.message, s.message);
    EXPECT_EQ(m.first, s.first);
    EXPECT_EQ(headless::queueLength(), s.left);
  }
  EXPECT_EQ(m.window, nullptr);
  EXPECT_FALSE(plPeekMessage(&m, nullptr, 0, 0, PL_PM_REMOVE));
}

PlResult answering(PlWindow window, uint32_t message, PlWParam first, PlLParam second) {
  // Both parameters shape the result, so a lost or swapped one would show: 4 * 10 + 2 = 42, while
  // swapped they give 24.
  if (message == kUserMessage) return static_cast<PlResult>(first) * 10 + second;
  return plDefWindowProc(window, message, first, second);
}

TEST_F(QueueTest, DispatchHandsTheMessageToTheWindowProcedure) {
  PlWindowClass cls = {};
  cls.procedure = answering;
  cls.className = "queue test";
  // The class has to be registered before plCreateWindow can refer to it by name.
  ASSERT_NE(plRegisterClass(&cls), 0);
  PlWindow w = plCreateWindow(0, "queue test", "", PL_WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                              nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  const PlMessage toWindow = {w, kUserMessage, 4, 2, 0, {0, 0}};
  EXPECT_EQ(plDispatchMessage(&toWindow), 42);
  const PlMessage toNobody = {fakeWindow(0x999), kUserMessage, 4, 2, 0, {0, 0}};
  EXPECT_EQ(plDispatchMessage(&toNobody), 0);
  // The dispatch that reached no window is recorded too.
  ASSERT_EQ(headless::dispatched().size(), 2u);
  EXPECT_EQ(headless::dispatched()[0].window, w);
  EXPECT_FALSE(plTranslateMessage(&toWindow));
}

TEST_F(QueueTest, TheClockMovesOnlyWhenDriven) {
  EXPECT_EQ(plQueryFrequency(), 10000000);
  EXPECT_EQ(plQueryCounter(), 0);
  plSleep(3);  // 3 ms at 10 MHz
  EXPECT_EQ(plQueryCounter(), 30000);
  headless::setSleepAdvancesClock(false);
  plSleep(5);
  EXPECT_EQ(plQueryCounter(), 30000);
  // The step is added after a read: the first read still gives 30000, the second 30007.
  headless::setCounterStep(7);
  EXPECT_EQ(plQueryCounter(), 30000);
  EXPECT_EQ(plQueryCounter(), 30007);
  // The 5 ms sleep is logged although it did not move the clock.
  EXPECT_EQ(headless::sleeps(), (std::vector<uint32_t>{3, 5}));

  // Gives the reset below a queued message to clear.
  plPostMessage(nullptr, PL_WM_KEYDOWN, 0, 0);
  headless::reset();
  EXPECT_EQ(plQueryCounter(), 0);
  EXPECT_EQ(plQueryCounter(), 0);  // step back to 0
  EXPECT_TRUE(headless::sleeps().empty());
  EXPECT_EQ(headless::queueLength(), 0u);
  EXPECT_EQ(headless::frequencyQueries(), 0u);
  plSleep(1);
  EXPECT_EQ(plQueryCounter(), 10000);  // sleeping moves the clock again
}

}  // namespace
