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
#include "tests/support/shown_pictures.h"

namespace {

using namespace shown;

constexpr const char* kCaption = "Orbwick present test";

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

class X11Present : public WindowTest {
 protected:
  PlWindow make(int32_t w, int32_t h) { return makeWindow(kCaption, w, h); }
};

TEST_F(X11Present, TheWindowShowsExactlyTheBlocksShown) {
  for (const PictureCase& c : pictureCases()) {
    SCOPED_TRACE(c.catches);
    ASSERT_TRUE(make(c.width, c.height)) << lastError();
    const XWindowOf x = xWindowOf();
    ASSERT_TRUE(x.display);
    Bitmap bitmap(c.width, c.height);
    Expected screen(c.width, c.height);
    for (const Step& step : c.steps) {
      ASSERT_TRUE(present(window, bitmap, step.seed, step.block, step.halves));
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
    Expected screen(size.width, size.height);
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
  Expected screen(256, 256);
  screen.show(32, kWhole);
  std::string first;
  EXPECT_EQ(differences(x, 256, 256, screen.pixels, &first), 0) << first;
}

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
        Expected screen(sizes[i][0], sizes[i][1]);
        screen.show(40 + i, kWhole);
        run.wrong[i] = differences(x, sizes[i][0], sizes[i][1], screen.pixels, &run.first);
      }
      plDestroyWindow(window);
      XSync(x.display, False);  // the server has let go of what it attached
    }
    pump();
    run.left = segmentsLeft();
    run.calls = sdlbackend::faultableCalls();
    return run;
  };
  // A complete walk goes through the shared images' calls on this display.
  walkFailingCalls(runWith, {"XShmQueryExtension", "XShmAttach", "XShmPutImage"});
}

}  // namespace
