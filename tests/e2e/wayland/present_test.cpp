// The SDL2 backend's picture in a real Wayland compositor (run by tests/e2e/wayland/in_sway.sh):
// what the compositor shows of a window, read back through its screencopy, must be the bitmap's
// pixels exactly, whatever their fourth byte, after whole and partial blocks, shows that follow
// each other without a pause (so that the buffers take turns) and resizes. And with each call of
// making, showing, resizing and destroying a window that can fail failing in turn, the window is
// either not made or shows the exact picture (the second of two shows, when the first one's
// buffer could not be had), and no buffer memory of this process is left once it is destroyed.
#include <gtest/gtest.h>
// clang-format off
#include <SDL.h>
#include <SDL_syswm.h>
#include <wayland-client.h>
// clang-format on
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/faults.h"
#include "tests/support/shown_pictures.h"

namespace {

using namespace shown;

constexpr const char* kCaption = "Orbwick Wayland present test";
// The fourth byte of every pixel: the ground's, which must not make the window translucent.
constexpr uint32_t kFourthByte = 0xEE;

// SDL's connection to the compositor, through the newest window with the test's caption.
wl_display* compositor() {
  wl_display* found = nullptr;
  for (uint32_t id = 1; id < 1000; ++id) {
    SDL_Window* w = SDL_GetWindowFromID(id);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (w && std::strcmp(SDL_GetWindowTitle(w), kCaption) == 0 && SDL_GetWindowWMInfo(w, &info) &&
        info.subsystem == SDL_SYSWM_WAYLAND)
      found = info.info.wl.display;
  }
  return found;
}

// Returns once the compositor has taken every request sent so far: a round trip on a queue of the
// test's own, which dispatches none of SDL's events.
void settleCompositor(wl_display* display) {
  wl_event_queue* queue = wl_display_create_queue(display);
  auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue);
  wl_callback* done = wl_display_sync(wrapped);
  wl_proxy_wrapper_destroy(wrapped);
  bool came = false;
  static const wl_callback_listener listener = {
      [](void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }};
  wl_callback_add_listener(done, &listener, &came);
  while (!came && wl_display_dispatch_queue(display, queue) >= 0) {
  }
  wl_callback_destroy(done);
  wl_event_queue_destroy(queue);
}

struct Capture {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// What the compositor shows of the window's content; empty, with the reason in `why`, when it
// could not be read.
Capture capture(std::string* why) {
  Capture c;
  const char* command = std::getenv("ORB_WAYLAND_CAPTURE");
  if (!command) {
    *why = "ORB_WAYLAND_CAPTURE is not set (run through tests/e2e/wayland/in_sway.sh)";
    return c;
  }
  char path[] = "/tmp/orb-wayland-capture-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) {
    *why = "no file for the capture";
    return c;
  }
  close(fd);
  const std::string run = std::string(command) + " " + path;
  if (std::system(run.c_str()) != 0) {
    *why = "the capture failed: " + run;
    unlink(path);
    return c;
  }
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int most = 0;
  in >> magic >> c.width >> c.height >> most;
  in.get();
  if (magic != "P6" || most != 255 || c.width <= 0 || c.height <= 0) {
    *why = "the capture is not a PPM picture of 8-bit channels";
    c = Capture{};
  } else {
    c.rgb.resize(static_cast<size_t>(c.width) * c.height * 3);
    in.read(reinterpret_cast<char*>(c.rgb.data()), static_cast<std::streamsize>(c.rgb.size()));
    if (!in) {
      *why = "the capture is cut short";
      c = Capture{};
    }
  }
  unlink(path);
  return c;
}

int64_t differencesNow(const Expected& screen, wl_display* display, std::string* first);

// How many pixels the compositor shows other than the screen's; -1 when it could not be read or
// is of another size. The first one that differs is described in `first`. The compositor may
// hold a new window or size back until the window has answered its configure (sway waits for a
// commit after the answer, 200 ms at most): the window's events are taken, and the picture is
// read again for a while, but nothing more is presented.
int64_t differences(const Expected& screen, std::string* first) {
  wl_display* display = compositor();
  if (!display) {
    *first = "no Wayland window with the test's caption";
    return -1;
  }
  int64_t count = -1;
  for (int attempt = 0; attempt < 20 && count != 0; ++attempt) {
    if (attempt > 0) SDL_Delay(50);
    pump();
    count = differencesNow(screen, display, first);
  }
  return count;
}

int64_t differencesNow(const Expected& screen, wl_display* display, std::string* first) {
  settleCompositor(display);
  const Capture c = capture(first);
  if (c.rgb.empty()) return -1;
  if (c.width != screen.width || c.height != screen.height) {
    std::ostringstream s;
    s << "the compositor shows " << c.width << "x" << c.height << ", the window is "
      << screen.width << "x" << screen.height;
    *first = s.str();
    return -1;
  }
  int64_t count = 0;
  for (int32_t y = 0; y < c.height; ++y)
    for (int32_t x = 0; x < c.width; ++x) {
      const size_t i = static_cast<size_t>(y) * c.width + x;
      const uint32_t got = static_cast<uint32_t>(c.rgb[i * 3]) << 16 |
                           static_cast<uint32_t>(c.rgb[i * 3 + 1]) << 8 | c.rgb[i * 3 + 2];
      if (got == screen.pixels[i]) continue;
      if (count++ == 0) {
        std::ostringstream s;
        s << "at " << x << ", " << y << ": 0x" << std::hex << got << " instead of 0x"
          << screen.pixels[i];
        *first = s.str();
      }
    }
  return count;
}

// The mappings of buffer memory this process still has.
int bufferMappings() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  int count = 0;
  while (std::getline(maps, line))
    if (line.find("memfd:orbwick-frame") != std::string::npos) ++count;
  return count;
}

class WaylandPresent : public WindowTest {
 protected:
  PlWindow make(int32_t w, int32_t h) { return makeWindow(kCaption, w, h); }
  void resize(int32_t w, int32_t h) {
    ASSERT_TRUE(plMoveWindow(window, 0, 0, w, h, true));
    pump();
  }
};

TEST_F(WaylandPresent, TheCompositorShowsExactlyTheBlocksShown) {
  for (const PictureCase& c : pictureCases()) {
    SCOPED_TRACE(c.catches);
    ASSERT_TRUE(make(c.width, c.height)) << lastError();
    Bitmap bitmap(c.width, c.height, kFourthByte);
    Expected screen(c.width, c.height);
    for (const Step& step : c.steps) {
      ASSERT_TRUE(present(window, bitmap, step.seed, step.block, step.halves));
      screen.show(step.seed, step.block);
    }
    std::string first;
    EXPECT_EQ(differences(screen, &first), 0) << first;
    plDestroyWindow(window);
    pump();
    EXPECT_EQ(bufferMappings(), 0);
  }
}

TEST_F(WaylandPresent, AResizedWindowShowsThePictureAtItsNewSize) {
  ASSERT_TRUE(make(200, 150)) << lastError();
  const struct {
    int32_t width, height;
  } sizes[] = {{200, 150}, {421, 300}, {97, 333}, {200, 150}};
  int seed = 20;
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    resize(size.width, size.height);
    Bitmap bitmap(size.width, size.height, kFourthByte);
    ASSERT_TRUE(present(window, bitmap, ++seed, kWhole, true));
    // A part of it again: the new size's buffers hold the whole picture too.
    ASSERT_TRUE(present(window, bitmap, seed, {0, 0, size.width / 2, size.height / 3}, false));
    Expected screen(size.width, size.height);
    screen.show(seed, kWhole);
    std::string first;
    EXPECT_EQ(differences(screen, &first), 0) << first;
  }
}

TEST_F(WaylandPresent, EveryFailingCallEndsWithTheExactPictureOrNoWindow) {
  auto runWith = [this](uint64_t failing) {
    WalkRun run;
    sdlbackend::failCall(failing);
    run.made = make(180, 120) != nullptr;
    if (run.made) {
      const int32_t sizes[2][2] = {{180, 120}, {260, 90}};
      for (int i = 0; i < 2; ++i) {
        if (i == 1) resize(sizes[i][0], sizes[i][1]);
        Bitmap bitmap(sizes[i][0], sizes[i][1], kFourthByte);
        present(window, bitmap, 40 + i, kWhole, i == 1);
        present(window, bitmap, 40 + i, kWhole, i == 0);
        Expected screen(sizes[i][0], sizes[i][1]);
        screen.show(40 + i, kWhole);
        run.wrong[i] = differences(screen, &run.first);
      }
      plDestroyWindow(window);
    }
    pump();
    run.left = bufferMappings();
    run.calls = sdlbackend::faultableCalls();
    return run;
  };
  // A complete walk goes through the calls of the wl_shm buffers.
  walkFailingCalls(runWith, {"wl_display_roundtrip_queue", "memfd_create", "ftruncate", "mmap"});
}

}  // namespace
