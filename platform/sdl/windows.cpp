// Window classes and windows on the SDL2 backend: one SDL window per system window, placed by
// its outer rectangle, with its user-data slot, the default procedure, showing, moving,
// destruction, the rectangles and the paint cycle.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <vector>

#include "platform/sdl/faults.h"
#include "platform/sdl/internal.h"

namespace sdlbackend {
namespace {

struct WindowClass {
  uint32_t style;
  PlWindowProc procedure;
};

// Class names are compared without regard to case, as the desktop system does.
std::map<std::string, WindowClass>& classes() {
  static std::map<std::string, WindowClass> map;
  return map;
}
uint16_t nextAtom = 0xC000;

// Windows by handle; handles are increasing numbers, never reused, so a stale handle is simply
// no window. The map's order is the order of creation.
std::map<uintptr_t, Window>& windowMap() {
  static std::map<uintptr_t, Window> map;
  return map;
}
uintptr_t nextHandle = 0x10000;

constexpr uint32_t kThickFrame = 0x00040000u;  // resizable frame, part of the overlapped style
constexpr uint32_t kSizeRestored = 0, kSizeMaximized = 2;
// How long a newly shown window waits for the window manager to tell its frame's borders.
constexpr uint32_t kFrameWaitMs = 250;

std::string classKey(const char* name) {
  std::string key = name ? name : "";
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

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

}  // namespace

PlWindowProc procedureForWindow(const char* className) {
  auto cls = classes().find(classKey(className));
  if (cls == classes().end()) {
    fail(PL_ERROR_CLASS_NOT_FOUND);
    return nullptr;
  }
  std::string problem;
  if (!startVideo(&problem)) {
    fail(PL_ERROR_NO_DISPLAY, problem);
    return nullptr;
  }
  return cls->second.procedure;
}

PlWindow addWindow(SDL_Window* sdl, PlWindowProc procedure, const PlRect& outer, bool visible,
                   bool framed) {
  // A window that could never show its picture is not made at all.
  std::string problem;
  if (!preparePresenting(sdl, &problem)) {
    endPresenting(sdl);
    SDL_DestroyWindow(sdl);
    fail(PL_ERROR_GEN_FAILURE, problem);
    return nullptr;
  }
  PlWindow handle = reinterpret_cast<PlWindow>(nextHandle++);
  Window& w = windowMap()[reinterpret_cast<uintptr_t>(handle)];
  w = Window{handle,
             sdl,
             SDL_GetWindowID(sdl),
             procedure,
             0,
             outer,
             visible,
             framed,
             false,
             PlRect{0, 0, 0, 0},
             0,
             0,
             watchX11Window(sdl)};
  SDL_GetWindowSize(sdl, &w.reportedWidth, &w.reportedHeight);
  watchWaylandWindow(sdl);
  return handle;
}

Window* findWindow(PlWindow window) {
  auto it = windowMap().find(reinterpret_cast<uintptr_t>(window));
  return it == windowMap().end() ? nullptr : &it->second;
}

Window* findWindowById(uint32_t sdlId) {
  for (auto& entry : windowMap())
    if (entry.second.sdlId == sdlId) return &entry.second;
  return nullptr;
}

Window* findWindowByX11(unsigned long xWindow) {
  for (auto& entry : windowMap())
    if (xWindow != 0 && entry.second.xWindow == xWindow) return &entry.second;
  return nullptr;
}

Window* windowToPaint(PlWindow window) {
  for (auto& entry : windowMap()) {
    Window& w = entry.second;
    if ((!window || w.handle == window) && !w.destroying && w.invalid.left < w.invalid.right &&
        w.invalid.top < w.invalid.bottom)
      return &w;
  }
  return nullptr;
}

void invalidateClient(Window* window) {
  int width = 0, height = 0;
  SDL_GetWindowSize(window->sdl, &width, &height);
  window->invalid = PlRect{0, 0, width, height};
}

void noteClientSize(Window* window, bool send) {
  int width = 0, height = 0;
  SDL_GetWindowSize(window->sdl, &width, &height);
  if (width == window->reportedWidth && height == window->reportedHeight) return;
  window->reportedWidth = width;
  window->reportedHeight = height;
  invalidateClient(window);
  PlWParam kind =
      (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MAXIMIZED) ? kSizeMaximized : kSizeRestored;
  PlLParam size = static_cast<PlLParam>((static_cast<uint32_t>(height & 0xFFFF) << 16) |
                                        static_cast<uint32_t>(width & 0xFFFF));
  if (send)
    window->procedure(window->handle, PL_WM_SIZE, kind, size);
  else
    queueMessage(window->handle, PL_WM_SIZE, kind, size);
}

bool anyWindowGone() {
  for (auto& entry : windowMap())
    if (x11WindowGone(entry.second.xWindow) && !entry.second.destroying) return true;
  return false;
}

void destroyWindowsGone() {
  std::vector<PlWindow> gone;
  for (auto& entry : windowMap())
    if (x11WindowGone(entry.second.xWindow) && !entry.second.destroying)
      gone.push_back(entry.second.handle);
  for (PlWindow window : gone) plDestroyWindow(window);
}

void destroyAllWindows() {
  for (auto& entry : windowMap()) {
    endPresenting(entry.second.sdl);
    destroySdlWindow(entry.second.sdl, entry.second.xWindow);
  }
  windowMap().clear();
}

}  // namespace sdlbackend

using namespace sdlbackend;

uint16_t plRegisterClass(const PlWindowClass* windowClass) {
  if (!windowClass || !windowClass->procedure || !windowClass->className ||
      !*windowClass->className) {
    fail(PL_ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string key = classKey(windowClass->className);
  if (classes().count(key)) {
    fail(PL_ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  classes()[key] = WindowClass{windowClass->style, windowClass->procedure};
  return nextAtom++;
}

PlWindow plCreateWindow(uint32_t exStyle, const char* className, const char* caption,
                        uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                        PlWindow, void*, PlInstance, void*) {
  const PlWindowProc procedure = procedureForWindow(className);
  if (!procedure) return nullptr;
  uint32_t flags = SDL_WINDOW_HIDDEN;
  if (style & PL_WS_POPUP) flags |= SDL_WINDOW_BORDERLESS;
  if (style & kThickFrame) flags |= SDL_WINDOW_RESIZABLE;
  if (exStyle & PL_WS_EX_TOOLWINDOW) flags |= SDL_WINDOW_SKIP_TASKBAR;
  width = std::max(1, width);
  height = std::max(1, height);
  // Until the frame is known the client stands in for the whole outer rectangle. A Wayland
  // compositor keeps the size a window first has, so there it starts at the size the estimated
  // frame leaves.
  const Borders guess = frameUntold(flags) ? kWaylandFrame : Borders{};
  SDL_Window* sdl = faultHere("SDL_CreateWindow")
                        ? nullptr
                        : SDL_CreateWindow(caption ? caption : "", x + guess.left, y + guess.top,
                                           std::max(1, width - guess.left - guess.right),
                                           std::max(1, height - guess.top - guess.bottom), flags);
  if (!sdl) {
    fail(PL_ERROR_GEN_FAILURE, std::string("SDL: ") + SDL_GetError() + ".");
    return nullptr;
  }
  return addWindow(sdl, procedure, PlRect{x, y, x + width, y + height}, false, false);
}

intptr_t plSetWindowUserData(PlWindow window, intptr_t value) {
  Window* w = findWindow(window);
  if (!w) {
    fail(PL_ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  std::swap(w->userData, value);
  return value;
}

intptr_t plGetWindowUserData(PlWindow window) {
  Window* w = findWindow(window);
  if (!w) {
    fail(PL_ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return w->userData;
}

PlResult plDefWindowProc(PlWindow window, uint32_t message, PlWParam, PlLParam) {
  switch (message) {
    case PL_WM_CLOSE:
      plDestroyWindow(window);
      return 0;
    case PL_WM_PAINT:  // nobody painted: the client counts as painted
      if (Window* w = findWindow(window)) w->invalid = PlRect{0, 0, 0, 0};
      return 0;
    default:
      return 0;
  }
}

bool plShowWindow(PlWindow window, int32_t command) {
  Window* w = findWindow(window);
  if (!w) {
    fail(PL_ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  bool wasVisible = w->visible;
  if (command == PL_SW_HIDE) {
    SDL_HideWindow(w->sdl);
    w->visible = false;
    return wasVisible;
  }
  SDL_ShowWindow(w->sdl);
  w->visible = true;
  if (command == PL_SW_MINIMIZE) {
    SDL_MinimizeWindow(w->sdl);
  } else {
    if (command == PL_SW_MAXIMIZE)
      SDL_MaximizeWindow(w->sdl);
    else if (SDL_GetWindowFlags(w->sdl) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))
      SDL_RestoreWindow(w->sdl);
    // These commands also activate the window; SDL raises only shown windows, so a foreground
    // request made before the first show takes effect here.
    SDL_RaiseWindow(w->sdl);
  }
  if (!wasVisible) invalidateClient(w);
  if (!w->framed) {
    fitFrame(w);
    noteClientSize(w, true);
  }
  return wasVisible;
}

bool plSetForegroundWindow(PlWindow window) {
  Window* w = findWindow(window);
  if (!w) return false;
  SDL_RaiseWindow(w->sdl);
  return true;
}

bool plMoveWindow(PlWindow window, int32_t x, int32_t y, int32_t width, int32_t height,
                  bool repaint) {
  Window* w = findWindow(window);
  if (!w) {
    fail(PL_ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  w->outer = PlRect{x, y, x + width, y + height};
  placeInOuter(w, bordersOf(w));
  if (repaint) invalidateClient(w);
  noteClientSize(w, true);
  return true;
}

bool plSetWindowFullscreen(PlWindow window, bool fullscreen) {
  Window* w = findWindow(window);
  if (!w) {
    fail(PL_ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  // The desktop's own mode: the window covers its screen, nothing else changes.
  if (SDL_SetWindowFullscreen(w->sdl, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    fail(PL_ERROR_GEN_FAILURE, std::string("SDL: ") + SDL_GetError() + ".");
    return false;
  }
  noteClientSize(w, true);
  return true;
}

bool plIsWindowHidden(PlWindow window) {
  const Window* w = findWindow(window);
  return !w || !w->visible || w->obscured || waylandFrameOverdue(w->sdl) ||
         (SDL_GetWindowFlags(w->sdl) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
}

bool plDestroyWindow(PlWindow window) {
  Window* w = findWindow(window);
  if (!w) {
    fail(PL_ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  if (w->destroying) return true;
  // The window is still a window while its procedure handles WM_DESTROY.
  w->destroying = true;
  w->procedure(window, PL_WM_DESTROY, 0, 0);
  endPresenting(w->sdl);
  destroySdlWindow(w->sdl, w->xWindow);
  windowMap().erase(reinterpret_cast<uintptr_t>(window));
  dropMessagesOf(window);
  return true;
}

bool plIsWindow(PlWindow window) { return findWindow(window) != nullptr; }

bool plGetWindowRect(PlWindow window, PlRect* rect) {
  Window* w = findWindow(window);
  if (!w || !rect) {
    fail(PL_ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(w->sdl, &x, &y);
  SDL_GetWindowSize(w->sdl, &width, &height);
  Borders b = bordersOf(w);
  *rect = PlRect{x - b.left, y - b.top, x + width + b.right, y + height + b.bottom};
  return true;
}

bool plGetClientRect(PlWindow window, PlRect* rect) {
  Window* w = findWindow(window);
  if (!w || !rect) {
    fail(PL_ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  int width = 0, height = 0;
  SDL_GetWindowSize(w->sdl, &width, &height);
  *rect = PlRect{0, 0, width, height};
  return true;
}

PlDC plBeginPaint(PlWindow window, PlPaint* paint) {
  Window* w = findWindow(window);
  if (!w || !paint) {
    fail(PL_ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  int width = 0, height = 0;
  SDL_GetWindowSize(w->sdl, &width, &height);
  PlRect r = w->invalid;
  r = PlRect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width),
             std::min(r.bottom, height)};
  if (r.left >= r.right || r.top >= r.bottom) r = PlRect{0, 0, 0, 0};
  w->invalid = PlRect{0, 0, 0, 0};
  paint->dc = makeWindowDc(window);
  paint->erase = false;
  paint->paint = r;
  return paint->dc;
}

bool plEndPaint(PlWindow, const PlPaint* paint) {
  if (paint && paint->dc) plReleaseDC(nullptr, paint->dc);
  return true;
}

namespace {
// The shared handles: the system's own icon and arrow, which nothing frees.
char applicationIcon, arrowCursor;
}  // namespace

PlIcon plLoadApplicationIcon() { return reinterpret_cast<PlIcon>(&applicationIcon); }

PlCursor plLoadArrowCursor() { return reinterpret_cast<PlCursor>(&arrowCursor); }

bool plDestroyIcon(PlIcon icon) {
  if (icon == plLoadApplicationIcon()) return true;  // a shared icon stays
  fail(PL_ERROR_INVALID_ICON_HANDLE);
  return false;
}
