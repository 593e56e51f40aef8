// The desktop model's message queue, and the tests' clock: which message a peek takes,
// dispatching to a window's procedure, and the driven counter with its sleeps.
#include <gtest/gtest.h>

#include "tests/support/headless_test.h"
#include "platform/time.h"
#include "platform/types.h"
#include "platform/windows.h"

namespace {

constexpr uint32_t kUserMessage = 0x0400;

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

TEST_F(QueueTest, PeekTakesTheFirstMessageOfTheWindowInTheRange) {
  PlWindow a = make(), b = make();
  ASSERT_TRUE(a && b);
  plPostMessage(a, PL_WM_KEYDOWN, 1, 0);
  plPostQuitMessage(3);
  plPostMessage(b, PL_WM_MOUSEMOVE, 2, 0);
  plPostMessage(a, kUserMessage, 4, 0);

  PlMessage m;
  ASSERT_TRUE(plPeekMessage(&m, b, 0, 0, PL_PM_REMOVE));  // only b's own
  EXPECT_EQ(m.message, PL_WM_MOUSEMOVE);
  ASSERT_TRUE(plPeekMessage(&m, a, kUserMessage, kUserMessage, PL_PM_NOREMOVE));
  EXPECT_EQ(m.first, 4u);
  EXPECT_EQ(headless::queueLength(), 3u);  // looked at, not taken
  // Nothing more of b's: the quit request comes, whatever the window and the filter.
  ASSERT_TRUE(plPeekMessage(&m, b, PL_WM_MOUSEMOVE, PL_WM_MOUSEMOVE, PL_PM_NOREMOVE));
  EXPECT_EQ(m.message, PL_WM_QUIT);
  EXPECT_FALSE(plPeekMessage(&m, fakeWindow(0x999), 0, 0, PL_PM_NOREMOVE) &&
               m.message != PL_WM_QUIT);

  // Without a window, everything in order, the thread's quit message after the posted ones.
  const uint32_t expected[] = {PL_WM_KEYDOWN, kUserMessage, PL_WM_QUIT};
  for (uint32_t message : expected) {
    ASSERT_TRUE(plPeekMessage(&m, nullptr, 0, 0, PL_PM_REMOVE));
    EXPECT_EQ(m.message, message);
  }
  EXPECT_FALSE(plPeekMessage(&m, nullptr, 0, 0, PL_PM_REMOVE));
}

PlResult answering(PlWindow window, uint32_t message, PlWParam first, PlLParam second) {
  if (message == kUserMessage) return static_cast<PlResult>(first) * 10 + second;
  return plDefWindowProc(window, message, first, second);
}

TEST_F(QueueTest, DispatchHandsTheMessageToTheWindowProcedure) {
  PlWindowClass cls = {};
  cls.procedure = answering;
  cls.className = "queue test";
  ASSERT_NE(plRegisterClass(&cls), 0);
  PlWindow w = plCreateWindow(0, "queue test", "", PL_WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                              nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  const PlMessage toWindow = {w, kUserMessage, 4, 2, 0, {0, 0}};
  EXPECT_EQ(plDispatchMessage(&toWindow), 42);
  const PlMessage toNobody = {fakeWindow(0x999), kUserMessage, 4, 2, 0, {0, 0}};
  EXPECT_EQ(plDispatchMessage(&toNobody), 0);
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
  headless::setCounterStep(7);
  EXPECT_EQ(plQueryCounter(), 30000);
  EXPECT_EQ(plQueryCounter(), 30007);
  EXPECT_EQ(headless::sleeps(), (std::vector<uint32_t>{3, 5}));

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
