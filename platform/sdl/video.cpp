// Starting and stopping SDL's video for the SDL2 driver. The program never runs invisibly:
// SDL's offscreen and dummy drivers are used only when the user asks for them, and never in the
// program itself (readyToShow). How windows are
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

// SDL's drivers in its own order, less the invisible ones, and less Wayland when no compositor
// can be looked for (trying it anyway makes libwayland complain on stderr).
std::string visibleDrivers() {
  const bool noCompositor = !sdlbackend::waylandReachable();
  std::string list;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* name = SDL_GetVideoDriver(i);
    if (sdlbackend::invisibleDriver(name) || (noCompositor && std::strcmp(name, "wayland") == 0))
      continue;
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
  if (refusedStart(problem)) return false;
  // Unless the user chose a driver, SDL must not fall back to one that shows nothing.
  const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
  bool userChose = chosen && *chosen;
  std::string drivers = userChose ? std::string() : visibleDrivers();
  if (!userChose) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  honourX11Screen();
  if ((!userChose && drivers.empty()) || faultHere("SDL_InitSubSystem") ||
      SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    const std::string sdlError = SDL_GetError();
    closeX11Probe();
    *problem = noDisplayReason(sdlError, userChose ? chosen : nullptr);
    return false;
  }
  closeX11Probe();
  choosePresenting();
  started = true;
  return true;
}

bool videoStarted() { return started; }

void stopVideo() {
  destroyAllWindows();
  noteProgress();
  forgetShared();
  shutdownText();
  noteProgress();
  SDL_Quit();
  noteDisplayConnection(-1);
  started = false;
  // What is left of the process (exit handlers, a sanitizer's leak check) may take its time.
  endSignalDeadline();
}

}  // namespace sdlbackend
