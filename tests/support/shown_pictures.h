// For the tests that read a window's picture back from a real display server (X11 and Wayland):
// pictures whose every pixel differs from its neighbours', a bitmap painted with them and blitted
// into a window, the model of what the window should show, and the walk that fails each call of
// the backend in turn.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/faults.h"
#include "tests/support/dib.h"

namespace shown {

// Picture `seed`: every pixel differs from its neighbours and from the other pictures'.
inline uint32_t pictureValue(int seed, int32_t x, int32_t y) {
  uint32_t v = static_cast<uint32_t>(seed) * 0x85EBCA6Bu ^ static_cast<uint32_t>(y) * 0x9E3779B9u;
  v ^= static_cast<uint32_t>(x) * 0xC2B2AE35u;
  v ^= v >> 13;
  return (v * 0x27D4EB2Fu) & 0xFFFFFFu;
}

// A top-down DIB section of the window's size, selected into a memory context; every pixel's
// fourth byte is `fourth` (the high byte of the word).
struct Bitmap : Dib {
  Bitmap(int32_t w, int32_t h, uint32_t fourth = 0) : Dib(w, -h), width(w), height(h), high(fourth) {}
  void paint(int seed, int32_t from, int32_t to) {
    for (int32_t y = from; y < to; ++y)
      for (int32_t x = 0; x < width; ++x)
        bits[static_cast<size_t>(y) * width + x] = high << 24 | pictureValue(seed, x, y);
  }
  int32_t width, height;
  uint32_t high;
};

struct Block {
  int32_t x, y, w, h;
};
constexpr Block kWhole{0, 0, 1 << 20, 1 << 20};  // clipped to the window

// Paints the bitmap's picture `seed` (in two halves when `halves`, as a frame drawn band by band)
// and blits the block into the window.
inline bool present(PlWindow window, Bitmap& bitmap, int seed, Block b, bool halves) {
  plGdiFlush();  // the display may still read the bitmap's memory
  if (halves) {
    bitmap.paint(seed, 0, bitmap.height / 2);
    bitmap.paint(seed, bitmap.height / 2, bitmap.height);
  } else {
    bitmap.paint(seed, 0, bitmap.height);
  }
  PlDC dc = plGetDC(window);
  const bool done = plBitBlt(dc, b.x, b.y, b.w, b.h, bitmap.dc, b.x, b.y, PL_SRCCOPY);
  plReleaseDC(window, dc);
  return done;
}

inline void pump() {
  PlMessage m;
  for (int i = 0; i < 1000 && plPeekMessage(&m, nullptr, 0, 0, PL_PM_REMOVE); ++i)
    plDispatchMessage(&m);
}

// The backend's text for its last error, to say why a window was not made.
inline std::string lastError() {
  char* text = plFormatSystemMessage(0, plGetLastError(), 0);
  const std::string said = text ? text : "no text for the error";
  plFreeText(text);
  return said;
}

// The model of the window: the blocks shown so far, as 0xRRGGBB.
struct Expected {
  int32_t width, height;
  std::vector<uint32_t> pixels;
  Expected(int32_t w, int32_t h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
  void show(int seed, Block b) {
    for (int32_t y = std::max(0, b.y); y < std::min(height, b.y + b.h); ++y)
      for (int32_t x = std::max(0, b.x); x < std::min(width, b.x + b.w); ++x)
        pixels[static_cast<size_t>(y) * width + x] = pictureValue(seed, x, y);
  }
};

// One borderless window at a time, with the test's caption, shown at once: nothing covers it,
// and no frame moves it on X11.
class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    PlWindowClass cls{};
    cls.procedure = plDefWindowProc;
    cls.className = "shownPictureWindow";
    ASSERT_NE(plRegisterClass(&cls), 0);
  }
  void SetUp() override { sdlbackend::failCall(0); }
  void TearDown() override {
    if (window && plIsWindow(window)) plDestroyWindow(window);
    pump();
  }
  PlWindow makeWindow(const char* caption, int32_t w, int32_t h) {
    window = plCreateWindow(0, "shownPictureWindow", caption, PL_WS_POPUP, 0, 0, w, h, nullptr,
                            nullptr, nullptr, nullptr);
    if (window) plShowWindow(window, PL_SW_SHOWNORMAL);
    pump();
    return window;
  }
  PlWindow window = nullptr;
};

struct Step {
  int seed;
  Block block;
  bool halves;
};
struct PictureCase {
  const char* catches;
  int32_t width, height;
  std::vector<Step> steps;
};

// The blocks each display must show exactly, and what a mistake in each would look like.
inline std::vector<PictureCase> pictureCases() {
  return {
      {"a whole picture", 512, 512, {{1, kWhole, false}}},
      {"a picture painted in two halves", 512, 512, {{2, kWhole, true}}},
      {"rows of an odd width, so a wrong pitch shears them", 333, 211, {{3, kWhole, false}}},
      {"partial blocks leave the rest as it was, in whichever buffer they go",
       512,
       384,
       {{4, kWhole, false}, {5, {0, 100, 512, 37}, false}, {6, {77, 0, 13, 384}, true},
        {7, {500, 380, 40, 40}, false}, {8, {3, 5, 7, 9}, false}}},
      {"shows without a pause between them: the last one wins",
       512,
       512,
       {{9, kWhole, true}, {10, kWhole, true}, {11, kWhole, false}, {12, kWhole, false},
        {13, {0, 0, 512, 300}, true}, {14, {0, 200, 512, 312}, true}}},
  };
}

// One run of the walk: the window made, shown twice, resized, shown twice, and destroyed.
struct WalkRun {
  bool made = false;
  int64_t wrong[2] = {0, 0};  // pixels wrong after the first shows and after the resize
  std::string first;
  int left = 0;  // what the display's memory of this process left behind
  uint64_t calls = 0;
};

// Runs `runWith(k)` with the k-th faultable call failing, for every k up to the first run in which
// nothing was left to fail: each run must end with the exact picture or no window, and nothing
// left; a complete walk must have failed each of `named` once at least.
template <class Run>
void walkFailingCalls(Run runWith, std::initializer_list<const char*> named) {
  const WalkRun reference = runWith(0);
  ASSERT_TRUE(reference.made);
  EXPECT_EQ(reference.wrong[0], 0) << reference.first;
  EXPECT_EQ(reference.wrong[1], 0) << reference.first;
  EXPECT_EQ(reference.left, 0);
  ASSERT_GT(reference.calls, 0u);
  std::set<std::string> failed;
  uint64_t k = 1;
  for (;; ++k) {
    const WalkRun run = runWith(k);
    const char* call = sdlbackend::failedCall();
    SCOPED_TRACE(testing::Message() << "call " << k << " failing: " << (call ? call : "none"));
    if (run.calls < k) break;  // nothing was left to fail
    failed.insert(call ? call : "?");
    if (run.made) {
      EXPECT_EQ(run.wrong[0], 0) << run.first;
      EXPECT_EQ(run.wrong[1], 0) << run.first;
    }
    EXPECT_EQ(run.left, 0);
    std::printf("call %llu, %s failing: %s\n", static_cast<unsigned long long>(k),
                call ? call : "none", run.made ? "exact picture" : "no window");
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(k, reference.calls);
  if (!::testing::Test::HasFailure()) {
    for (const char* name : named) EXPECT_GE(failed.count(name), 1u) << name;
  }
}

}  // namespace shown
