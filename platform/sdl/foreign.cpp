// Windows of other programs on the SDL2 driver: an X11 window named by its id, or the desktop's
// own (the root window, or the window a screensaver framework such as xscreensaver hands the
// programs it runs in XSCREENSAVER_WINDOW), taken as SDL's foreign window. The id is checked on
// a connection of its own first, since SDL's X error handler ends the process on a bad one. Its
// owner keeps it: the driver asks the server for its size changes, exposures and end, and
// never maps, moves or destroys it.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/internal.h"

namespace sdlbackend {
namespace {

bool badWindow = false;
int onCheckError(Display*, XErrorEvent* error) {
  if (error->error_code == BadWindow) badWindow = true;
  return 0;
}

std::string hex(uint64_t id) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(id));
  return text;
}

// The window the id names (0: the desktop's own) and its attributes; false with the reason.
bool describe(uint64_t systemId, ::Window* window, XWindowAttributes* attributes,
              std::string* problem) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    *problem = "The X display could not be opened.";
    return false;
  }
  ::Window id = static_cast<::Window>(systemId);
  if (systemId == 0) {
    const char* handed = std::getenv("XSCREENSAVER_WINDOW");
    char* end = nullptr;
    const unsigned long named = handed && *handed ? std::strtoul(handed, &end, 0) : 0;
    if (handed && *handed && (named == 0 || *end)) {
      *problem = std::string("XSCREENSAVER_WINDOW names no window: '") + handed + "'.";
      XCloseDisplay(display);
      return false;
    }
    id = named ? named : DefaultRootWindow(display);
  }
  badWindow = false;
  XErrorHandler before = XSetErrorHandler(onCheckError);
  const bool described = XGetWindowAttributes(display, id, attributes) && !badWindow;
  XSync(display, False);
  XSetErrorHandler(before);
  if (!described || badWindow)
    *problem = "The X display " + std::string(DisplayString(display)) + " has no window " +
               hex(id) + ".";
  XCloseDisplay(display);
  *window = id;
  return described && !badWindow;
}

}  // namespace

SDL_Window* attachForeignWindow(uint64_t systemId, std::string* problem) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) {
    *problem = std::string("Drawing into another program's window needs an X11 display; this "
                           "one is ") +
               (driver ? driver : "none") + ".";
    return nullptr;
  }
  ::Window id = 0;
  XWindowAttributes a;
  if (!describe(systemId, &id, &a, problem)) return nullptr;
  SDL_Window* sdl = SDL_CreateWindowFrom(reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
  if (!sdl) {
    *problem = std::string("SDL: ") + SDL_GetError() + ".";
    return nullptr;
  }
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(sdl, &info) && info.subsystem == SDL_SYSWM_X11)
    // This client's own selection on the window, beside its owner's: its size, its exposures
    // and its end.
    XSelectInput(info.info.x11.display, id, StructureNotifyMask | ExposureMask);
  return sdl;
}

}  // namespace sdlbackend
