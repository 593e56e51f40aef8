// What only the SDL2 backend's windows and queue do, through the seam, on SDL's offscreen driver
// (chosen with SDL_VIDEODRIVER by the test's environment): keys that type no text become
// characters, and the shell's services it has. What every backend does is in tests/contract.
#include <gtest/gtest.h>

#include <vector>

#include "platform/platform.h"

namespace {

class SdlWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool registered = false;
    if (!registered) {
      PlWindowClass cls{};
      cls.style = 0x4003;
      cls.procedure = plDefWindowProc;
      cls.className = "sdlTestWindow";
      ASSERT_NE(plRegisterClass(&cls), 0);
      registered = true;
    }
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
