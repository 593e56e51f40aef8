// The SDL2 backend's windows and message queue, through the seam, on SDL's offscreen driver
// (chosen with SDL_VIDEODRIVER by the test's environment): window rectangles, the user-data
// slot, the paint cycle, WM_SIZE on a move, the close → destroy sequence, and the order and
// filters of the queue.
#include <gtest/gtest.h>

#include <vector>

#include "platform/platform.h"

namespace {

struct Seen {
  uint32_t message;
  PlWParam first;
  PlLParam second;
  bool isWindow;  // plIsWindow of the window while its procedure ran
};
std::vector<Seen> seen;

PlResult recordingProc(PlWindow window, uint32_t message, PlWParam first, PlLParam second) {
  seen.push_back(Seen{message, first, second, plIsWindow(window)});
  return plDefWindowProc(window, message, first, second);
}

constexpr uint32_t kUser = 0x0400;

class SdlWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool registered = false;
    if (!registered) {
      PlWindowClass cls{};
      cls.style = 0x4003;
      cls.procedure = recordingProc;
      cls.className = "sdlTestWindow";
      ASSERT_NE(plRegisterClass(&cls), 0);
      registered = true;
    }
    seen.clear();
  }
  void TearDown() override {
    for (PlWindow w : made)
      if (plIsWindow(w)) plDestroyWindow(w);
    PlMessage m;
    for (int i = 0; i < 100 && plPeekMessage(&m, nullptr, 0, 0, PL_PM_REMOVE); ++i) {
    }
  }
  PlWindow make(int32_t x, int32_t y, int32_t w, int32_t h) {
    PlWindow window = plCreateWindow(0, "sdlTestWindow", "Orbwick test", PL_WS_OVERLAPPEDWINDOW, x,
                                     y, w, h, nullptr, nullptr, nullptr, nullptr);
    made.push_back(window);
    return window;
  }
  std::vector<PlWindow> made;
};

bool sameRect(const PlRect& a, const PlRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(SdlWindows, UnknownClassFailsWithItsErrorText) {
  EXPECT_EQ(plCreateWindow(0, "noSuchClass", "x", PL_WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
                           nullptr, nullptr, nullptr),
            nullptr);
  ASSERT_EQ(plGetLastError(), 1407u);
  char* text = plFormatSystemMessage(PL_FORMAT_MESSAGE_FLAGS, 1407, PL_LANG_USER_DEFAULT);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "Cannot find window class.");
  plFreeText(text);
  EXPECT_EQ(plFormatSystemMessage(PL_FORMAT_MESSAGE_FLAGS, 0xDEAD, PL_LANG_USER_DEFAULT), nullptr);
}

TEST_F(SdlWindows, RectanglesUserDataAndShowing) {
  PlWindow w = make(10, 20, 300, 200);
  ASSERT_NE(w, nullptr);
  PlRect outer, client;
  ASSERT_TRUE(plGetWindowRect(w, &outer));
  ASSERT_TRUE(plGetClientRect(w, &client));
  // The offscreen driver has no frame: the client is the whole outer rectangle.
  EXPECT_TRUE(sameRect(outer, PlRect{10, 20, 310, 220}));
  EXPECT_TRUE(sameRect(client, PlRect{0, 0, 300, 200}));

  EXPECT_EQ(plSetWindowUserData(w, 1234), 0);
  EXPECT_EQ(plSetWindowUserData(w, 99), 1234);
  EXPECT_EQ(plGetWindowUserData(w), 99);

  EXPECT_FALSE(plShowWindow(w, PL_SW_SHOWNORMAL));
  EXPECT_TRUE(plShowWindow(w, PL_SW_SHOWNORMAL));
  EXPECT_TRUE(plShowWindow(w, PL_SW_HIDE));
  EXPECT_FALSE(plShowWindow(w, PL_SW_SHOWNORMAL));
}

TEST_F(SdlWindows, FirstShowAsksForAPaintOfTheWholeClientUntilPainted) {
  PlWindow w = make(0, 0, 120, 80);
  plShowWindow(w, PL_SW_SHOWNORMAL);
  PlMessage m;
  ASSERT_TRUE(plPeekMessage(&m, nullptr, 0, 0, PL_PM_REMOVE));
  EXPECT_EQ(m.window, w);
  EXPECT_EQ(m.message, static_cast<uint32_t>(PL_WM_PAINT));
  // Taking it does not remove it: it stays until the window is painted.
  ASSERT_TRUE(plPeekMessage(&m, w, PL_WM_PAINT, PL_WM_PAINT, PL_PM_REMOVE));
  PlPaint paint;
  ASSERT_NE(plBeginPaint(w, &paint), nullptr);
  EXPECT_TRUE(sameRect(paint.paint, PlRect{0, 0, 120, 80}));
  EXPECT_TRUE(plEndPaint(w, &paint));
  EXPECT_FALSE(plPeekMessage(&m, nullptr, 0, 0, PL_PM_REMOVE));
}

TEST_F(SdlWindows, MoveSendsTheNewClientSizeAtOnce) {
  PlWindow w = make(0, 0, 120, 80);
  plShowWindow(w, PL_SW_SHOWNORMAL);
  seen.clear();
  ASSERT_TRUE(plMoveWindow(w, 5, 6, 400, 100, true));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, static_cast<uint32_t>(PL_WM_SIZE));
  EXPECT_EQ(seen[0].second, (100 << 16) | 400);
  PlRect outer;
  plGetWindowRect(w, &outer);
  EXPECT_TRUE(sameRect(outer, PlRect{5, 6, 405, 106}));
  // Moving without a size change sends nothing.
  seen.clear();
  plMoveWindow(w, 7, 8, 400, 100, false);
  EXPECT_TRUE(seen.empty());
}

TEST_F(SdlWindows, CloseGoesThroughTheDefaultProcedureToDestroy) {
  PlWindow w = make(0, 0, 50, 50);
  ASSERT_TRUE(plPostMessage(w, PL_WM_CLOSE, 0, 0));
  ASSERT_TRUE(plPostMessage(w, kUser, 1, 2));  // left in the queue when the window goes
  PlMessage m;
  ASSERT_TRUE(plPeekMessage(&m, nullptr, 0, 0, PL_PM_REMOVE));
  plDispatchMessage(&m);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].message, static_cast<uint32_t>(PL_WM_CLOSE));
  EXPECT_EQ(seen[1].message, static_cast<uint32_t>(PL_WM_DESTROY));
  EXPECT_TRUE(seen[1].isWindow);  // still a window while it handles WM_DESTROY
  EXPECT_FALSE(plIsWindow(w));
  EXPECT_FALSE(plDestroyWindow(w));
  EXPECT_EQ(plGetLastError(), 1400u);
  EXPECT_FALSE(plPeekMessage(&m, nullptr, 0, 0, PL_PM_REMOVE));
  EXPECT_FALSE(plPostMessage(w, kUser, 0, 0));
}

TEST_F(SdlWindows, QueueKeepsOrderHonoursFiltersAndGivesQuitAfterPostedMessages) {
  PlWindow w = make(0, 0, 50, 50);
  PlWindow other = make(0, 0, 50, 50);
  plPostMessage(w, kUser, 1, 0);
  plPostMessage(nullptr, kUser + 1, 2, 0);
  plPostMessage(other, kUser + 2, 3, 0);
  plPostQuitMessage(7);
  PlMessage m;
  struct Peek {
    PlWindow window;
    uint32_t min, max, remove;
    uint32_t message;  // expected
  } steps[] = {
      {nullptr, kUser + 1, kUser + 2, PL_PM_NOREMOVE, kUser + 1},
      {nullptr, kUser + 1, kUser + 2, PL_PM_REMOVE, kUser + 1},
      {other, 0, 0, PL_PM_REMOVE, kUser + 2},
      {nullptr, 0, 0, PL_PM_REMOVE, kUser},
      // A quit request is taken whatever the filter.
      {nullptr, PL_WM_MOUSEMOVE, PL_WM_MOUSEMOVE, PL_PM_NOREMOVE, PL_WM_QUIT},
      {nullptr, 0, 0, PL_PM_REMOVE, PL_WM_QUIT},
  };
  for (const Peek& s : steps) {
    ASSERT_TRUE(plPeekMessage(&m, s.window, s.min, s.max, s.remove));
    EXPECT_EQ(m.message, s.message);
  }
  EXPECT_EQ(m.first, 7u);
  EXPECT_EQ(m.window, nullptr);
  EXPECT_FALSE(plPeekMessage(&m, nullptr, 0, 0, PL_PM_REMOVE));
}

TEST_F(SdlWindows, TranslateTurnsKeysThatTypeNoTextIntoCharacters) {
  PlWindow w = make(0, 0, 50, 50);
  struct Case {
    uint32_t message;
    PlWParam key;
    bool translated;
    PlWParam character;  // 0: none queued
  } cases[] = {
      {PL_WM_KEYDOWN, 0x0D, true, 0x0D},  // Enter
      {PL_WM_KEYDOWN, 0x1B, true, 0x1B},  // Escape
      {PL_WM_KEYDOWN, 'A', true, 0},      // typed text comes from SDL's text events
      {PL_WM_KEYUP, 0x0D, true, 0},      {PL_WM_MOUSEMOVE, 0, false, 0},
  };
  for (const Case& c : cases) {
    PlMessage in{w, c.message, c.key, 1, 0, PlPoint{0, 0}};
    EXPECT_EQ(plTranslateMessage(&in), c.translated);
    PlMessage out;
    bool queued = plPeekMessage(&out, nullptr, 0, 0, PL_PM_REMOVE);
    EXPECT_EQ(queued, c.character != 0);
    if (queued) {
      EXPECT_EQ(out.message, static_cast<uint32_t>(PL_WM_CHAR));
      EXPECT_EQ(out.first, c.character);
    }
  }
}

TEST(SdlShell, NoTrayAndCommonControlsByRecordSize) {
  PlNotifyIconData data{};
  data.size = 88;
  EXPECT_FALSE(plShellNotifyIcon(PL_NIM_DELETE, &data));
  PlCommonControlsInit good{8, 0x6FF}, bad{12, 0x6FF};
  EXPECT_TRUE(plInitCommonControls(&good));
  EXPECT_FALSE(plInitCommonControls(&bad));
  EXPECT_TRUE(plDestroyIcon(plLoadApplicationIcon()));
  EXPECT_FALSE(plDestroyIcon(nullptr));
}

}  // namespace
