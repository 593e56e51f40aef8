// Starting and stopping SDL's video for the SDL2 driver. The program never runs invisibly:
// SDL's offscreen and dummy drivers are used only when the user asks for them. How windows are
// presented is chosen for the driver once it is up (present.cpp); the windows carry the
// program's name as their class (X11) and app id (Wayland), the one its desktop entry names;
// and a desktop program leaves the screensaver and the compositor alone.
#include <cstring>

#include "platform/sdl/faults.h"
#include "platform/sdl/internal.h"
#include "platform/sdl/shared_images.h"

namespace {

bool started = false;
constexpr const char* kAppId = "orbwick";  // the desktop entry's StartupWMClass

// SDL's drivers that show nothing on a screen ("evdev" is the dummy driver with input).
bool isInvisibleDriver(const char* name) {
  return std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0 ||
         std::strcmp(name, "evdev") == 0;
}

// SDL's drivers in its own order, less the invisible ones, and less Wayland when no compositor
// announced itself (trying it anyway makes libwayland complain on stderr).
std::string visibleDrivers() {
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  bool noCompositor = !wayland || !*wayland;
  std::string list;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* name = SDL_GetVideoDriver(i);
    if (isInvisibleDriver(name) || (noCompositor && std::strcmp(name, "wayland") == 0)) continue;
    list += (list.empty() ? "" : ",") + std::string(name);
  }
  return list;
}

}  // namespace

namespace sdlbackend {

bool startVideo(std::string* problem) {
  if (started) return true;
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", kAppId, 0);
  SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", kAppId, 0);
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Closing the last window is the program's business (WM_CLOSE); SDL's quit event then only
  // comes from a signal such as Ctrl-C.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // The termination signals are the driver's events (catchTerminationSignals), not SDL's.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Unless the user chose a driver, SDL must not fall back to one that shows nothing.
  const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
  bool userChose = chosen && *chosen;
  std::string drivers = userChose ? std::string() : visibleDrivers();
  if (!userChose) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  honourX11Screen();
  if ((!userChose && drivers.empty()) || faultHere("SDL_InitSubSystem") ||
      SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *problem = userChose ? std::string("SDL: ") + SDL_GetError() + "."
                         : "SDL found no X11 or Wayland display; set DISPLAY or WAYLAND_DISPLAY, "
                           "or choose a driver with SDL_VIDEODRIVER.";
    return false;
  }
  choosePresenting();
  started = true;
  return true;
}

bool videoStarted() { return started; }

void stopVideo() {
  destroyAllWindows();
  forgetShared();
  shutdownText();
  SDL_Quit();
  started = false;
}

}  // namespace sdlbackend
