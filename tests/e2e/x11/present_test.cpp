// The SDL2 backend's picture in a real X server (run by tests/contract/in_x_server.sh): what a
// window shows is read back from the server and must be the bitmap's pixels exactly, after whole
// and partial blocks, shows that follow each other without a pause,
// and resizes. A show only queues the picture, and a write into pixels the server has not yet
// taken waits for it. And with each call into SDL or the X server of making, showing, resizing
// and destroying a window failing in turn, the window is either not made or shows the exact
// picture (the second of two shows, when the first one's put failed), and no shared-memory
// segment of this process is left.
// GoogleTest before Xlib, whose macros (None, Bool) would rename its names.
#include <gtest/gtest.h>
// clang-format off
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/faults.h"
#include "tests/support/dib.h"

namespace {

constexpr const char* kCaption = "Orbwick present test";

// Picture `seed`: every pixel differs from its neighbours and from the other pictures'.
uint32_t pictureValue(int seed, int32_t x, int32_t y) {
  uint32_t v = static_cast<uint32_t>(seed) * 0x85EBCA6Bu ^ static_cast<uint32_t>(y) * 0x9E3779B9u;
  v ^= static_cast<uint32_t>(x) * 0xC2B2AE35u;
  v ^= v >> 13;
  return (v * 0x27D4EB2Fu) & 0xFFFFFFu;
}

// A top-down DIB section of the window's size, selected into a memory context.
struct Bitmap : Dib {
  Bitmap(int32_t w, int32_t h) : Dib(w, -h), width(w), height(h) {}
  void paint(int seed, int32_t from, int32_t to) {
    for (int32_t y = from; y < to; ++y)
      for (int32_t x = 0; x < width; ++x)
        bits[static_cast<size_t>(y) * width + x] = pictureValue(seed, x, y);
  }
  int32_t width, height;
};

struct Block {
  int32_t x, y, w, h;
};
constexpr Block kWhole{0, 0, 1 << 20, 1 << 20};  // clipped to the window

// Paints the bitmap's picture `seed` (in two halves when `halves`, as a frame drawn band by band)
// and blits the block into the window.
bool present(PlWindow window, Bitmap& bitmap, int seed, Block b, bool halves) {
  plGdiFlush();  // the server may still read the bitmap's memory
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

void pump() {
  PlMessage m;
  for (int i = 0; i < 1000 && plPeekMessage(&m, nullptr, 0, 0, PL_PM_REMOVE); ++i)
    plDispatchMessage(&m);
}

struct XWindowOf {
  Display* display = nullptr;
  ::Window window = 0;
};

// The X window of the newest window with the test's caption, on the backend's connection.
XWindowOf xWindowOf() {
  XWindowOf found;
  for (uint32_t id = 1; id < 1000; ++id) {
    SDL_Window* w = SDL_GetWindowFromID(id);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (w && std::strcmp(SDL_GetWindowTitle(w), kCaption) == 0 && SDL_GetWindowWMInfo(w, &info) &&
        info.subsystem == SDL_SYSWM_X11)
      found = XWindowOf{info.info.x11.display, info.info.x11.window};
  }
  return found;
}

// The backend's text for its last error, to say why a window was not made.
std::string lastError() {
  char* text = plFormatSystemMessage(0, plGetLastError(), 0);
  const std::string said = text ? text : "no text for the error";
  plFreeText(text);
  return said;
}

// A 32-bit pixel as the screen keeps it: each channel cut to the bits its mask leaves.
unsigned long onScreen(uint32_t pixel, const XImage* image) {
  unsigned long out = 0;
  const int shifts[3] = {16, 8, 0};
  const unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
  for (int c = 0; c < 3; ++c) {
    unsigned long mask = masks[c];
    int shift = 0, bits = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++shift;
    while (mask & 1) mask >>= 1, ++bits;
    const unsigned long value = (pixel >> shifts[c]) & 0xFFu;
    out |= (value >> (8 - bits)) << shift;
  }
  return out;
}

// How many pixels the window shows other than `expected` (top-down rows of its size); the
// first one that differs is described in `first`.
int64_t differences(const XWindowOf& x, int32_t width, int32_t height,
                    const std::vector<uint32_t>& expected, std::string* first) {
  // On the backend's connection, so after every put it queued.
  XImage* image = XGetImage(x.display, x.window, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) {
    *first = "the window could not be read";
    return -1;
  }
  int64_t count = 0;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t xx = 0; xx < width; ++xx) {
      const unsigned long want = onScreen(expected[static_cast<size_t>(y) * width + xx], image);
      const unsigned long got = XGetPixel(image, xx, y);
      if (got == want) continue;
      if (count++ == 0) {
        std::ostringstream s;
        s << "at " << xx << ", " << y << ": 0x" << std::hex << got << " instead of 0x" << want;
        *first = s.str();
      }
    }
  XDestroyImage(image);
  return count;
}

// The model of the window: the blocks shown so far.
struct Screen {
  int32_t width, height;
  std::vector<uint32_t> pixels;
  Screen(int32_t w, int32_t h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
  void show(int seed, Block b) {
    for (int32_t y = std::max(0, b.y); y < std::min(height, b.y + b.h); ++y)
      for (int32_t x = std::max(0, b.x); x < std::min(width, b.x + b.w); ++x)
        pixels[static_cast<size_t>(y) * width + x] = pictureValue(seed, x, y);
  }
};

// The shared-memory segments this process made that still exist.
int segmentsLeft() {
  std::ifstream list("/proc/sysvipc/shm");
  std::string line;
  std::getline(list, line);  // the column names
  int count = 0;
  while (std::getline(list, line)) {
    std::istringstream fields(line);
    long key, id, perms, size, creator;
    if (fields >> key >> id >> perms >> size >> creator && creator == getpid()) ++count;
  }
  return count;
}

class X11Present : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    PlWindowClass cls{};
    cls.procedure = plDefWindowProc;
    cls.className = "presentTestWindow";
    ASSERT_NE(plRegisterClass(&cls), 0);
  }
  void SetUp() override { sdlbackend::failCall(0); }
  void TearDown() override {
    if (window && plIsWindow(window)) plDestroyWindow(window);
    pump();
  }
  // A borderless window at the screen's corner, shown: nothing covers it and no frame moves it.
  PlWindow make(int32_t w, int32_t h) {
    window = plCreateWindow(0, "presentTestWindow", kCaption, PL_WS_POPUP, 0, 0, w, h, nullptr,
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
  bool drawn;
};
struct PictureCase {
  const char* catches;
  int32_t width, height;
  std::vector<Step> steps;
};

TEST_F(X11Present, TheWindowShowsExactlyTheBlocksShown) {
  const PictureCase cases[] = {
      {"a whole picture", 512, 512, {{1, kWhole, false}}},
      {"a picture painted in two halves", 512, 512, {{2, kWhole, true}}},
      {"rows of an odd width, so a wrong pitch shears them", 333, 211, {{3, kWhole, false}}},
      {"partial blocks leave the rest as it was",
       512,
       384,
       {{4, kWhole, false}, {5, {0, 100, 512, 37}, false}, {6, {77, 0, 13, 384}, true},
        {7, {500, 380, 40, 40}, false}}},
      {"shows without a pause between them: the last one wins",
       512,
       512,
       {{8, kWhole, true}, {9, kWhole, true}, {10, kWhole, false}, {11, {0, 0, 512, 300}, true},
        {12, {0, 200, 512, 312}, true}}},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.catches);
    ASSERT_TRUE(make(c.width, c.height)) << lastError();
    const XWindowOf x = xWindowOf();
    ASSERT_TRUE(x.display);
    Bitmap bitmap(c.width, c.height);
    Screen screen(c.width, c.height);
    for (const Step& step : c.steps) {
      ASSERT_TRUE(present(window, bitmap, step.seed, step.block, step.drawn));
      screen.show(step.seed, step.block);
    }
    std::string first;
    EXPECT_EQ(differences(x, c.width, c.height, screen.pixels, &first), 0) << first;
    pump();  // the completion events go through SDL's queue
    plDestroyWindow(window);
    pump();
  }
}

TEST_F(X11Present, AResizedWindowShowsThePictureAtItsNewSize) {
  ASSERT_TRUE(make(200, 150)) << lastError();
  const XWindowOf x = xWindowOf();
  ASSERT_TRUE(x.display);
  const struct {
    int32_t width, height;
  } sizes[] = {{200, 150}, {421, 300}, {97, 333}, {200, 150}};
  int seed = 20;
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    ASSERT_TRUE(plMoveWindow(window, 0, 0, size.width, size.height, true));
    pump();
    Bitmap bitmap(size.width, size.height);
    ASSERT_TRUE(present(window, bitmap, ++seed, kWhole, true));
    Screen screen(size.width, size.height);
    screen.show(seed, kWhole);
    std::string first;
    EXPECT_EQ(differences(x, size.width, size.height, screen.pixels, &first), 0) << first;
  }
}

// Another client grabs the server, which then takes none of the backend's requests: a show must
// still return at once, and the write after it must wait until the server has taken the
// pixels. Both presents run on a thread of their own, so that a wrong wait cannot hang the test.
TEST_F(X11Present, ShowsAreQueuedAndAWriteWaitsForThePixelsToBeTaken) {
  ASSERT_TRUE(make(256, 256)) << lastError();
  const XWindowOf x = xWindowOf();
  ASSERT_TRUE(x.display);
  Bitmap bitmap(256, 256);
  ASSERT_TRUE(present(window, bitmap, 30, kWhole, false));
  XSync(x.display, False);  // the server has taken the first picture
  Display* grabber = XOpenDisplay(nullptr);
  ASSERT_TRUE(grabber);
  XGrabServer(grabber);
  XSync(grabber, False);
  std::atomic<int> presented{0};
  std::thread presenter([&] {
    present(window, bitmap, 31, kWhole, false);
    presented = 1;
    present(window, bitmap, 32, kWhole, false);
    presented = 2;
  });
  const auto start = std::chrono::steady_clock::now();
  while (presented.load() < 1 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const int afterShow = presented.load();
  // Time for a write that does not wait to happen.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const int whileGrabbed = presented.load();
  XUngrabServer(grabber);
  XCloseDisplay(grabber);
  presenter.join();
  EXPECT_GE(afterShow, 1) << "a show waited for the server";
  EXPECT_LE(whileGrabbed, 1) << "the pixels of a put were written before the server took them";
  Screen screen(256, 256);
  screen.show(32, kWhole);
  std::string first;
  EXPECT_EQ(differences(x, 256, 256, screen.pixels, &first), 0) << first;
}

// One run of the walk: the window made, shown twice, resized, shown twice, and destroyed.
struct WalkRun {
  bool made = false;
  int64_t wrong[2] = {0, 0};  // pixels wrong after the first and after the resize
  std::string first;
  int segmentsLeft = 0;
  uint64_t calls = 0;
};

TEST_F(X11Present, EveryFailingCallEndsWithTheExactPictureOrNoWindow) {
  auto runWith = [this](uint64_t failing) {
    WalkRun run;
    sdlbackend::failCall(failing);
    run.made = make(180, 120) != nullptr;
    const XWindowOf x = xWindowOf();
    if (run.made && x.display) {
      const int32_t sizes[2][2] = {{180, 120}, {260, 90}};
      for (int i = 0; i < 2; ++i) {
        if (i == 1) {
          plMoveWindow(window, 0, 0, sizes[i][0], sizes[i][1], true);
          pump();
        }
        Bitmap bitmap(sizes[i][0], sizes[i][1]);
        present(window, bitmap, 40 + i, kWhole, i == 1);
        present(window, bitmap, 40 + i, kWhole, i == 0);
        Screen screen(sizes[i][0], sizes[i][1]);
        screen.show(40 + i, kWhole);
        run.wrong[i] = differences(x, sizes[i][0], sizes[i][1], screen.pixels, &run.first);
      }
      plDestroyWindow(window);
      XSync(x.display, False);  // the server has let go of what it attached
    }
    pump();
    run.segmentsLeft = segmentsLeft();
    run.calls = sdlbackend::faultableCalls();
    return run;
  };
  const WalkRun reference = runWith(0);
  ASSERT_TRUE(reference.made);
  EXPECT_EQ(reference.wrong[0], 0) << reference.first;
  EXPECT_EQ(reference.wrong[1], 0) << reference.first;
  EXPECT_EQ(reference.segmentsLeft, 0);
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
    EXPECT_EQ(run.segmentsLeft, 0);
    std::printf("call %llu, %s failing: %s\n", static_cast<unsigned long long>(k),
                call ? call : "none", run.made ? "exact picture" : "no window");
    if (HasFailure()) break;
  }
  EXPECT_GT(k, reference.calls);
  // A complete walk went through the shared images' calls on this display.
  if (!HasFailure()) {
    for (const char* named : {"XShmQueryExtension", "XShmAttach", "XShmPutImage"})
      EXPECT_EQ(failed.count(named), 1u) << named;
  }
}

}  // namespace
