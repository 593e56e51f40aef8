// The swap interval on the SDL2 backend. With an interval of 1, a present on a path that waits
// for the display's vertical sync (SDL's renderer on X11, whose vsync the interval turns on) is
// left to it; every other present (MIT-SHM images, SDL's software surface, the palette images)
// waits for the window's next deadline at the refresh rate of its display's mode, 60 Hz where
// the mode tells none (Xvfb's tells 0), taking the window's messages meanwhile (PlPresentPace).
// On Wayland the compositor's frame callback ends that wait as soon as it comes
// (wayland_frames.cpp).
#include <map>

#include "platform/common/pace.h"
#include "platform/sdl/internal.h"

namespace sdlbackend {
namespace {

int32_t swapInterval = 0;

std::map<SDL_Window*, PlPresentPace>& paces() {
  static std::map<SDL_Window*, PlPresentPace> map;
  return map;
}

double refreshRate(SDL_Window* window) {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

double counterSeconds(void*) {
  return static_cast<double>(SDL_GetPerformanceCounter()) /
         static_cast<double>(SDL_GetPerformanceFrequency());
}
// On Wayland the compositor's frame callback ends the wait as well: the display wants a frame.
bool takeMessages(void* window) {
  const bool urgent = takeUrgentMessages();
  return urgent || (waylandPaced(static_cast<SDL_Window*>(window)) &&
                    waylandFrameAsked(static_cast<SDL_Window*>(window)));
}
void sleepUntil(double deadline, void*) { sleepForMessages(deadline); }

}  // namespace

bool pacedPresents() { return swapInterval == 1; }

void paceShow(SDL_Window* window) {
  if (swapInterval == 0 || presentsInStep(window)) return;
  PlPresentPace& pace = paces()[window];
  pace.SetRate(refreshRate(window));
  pace.Wait(PlPaceDriver{counterSeconds, takeMessages, sleepUntil, window});
  askForWaylandFrame(window);
}

void forgetPace(SDL_Window* window) { paces().erase(window); }

}  // namespace sdlbackend

bool plSetSwapInterval(int32_t interval) {
  if (interval != 0 && interval != 1) return false;
  sdlbackend::swapInterval = interval;
  // SDL reads it as each renderer is made, SDL's own for a window surface included.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, interval ? "1" : "0");
  return true;
}
