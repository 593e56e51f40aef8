// The real program on the SDL2 backend with every call into SDL, FreeType or fontconfig that can
// fail failing in turn: start-up, three frames, a resize, three frames more, the window
// manager's close and shutdown are run once per call, with the k-th call failing, for every k
// up to the first run in which nothing was left to fail. The windows are SDL's offscreen
// driver's, so that the calls are the same in every run. Each run must end as the program says:
// code 1 with the "Error" text (on stderr, where no box can be shown) when its window could not
// be made, otherwise code 0 once the window is closed; nothing may be left behind. The program
// runs --unpaced: the walk counts passes of the main loop, and a paced run only spends longer
// on each of them, with no call of its own that could fail.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "core/heap.h"
#include "core/scheduler.h"
#include "platform/platform.h"
#include "platform/sdl/faults.h"
#include "platform/entry.h"
#include "window/startup.h"

namespace {

constexpr int kShards = 6;  // parts of the walk, for ctest to run in parallel
constexpr int kResizeAt = 4, kCloseAt = 7, kGiveUpAt = 300;  // passes of the main loop

// What the driver saw; it is deleted with the program's callbacks at shutdown.
struct Seen {
  int passes = 0;
  bool resized = false;
  bool hung = false;
};
Seen seen;

// The program's one window: window ids start again from 1 with SDL's video.
SDL_Window* programWindow() {
  for (uint32_t id = 1; id < 64; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
  return nullptr;
}

// Plays the user and the window manager from the program's own scheduler, once per pass before
// the scene's frame: a resize, then the close request, as SDL reports them.
class Driver : public kxCallBase {
 public:
  int32_t invoke(float) override {
    ++seen.passes;
    SDL_Window* w = programWindow();
    if (seen.passes == kResizeAt && w) {
      SDL_SetWindowSize(w, 300, 200);
      seen.resized = true;
    }
    if (seen.passes == kCloseAt && w) {
      SDL_Event close{};
      close.window.type = SDL_WINDOWEVENT;
      close.window.windowID = SDL_GetWindowID(w);
      close.window.event = SDL_WINDOWEVENT_CLOSE;
      SDL_PushEvent(&close);
    }
    if (seen.passes == kGiveUpAt) {
      seen.hung = true;
      plPostQuitMessage(0);
    }
    return 0;
  }
};

struct Outcome {
  int result = -1;
  std::string err;
  uint64_t calls = 0;  // faultable calls made
  Seen seen;
  bool windowLeft = false;
  int64_t heapLeft = 0;
};

char module;

Outcome RunProgram(uint64_t failing) {
  Outcome run;
  seen = Seen{};
  const int64_t heapBefore = kxHeapLive();
  kxStopRequested = false;  // set by the run before, for good: each run is a new process here
  sdlbackend::failCall(failing);
  kxAddCallback(new Driver);
  char commandLine[] = "--unpaced";
  testing::internal::CaptureStderr();
  run.result = WinMain(reinterpret_cast<PlInstance>(&module), nullptr, commandLine, 1);
  run.windowLeft = programWindow() != nullptr;
  plShutdown();
  run.err = testing::internal::GetCapturedStderr();
  run.calls = sdlbackend::faultableCalls();
  run.seen = seen;
  run.heapLeft = kxHeapLive() - heapBefore;
  return run;
}

// What every run must show, failed call or not.
void ExpectCleanEnd(const Outcome& run) {
  EXPECT_FALSE(run.seen.hung) << "the close request did not end the program";
  EXPECT_FALSE(run.windowLeft);
  EXPECT_EQ(run.heapLeft, 0);
  EXPECT_EQ(kxStartCount, 0);
  EXPECT_EQ(kxCallbackList.Count(), 0u);
  if (run.result == 1) {
    // The "Error" box, on stderr: one line.
    EXPECT_EQ(run.err.rfind("Error: ", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  } else {
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_GE(run.seen.passes, kCloseAt);
  }
}

class FaultWalk : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    // Offscreen windows, and no display where a box could be shown instead of the line; nor the
    // caller's session bus.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
};

TEST_P(FaultWalk, EveryFailingCallEndsTheProgramCleanly) {
  const int shard = GetParam();
  const Outcome reference = RunProgram(0);
  ExpectCleanEnd(reference);
  ASSERT_EQ(reference.result, 0);
  ASSERT_TRUE(reference.seen.resized);
  ASSERT_GT(reference.calls, 0u);

  uint64_t walked = 0;
  int errors = 0;
  std::map<std::string, int> failedCalls;
  for (uint64_t k = 1 + shard;; k += kShards) {
    const Outcome run = RunProgram(k);
    const char* call = sdlbackend::failedCall();
    SCOPED_TRACE(testing::Message() << "call " << k << " failing: " << (call ? call : "none"));
    if (run.calls < k) {
      // Nothing was left to fail: the walk is complete.
      EXPECT_GT(k, reference.calls);
      ExpectCleanEnd(run);
      EXPECT_EQ(run.result, 0);
      break;
    }
    ++walked;
    ++failedCalls[call ? call : "?"];
    ExpectCleanEnd(run);
    errors += run.result == 1 ? 1 : 0;
    if (HasFailure()) break;
  }
  EXPECT_GT(walked, 0u);
  std::printf(
      "fault walk (shard %d of %d): %llu of %llu calls failed in turn, %d ended with the "
      "\"Error\" text and code 1, the others with code 0\n",
      shard + 1, kShards, static_cast<unsigned long long>(walked),
      static_cast<unsigned long long>(reference.calls), errors);
  for (const auto& named : failedCalls)
    std::printf("  %s: %d\n", named.first.c_str(), named.second);
}

INSTANTIATE_TEST_SUITE_P(Shards, FaultWalk, testing::Range(0, kShards));

}  // namespace
