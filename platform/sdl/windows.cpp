// Windows of the SDL2 driver: one SDL window per system window, placed by its outer rectangle
// with the window manager's frame around it, shown, raised, made fullscreen and back, moved and
// destroyed, whether anything of it can be seen, and what is left of each once another client
// destroyed it. A window of another program is SDL's foreign window (foreign.cpp): its owner
// shows, moves and sizes it.
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/sdl/faults.h"
#include "platform/sdl/internal.h"

namespace sdlbackend {
namespace {

struct Window {
  SDL_Window* sdl;
  uint32_t sdlId;
  PlRect outer;           // the outer rectangle asked for, applied once the frame is known
  bool framed;            // the client has been fitted into the outer rectangle's frame
  bool goneReported;      // another client destroyed it, and the model was told
  unsigned long xWindow;  // the X11 window; 0 on other drivers
  bool foreign;           // another program's window
  bool obscured;          // wholly covered by other windows, as the X server last told
  SDL_Rect windowed;      // the client's place and size before fullscreen
  bool fullscreen;        // asked to cover its screen (SDL on Wayland does not flag it)
};
std::map<PlWindow, Window> windows;

// How long a newly shown window waits for the window manager to tell its frame's borders.
constexpr uint32_t kFrameWaitMs = 250;

struct Borders {
  int top = 0, left = 0, bottom = 0, right = 0;
};

// A Wayland client is never told the frame around it: the estimate is a title bar with thin
// borders, about what compositors that draw frames (and SDL's own frames) add.
constexpr Borders kWaylandFrame{24, 2, 2, 2};

bool frameUntold(uint32_t windowFlags) {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "wayland") == 0 && !(windowFlags & SDL_WINDOW_BORDERLESS);
}
bool frameUntold(const Window* window) { return frameUntold(SDL_GetWindowFlags(window->sdl)); }

Borders bordersOf(const Window* window) {
  if (frameUntold(window)) return kWaylandFrame;
  Borders b;
  if (faultHere("SDL_GetWindowBordersSize") ||
      SDL_GetWindowBordersSize(window->sdl, &b.top, &b.left, &b.bottom, &b.right) != 0)
    return {};
  return b;
}

// Puts the window's frame on its outer rectangle: SDL places and sizes the client, so the
// client is the outer rectangle less the borders.
void placeInOuter(Window* window, const Borders& b) {
  const PlRect& o = window->outer;
  SDL_SetWindowSize(window->sdl, std::max(1, o.right - o.left - b.left - b.right),
                    std::max(1, o.bottom - o.top - b.top - b.bottom));
  SDL_SetWindowPosition(window->sdl, o.left + b.left, o.top + b.top);
}

// The window manager tells its borders only once the window is mapped (on X11 through
// _NET_FRAME_EXTENTS, which arrives a few milliseconds after the map); wait for them briefly.
void fitFrame(Window* window) {
  window->framed = true;
  if (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_BORDERLESS) return;
  if (frameUntold(window)) return;  // no borders will come; the estimate was made at creation
  Borders b;
  uint32_t start = SDL_GetTicks();
  while (SDL_GetWindowBordersSize(window->sdl, &b.top, &b.left, &b.bottom, &b.right) == 0 &&
         (b.top | b.left | b.bottom | b.right) == 0 && SDL_GetTicks() - start < kFrameWaitMs) {
    SDL_Delay(1);
    SDL_PumpEvents();
  }
  if ((b.top | b.left | b.bottom | b.right) != 0) placeInOuter(window, b);
}

Window* find(PlWindow window) {
  auto it = windows.find(window);
  return it == windows.end() ? nullptr : &it->second;
}

}  // namespace

bool createWindow(PlWindow handle, const PlWindowPlan& plan, std::string* problem) {
  if (plan.foreign) {
    SDL_Window* sdl = attachForeignWindow(plan.systemId, problem);
    if (!sdl) return false;
    if (!preparePresenting(sdl, plan.paced, problem)) {
      endPresenting(sdl);
      SDL_DestroyWindow(sdl);  // lets it go: SDL destroys only the windows it made
      return false;
    }
    windows[handle] = Window{sdl, SDL_GetWindowID(sdl), {}, true, false, watchX11Window(sdl),
                             true, false, {}, false};
    return true;
  }
  uint32_t flags = SDL_WINDOW_HIDDEN;
  if (plan.popup) flags |= SDL_WINDOW_BORDERLESS;
  if (plan.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (plan.toolWindow) flags |= SDL_WINDOW_SKIP_TASKBAR;
  const PlRect& o = plan.outer;
  // Until the frame is known the client stands in for the whole outer rectangle. A Wayland
  // compositor keeps the size a window first has, so there it starts at the size the estimated
  // frame leaves.
  const Borders guess = frameUntold(flags) ? kWaylandFrame : Borders{};
  SDL_Window* sdl =
      faultHere("SDL_CreateWindow")
          ? nullptr
          : SDL_CreateWindow(plan.caption, o.left + guess.left, o.top + guess.top,
                             std::max(1, o.right - o.left - guess.left - guess.right),
                             std::max(1, o.bottom - o.top - guess.top - guess.bottom), flags);
  if (!sdl) {
    *problem = std::string("SDL: ") + SDL_GetError() + ".";
    return false;
  }
  // A window that could never show its picture is not made at all.
  if (!preparePresenting(sdl, plan.paced, problem)) {
    endPresenting(sdl);
    SDL_DestroyWindow(sdl);
    return false;
  }
  windows[handle] = Window{sdl, SDL_GetWindowID(sdl), o, false, false, watchX11Window(sdl),
                           false, false, {}, false};
  watchWaylandWindow(sdl);
  return true;
}

void destroyWindow(PlWindow handle) {
  Window* w = find(handle);
  if (!w) return;
  settleWaylandWindow();  // SDL hides it first
  endPresenting(w->sdl);
  destroySdlWindow(w->sdl, w->xWindow);
  windows.erase(handle);
}

void showWindow(PlWindow handle, PlShow how) {
  Window* w = find(handle);
  if (!w || w->foreign) return;
  SDL_Rect& before = w->windowed;
  if (how == PlShow::Fullscreen) {
    // The desktop's own mode: the window covers its screen, nothing else changes.
    if (!w->fullscreen) {
      SDL_GetWindowPosition(w->sdl, &before.x, &before.y);
      SDL_GetWindowSize(w->sdl, &before.w, &before.h);
    }
    w->fullscreen = true;
    SDL_SetWindowFullscreen(w->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  if (how == PlShow::Windowed) {
    if (!w->fullscreen) return;
    w->fullscreen = false;
    SDL_SetWindowFullscreen(w->sdl, 0);
    // A window manager puts the client back where it was, in its own time; without one it stays
    // as large as the screen. Asking for the client it had is right in both cases.
    int width = 0, height = 0;
    SDL_GetWindowSize(w->sdl, &width, &height);
    if (width != before.w || height != before.h) {
      SDL_SetWindowSize(w->sdl, before.w, before.h);
      SDL_SetWindowPosition(w->sdl, before.x, before.y);
    }
    return;
  }
  if (how == PlShow::Raise) {
    SDL_RaiseWindow(w->sdl);
    return;
  }
  if (how == PlShow::Hide) {
    settleWaylandWindow();
    SDL_HideWindow(w->sdl);
    return;
  }
  SDL_ShowWindow(w->sdl);
  if (how == PlShow::Minimize) {
    SDL_MinimizeWindow(w->sdl);
  } else {
    if (how == PlShow::Maximize)
      SDL_MaximizeWindow(w->sdl);
    else if (SDL_GetWindowFlags(w->sdl) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))
      SDL_RestoreWindow(w->sdl);
    // These commands also activate the window; SDL raises only shown windows, so a foreground
    // request made before the first show takes effect here.
    SDL_RaiseWindow(w->sdl);
  }
  if (!w->framed) fitFrame(w);
}

void placeWindow(PlWindow handle, const PlRect& outer) {
  Window* w = find(handle);
  if (!w || w->foreign) return;
  w->outer = outer;
  placeInOuter(w, bordersOf(w));
}

PlFrame frame(PlWindow handle) {
  Window* w = find(handle);
  if (!w) return PlFrame{PlRect{0, 0, 0, 0}, 0, 0, true, false};
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(w->sdl, &x, &y);
  SDL_GetWindowSize(w->sdl, &width, &height);
  const Borders b = bordersOf(w);
  const bool hidden = w->obscured || waylandFrameOverdue(w->sdl) ||
                      (SDL_GetWindowFlags(w->sdl) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
  return PlFrame{PlRect{x - b.left, y - b.top, x + width + b.right, y + height + b.bottom},
                 width,
                 height,
                 hidden,
                 presentsInStep(w->sdl)};
}

SDL_Window* sdlWindowOf(PlWindow handle) {
  Window* w = find(handle);
  return w ? w->sdl : nullptr;
}

PlWindow windowById(uint32_t sdlId) {
  for (auto& entry : windows)
    if (entry.second.sdlId == sdlId) return entry.first;
  return nullptr;
}

void noteObscured(unsigned long xWindow, bool obscured) {
  for (auto& entry : windows)
    if (xWindow != 0 && entry.second.xWindow == xWindow) entry.second.obscured = obscured;
}

bool nextGoneWindow(PlWindow* window) {
  for (auto& entry : windows)
    if (!entry.second.goneReported && x11WindowGone(entry.second.xWindow)) {
      entry.second.goneReported = true;
      *window = entry.first;
      return true;
    }
  return false;
}

void destroyAllWindows() {
  if (!windows.empty()) settleWaylandWindow();
  for (auto& entry : windows) {
    endPresenting(entry.second.sdl);
    destroySdlWindow(entry.second.sdl, entry.second.xWindow);
  }
  windows.clear();
}

}  // namespace sdlbackend
