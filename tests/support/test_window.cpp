// orb-test-window: a plain X11 window of another program, for the tests of drawing into one
// (orbwick --window-id): made at the size given, mapped, its id printed on stdout; it lives
// until the helper is ended, which destroys it with the helper's connection.
// Usage: orb-test-window <width> <height>
#include <X11/Xlib.h>
#include <signal.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {
volatile sig_atomic_t ending = 0;
extern "C" void onEnd(int) { ending = 1; }
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: orb-test-window <width> <height>\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "orb-test-window: cannot open the display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  const Window window = XCreateSimpleWindow(
      display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(std::atoi(argv[1])),
      static_cast<unsigned>(std::atoi(argv[2])), 0, BlackPixel(display, screen),
      BlackPixel(display, screen));
  XStoreName(display, window, "orb-test-window");
  XMapWindow(display, window);
  XSync(display, False);
  std::printf("0x%lx\n", window);
  std::fflush(stdout);
  signal(SIGTERM, onEnd);
  signal(SIGINT, onEnd);
  while (!ending) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
    }
    struct timespec tenth = {0, 100000000};
    nanosleep(&tenth, nullptr);
  }
  XCloseDisplay(display);
  return 0;
}
