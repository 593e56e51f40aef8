// The desktop model's windows and message queue, on the headless driver: class registration and
// error texts, rectangles, the user-data slot, showing, the paint cycle, WM_SIZE on a move, the
// close -> destroy sequence, and the order and filters of the queue.
#include <gtest/gtest.h>

#include <vector>

#include "platform/types.h"
#include "platform/windows.h"
#include "tests/support/headless_test.h"

namespace {

struct Seen {
  uint32_t message;
  PlLParam second;
  bool isWindow;  // plIsWindow of the window while its procedure ran
};
std::vector<Seen> seen;

PlResult recordingProc(PlWindow window, uint32_t message, PlWParam first, PlLParam second) {
  seen.push_back(Seen{message, second, plIsWindow(window)});
  return plDefWindowProc(window, message, first, second);
}

constexpr uint32_t kUser = 0x0400;
constexpr const char* kClass = "contractWindow";

class WindowsContract : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::reset();
    PlWindowClass cls{};
    cls.procedure = recordingProc;
    cls.className = kClass;
    // Registered once per process where the backend lives on between tests.
    if (plRegisterClass(&cls) == 0) {
      ASSERT_EQ(plGetLastError(), 1410u);
    }
    drain();
    seen.clear();
  }
  void TearDown() override {
    for (PlWindow w : made)
      if (plIsWindow(w)) plDestroyWindow(w);
    drain();
  }
  static void drain() {
    PlMessage m;
    for (int i = 0; i < 1000 && plPeekMessage(&m, nullptr, 0, 0, PL_PM_REMOVE); ++i) {
    }
  }
  PlWindow make(int32_t x, int32_t y, int32_t w, int32_t h) {
    PlWindow window = plCreateWindow(0, kClass, "Orbwick contract", PL_WS_OVERLAPPEDWINDOW, x, y, w,
                                     h, nullptr, nullptr, nullptr, nullptr);
    made.push_back(window);
    return window;
  }
  static PlRect clientOf(PlWindow w) {
    PlRect r{};
    EXPECT_TRUE(plGetClientRect(w, &r));
    return r;
  }
  std::vector<PlWindow> made;
};

TEST_F(WindowsContract, RefusalsSetTheLastErrorAndItsText) {
  PlWindowClass again{};
  again.procedure = recordingProc;
  again.className = kClass;
  EXPECT_EQ(plRegisterClass(&again), 0);
  EXPECT_EQ(plCreateWindow(0, "noSuchClass", "x", PL_WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
                           nullptr, nullptr, nullptr),
            nullptr);
  ASSERT_EQ(plGetLastError(), 1407u);
  char* text = plFormatSystemMessage(PL_FORMAT_MESSAGE_FLAGS, 1407, PL_LANG_USER_DEFAULT);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "Cannot find window class.");
  plFreeText(text);
  EXPECT_EQ(plFormatSystemMessage(PL_FORMAT_MESSAGE_FLAGS, 0xDEAD, PL_LANG_USER_DEFAULT), nullptr);
  EXPECT_FALSE(plDestroyWindow(nullptr));
  EXPECT_FALSE(plIsWindow(nullptr));
}

TEST_F(WindowsContract, RectanglesUserDataAndShowing) {
  PlWindow w = make(10, 20, 300, 200);
  ASSERT_NE(w, nullptr);
  PlRect outer;
  ASSERT_TRUE(plGetWindowRect(w, &outer));
  EXPECT_EQ(outer.right - outer.left, 300);
  EXPECT_EQ(outer.bottom - outer.top, 200);
  const PlRect client = clientOf(w);
  EXPECT_EQ(client.left, 0);
  EXPECT_EQ(client.top, 0);
  EXPECT_GT(client.right, 0);
  EXPECT_GT(client.bottom, 0);
  EXPECT_LE(client.right, 300);
  EXPECT_LE(client.bottom, 200);

  EXPECT_EQ(plSetWindowUserData(w, 1234), 0);
  EXPECT_EQ(plSetWindowUserData(w, 99), 1234);
  EXPECT_EQ(plGetWindowUserData(w), 99);

  EXPECT_FALSE(plShowWindow(w, PL_SW_SHOWNORMAL));
  EXPECT_TRUE(plShowWindow(w, PL_SW_SHOWNORMAL));
  EXPECT_TRUE(plShowWindow(w, PL_SW_HIDE));
  EXPECT_FALSE(plShowWindow(w, PL_SW_SHOWNORMAL));
}

TEST_F(WindowsContract, FirstShowAsksForAPaintAndBeginPaintGivesTheClient) {
  PlWindow w = make(0, 0, 120, 80);
  plShowWindow(w, PL_SW_SHOWNORMAL);
  PlMessage m;
  ASSERT_TRUE(plPeekMessage(&m, w, PL_WM_PAINT, PL_WM_PAINT, PL_PM_REMOVE));
  EXPECT_EQ(m.window, w);
  PlPaint paint;
  ASSERT_NE(plBeginPaint(w, &paint), nullptr);
  const PlRect client = clientOf(w);
  EXPECT_EQ(paint.paint.left, 0);
  EXPECT_EQ(paint.paint.top, 0);
  EXPECT_EQ(paint.paint.right, client.right);
  EXPECT_EQ(paint.paint.bottom, client.bottom);
  EXPECT_TRUE(plEndPaint(w, &paint));
}

TEST_F(WindowsContract, MoveSendsTheNewClientSizeAtOnce) {
  PlWindow w = make(0, 0, 120, 80);
  const PlRect before = clientOf(w);
  seen.clear();
  ASSERT_TRUE(plMoveWindow(w, 5, 6, 400, 100, true));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, static_cast<uint32_t>(PL_WM_SIZE));
  const PlRect after = clientOf(w);
  EXPECT_EQ(seen[0].second, (after.bottom << 16) | after.right);
  PlRect outer;
  ASSERT_TRUE(plGetWindowRect(w, &outer));
  EXPECT_EQ(outer.right - outer.left, 400);
  EXPECT_EQ(outer.bottom - outer.top, 100);
  {  // the headless frame is the same for every window
    EXPECT_EQ(400 - after.right, 120 - before.right);
    EXPECT_EQ(100 - after.bottom, 80 - before.bottom);
  }
  // Moving without a change of size sends nothing.
  seen.clear();
  ASSERT_TRUE(plMoveWindow(w, 7, 8, 400, 100, false));
  EXPECT_TRUE(seen.empty());
}

TEST_F(WindowsContract, CloseGoesThroughTheDefaultProcedureToDestroy) {
  PlWindow w = make(0, 0, 50, 50);
  ASSERT_TRUE(plPostMessage(w, PL_WM_CLOSE, 0, 0));
  ASSERT_TRUE(plPostMessage(w, kUser, 1, 2));  // left in the queue when the window goes
  PlMessage m;
  ASSERT_TRUE(plPeekMessage(&m, w, PL_WM_CLOSE, PL_WM_CLOSE, PL_PM_REMOVE));
  plDispatchMessage(&m);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].message, static_cast<uint32_t>(PL_WM_CLOSE));
  EXPECT_EQ(seen[1].message, static_cast<uint32_t>(PL_WM_DESTROY));
  EXPECT_TRUE(seen[1].isWindow);  // still a window while it handles WM_DESTROY
  EXPECT_FALSE(plIsWindow(w));
  EXPECT_FALSE(plDestroyWindow(w));
  EXPECT_EQ(plGetLastError(), 1400u);
  {  // a window that is gone takes no message
    EXPECT_FALSE(plPeekMessage(&m, w, 0, 0, PL_PM_REMOVE));
    EXPECT_FALSE(plPostMessage(w, kUser, 0, 0));
  }
}

TEST_F(WindowsContract, QueueKeepsOrderHonoursFiltersAndGivesQuitAfterPostedMessages) {
  PlWindow w = make(0, 0, 50, 50);
  PlWindow other = make(0, 0, 50, 50);
  ASSERT_TRUE(plPostMessage(w, kUser, 1, 0));
  ASSERT_TRUE(plPostMessage(nullptr, kUser + 1, 2, 0));
  ASSERT_TRUE(plPostMessage(other, kUser + 2, 3, 0));
  plPostQuitMessage(7);
  PlMessage m;
  const struct {
    PlWindow window;
    uint32_t min, max, remove;
    uint32_t message;  // expected
  } steps[] = {
      {nullptr, kUser + 1, kUser + 2, PL_PM_NOREMOVE, kUser + 1},
      {nullptr, kUser + 1, kUser + 2, PL_PM_REMOVE, kUser + 1},
      {other, kUser, kUser + 2, PL_PM_REMOVE, kUser + 2},
      {nullptr, kUser, kUser + 2, PL_PM_REMOVE, kUser},
      // The quit request comes after the posted messages.
      {nullptr, PL_WM_MOUSEMOVE, PL_WM_MOUSEMOVE, PL_PM_NOREMOVE, PL_WM_QUIT},
      {nullptr, PL_WM_QUIT, PL_WM_QUIT, PL_PM_REMOVE, PL_WM_QUIT},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << "message " << s.message);
    ASSERT_TRUE(plPeekMessage(&m, s.window, s.min, s.max, s.remove));
    EXPECT_EQ(m.message, s.message);
  }
  EXPECT_EQ(m.first, 7u);
  EXPECT_EQ(m.window, nullptr);
}

}  // namespace
