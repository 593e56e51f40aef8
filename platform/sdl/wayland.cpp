// The Wayland specifics of the SDL2 backend: a lost connection to the compositor. SDL 2.26 does
// not tell it (at best it reports a plain quit, often it goes on drawing into the dead
// connection): the compositor's socket does, hung up or failed, and a lost connection ends the
// process at once with one line naming the display, as on X11.
#include <SDL_syswm.h>
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>

#include "platform/sdl/internal.h"

namespace sdlbackend {
namespace {
wl_display* compositor = nullptr;  // the connection of SDL's windows; null on other drivers
}  // namespace

void watchWaylandWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_WAYLAND) {
    compositor = info.info.wl.display;
    noteDisplayConnection(wl_display_get_fd(compositor));
  }
}

void settleWaylandWindow() {
  if (compositor) wl_display_roundtrip(compositor);
}

void endIfWaylandLost() {
  if (!compositor) return;
  pollfd socket = {wl_display_get_fd(compositor), POLLIN, 0};
  const bool hungUp = poll(&socket, 1, 0) == 1 && (socket.revents & (POLLHUP | POLLERR));
  if (!hungUp && wl_display_get_error(compositor) == 0) return;
  const char* name = std::getenv("WAYLAND_DISPLAY");
  std::fprintf(stderr, "orbwick: lost the connection to the Wayland display %s\n",
               name && *name ? name : "wayland-0");
  std::fflush(stderr);
  _exit(1);  // nothing can be closed cleanly without the compositor
}

}  // namespace sdlbackend
