// The compositor's frame callbacks on paced Wayland windows, the display's own pace there. Each
// present into such a window first asks its surface for the next frame callback; when the
// compositor sends it (wl_callback.done) the driver tells the model as a Frame event, which ends
// the model's wait before the next present, as its schedule's deadline does, whichever comes
// first: a window the compositor stops calling back (hidden, on another workspace) never holds
// the loop. SDL's own vsync wait, which gives such a window ten frames, is turned off. A callback
// still not sent well after its frame's deadline means nothing of the window is being shown: the
// window counts as hidden until the compositor sends it. The callbacks are dispatched by SDL's
// own reading of the connection (SDL_PumpEvents).
#include <SDL_syswm.h>
#include <wayland-client.h>

#include <map>

#include "platform/sdl/internal.h"

namespace sdlbackend {
namespace {

// How long a callback may stay unsent before the window counts as hidden: a few frames.
constexpr double kOverdueSeconds = 0.05;

struct FrameWatch {
  wl_surface* surface;
  wl_callback* pending = nullptr;  // the callback asked for with the last present
  double askedAt = 0;
  bool untold = false;  // a callback came that the model has not been told of
};

std::map<SDL_Window*, FrameWatch>& watches() {
  static std::map<SDL_Window*, FrameWatch> map;
  return map;
}

double now() {
  return static_cast<double>(SDL_GetPerformanceCounter()) /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

void onFrameDone(void* data, wl_callback* callback, uint32_t) {
  auto* watch = static_cast<FrameWatch*>(data);
  if (watch->pending == callback) {
    watch->pending = nullptr;
    watch->untold = true;
  }
  wl_callback_destroy(callback);
}
const wl_callback_listener kFrameListener = {onFrameDone};

FrameWatch* watchOf(SDL_Window* window) {
  auto it = watches().find(window);
  return it == watches().end() ? nullptr : &it->second;
}

}  // namespace

void watchWaylandFrames(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return;
  watches()[window] = FrameWatch{info.info.wl.surface};
  // The callbacks pace this window's presents; SDL's renderer must not wait as well.
  if (SDL_Renderer* renderer = SDL_GetRenderer(window)) SDL_RenderSetVSync(renderer, 0);
}

void forgetWaylandFrames(SDL_Window* window) {
  auto it = watches().find(window);
  if (it == watches().end()) return;
  if (it->second.pending) wl_callback_destroy(it->second.pending);
  watches().erase(it);
}

bool waylandPaced(SDL_Window* window) { return watchOf(window) != nullptr; }

void askForWaylandFrame(SDL_Window* window) {
  FrameWatch* watch = watchOf(window);
  // One callback at a time: one that is still pending comes with the next frame all the same.
  if (!watch || watch->pending) return;
  // Asked before the present commits the surface, it comes when the compositor wants the frame
  // after this one.
  watch->pending = wl_surface_frame(watch->surface);
  watch->askedAt = now();
  watch->untold = false;
  if (watch->pending) wl_callback_add_listener(watch->pending, &kFrameListener, watch);
}

bool nextWaylandFrame(SDL_Window** window) {
  for (auto& entry : watches())
    if (entry.second.untold) {
      entry.second.untold = false;
      *window = entry.first;
      return true;
    }
  return false;
}

bool waylandFrameOverdue(SDL_Window* window) {
  const FrameWatch* watch = watchOf(window);
  return watch && watch->pending && now() - watch->askedAt > kOverdueSeconds;
}

}  // namespace sdlbackend
