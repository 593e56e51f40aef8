// What only the SDL2 backend's windows and queue do, through the seam, on SDL's offscreen driver
// (chosen with SDL_VIDEODRIVER by the test's environment): keys that type no text become
// characters, input taken after posted messages and a termination signal's quit before all, a
// wait for messages that a termination signal ends at once, and the shell's services it has. What every backend does is in tests/contract.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/signals.h"

namespace {

constexpr uint32_t kUser = 0x0400;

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

// The SDL window of the newest window captioned `caption`.
uint32_t sdlIdOf(const char* caption) {
  uint32_t found = 0;
  for (uint32_t id = 1; id < 1000; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id))
      if (std::strcmp(SDL_GetWindowTitle(w), caption) == 0) found = id;
  return found;
}

// Events as SDL gives them for a key typed into the window, a mouse move over it and the window
// manager's close request.
void pushTypingThenClose(uint32_t id) {
  SDL_Event e{};
  e.key = SDL_KeyboardEvent{SDL_KEYDOWN, 0, id, SDL_PRESSED, 0, 0, 0, {SDL_SCANCODE_A, SDLK_a, 0, 0}};
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  e = SDL_Event{};
  e.text.type = SDL_TEXTINPUT;
  e.text.windowID = id;
  std::strcpy(e.text.text, "a");
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  e.key = SDL_KeyboardEvent{SDL_KEYUP, 0, id, SDL_RELEASED, 0, 0, 0, {SDL_SCANCODE_A, SDLK_a, 0, 0}};
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  e = SDL_Event{};
  e.motion.type = SDL_MOUSEMOTION;
  e.motion.windowID = id;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  e = SDL_Event{};
  e.window.type = SDL_WINDOWEVENT;
  e.window.windowID = id;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
}

std::vector<uint32_t> takeAll() {
  std::vector<uint32_t> taken;
  PlMessage m;
  while (taken.size() < 20000 && plPeekMessage(&m, nullptr, 0, 0, PL_PM_REMOVE))
    taken.push_back(m.message);
  return taken;
}

// As on the desktop system, posted messages and the window manager's requests come before the
// input that waits, which keeps its own order; a termination signal's quit comes before all.
TEST_F(SdlWindows, InputWaitsBehindPostedMessagesAndASignalsQuitGoesFirst) {
  PlWindow w = make(0, 0, 50, 50);
  const uint32_t id = sdlIdOf("Orbwick test");
  ASSERT_NE(id, 0u);
  plPostMessage(w, kUser, 0, 0);
  pushTypingThenClose(id);
  const std::vector<uint32_t> order = {kUser,       PL_WM_CLOSE, PL_WM_KEYDOWN,
                                       PL_WM_CHAR,  PL_WM_KEYUP, PL_WM_MOUSEMOVE};
  EXPECT_EQ(takeAll(), order);

  sdlbackend::catchTerminationSignals();
  plPostMessage(w, kUser, 0, 0);
  pushTypingThenClose(id);
  ASSERT_EQ(raise(SIGTERM), 0);
  PlMessage m;
  ASSERT_TRUE(plPeekMessage(&m, nullptr, PL_WM_MOUSEMOVE, PL_WM_MOUSEMOVE, PL_PM_NOREMOVE));
  EXPECT_EQ(m.message, static_cast<uint32_t>(PL_WM_QUIT));
  std::vector<uint32_t> withQuit = {PL_WM_QUIT};
  withQuit.insert(withQuit.end(), order.begin(), order.end());
  EXPECT_EQ(takeAll(), withQuit);
  // The signal also set the deadline that ends a program unable to come to its queue, within the
  // second a session manager waits; this test goes on, so it is called off here.
  itimerval deadline = {}, none = {};
  ASSERT_EQ(setitimer(ITIMER_REAL, &none, &deadline), 0);
  const long leftMs = deadline.it_value.tv_sec * 1000 + deadline.it_value.tv_usec / 1000;
  EXPECT_GT(leftMs, 0);
  EXPECT_LT(leftMs, 1000);
}

// A wait for messages sleeps until something comes for the queue; a termination signal that
// comes meanwhile ends it at once, however long it was to last, and its quit comes first.
TEST_F(SdlWindows, ATerminationSignalEndsAWaitForMessagesAtOnce) {
  make(0, 0, 50, 50);
  takeAll();
  sdlbackend::catchTerminationSignals();
  const pthread_t waiting = pthread_self();
  std::thread sender([waiting] {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);  // the signal is the waiting thread's
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pthread_kill(waiting, SIGTERM);
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(plWaitMessage(30000));
  const auto waitedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
  sender.join();
  EXPECT_LT(waitedMs, 10000) << "the signal did not end the wait";
  PlMessage m;
  ASSERT_TRUE(plPeekMessage(&m, nullptr, 0, 0, PL_PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<uint32_t>(PL_WM_QUIT));
  const itimerval none = {};
  ASSERT_EQ(setitimer(ITIMER_REAL, &none, nullptr), 0);  // the signal's deadline, called off
}

// Input beyond what a full queue holds is refused; posted messages are not.
TEST_F(SdlWindows, InputFloodIsHeldToTheQueuesSize) {
  PlWindow w = make(0, 0, 50, 50);
  const uint32_t id = sdlIdOf("Orbwick test");
  ASSERT_NE(id, 0u);
  SDL_Event e{};
  e.key = SDL_KeyboardEvent{SDL_KEYDOWN, 0, id, SDL_PRESSED, 0, 0, 0, {SDL_SCANCODE_A, SDLK_a, 0, 0}};
  for (int i = 0; i < 12000; ++i) ASSERT_EQ(SDL_PushEvent(&e), 1);
  PlMessage m;
  ASSERT_TRUE(plPeekMessage(&m, nullptr, 0, 0, PL_PM_NOREMOVE));  // takes SDL's events in
  for (int i = 0; i < 3000; ++i) ASSERT_TRUE(plPostMessage(w, kUser, i, 0));
  const std::vector<uint32_t> taken = takeAll();
  ASSERT_EQ(taken.size(), 13000u);
  EXPECT_EQ(taken[2999], kUser);
  EXPECT_EQ(taken[3000], static_cast<uint32_t>(PL_WM_KEYDOWN));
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
