// orb-frame-count: how many pictures a window of the X display receives, seen from outside the
// program that draws them: the X server's damage reports on the window, one for every put of
// pixels into it, counted for a number of seconds. Tests and benchmarks use it to tell how
// often a window is presented without asking the program.
// Usage: orb-frame-count <window-id> <seconds>   prints the count on stdout
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {
bool windowGone = false;
int onError(Display*, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) windowGone = true;
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: orb-frame-count <window-id> <seconds>\n");
    return 2;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  const double seconds = std::atof(argv[2]);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "orb-frame-count: cannot open the display\n");
    return 1;
  }
  int eventBase = 0, errorBase = 0;
  if (!XDamageQueryExtension(display, &eventBase, &errorBase)) {
    std::fprintf(stderr, "orb-frame-count: the X server has no DAMAGE extension\n");
    return 1;
  }
  XSetErrorHandler(onError);
  // One report per rectangle drawn: a put is one rectangle, so every report that ends a run of
  // them (more is false) is one picture.
  const Damage damage = XDamageCreate(display, window, XDamageReportRawRectangles);
  XSync(display, False);
  if (windowGone) {
    std::fprintf(stderr, "orb-frame-count: no window %s\n", argv[1]);
    return 1;
  }
  // The server reports the window's whole area once as the damage object is made; that is no
  // picture of the program's.
  XEvent made;
  while (XPending(display)) XNextEvent(display, &made);
  long count = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == eventBase + XDamageNotify &&
          !reinterpret_cast<XDamageNotifyEvent*>(&event)->more)
        ++count;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0 || windowGone) break;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(left.count()));
  }
  XDamageDestroy(display, damage);
  XCloseDisplay(display);
  std::printf("%ld\n", count);
  return 0;
}
