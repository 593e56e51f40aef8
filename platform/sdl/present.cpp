// How a window's pixels reach the screen on the SDL2 driver. On X screens of 15 to 24 bits, an
// MIT-SHM image of the backend's own, whose puts the program does not wait for
// (shared_images.cpp); where the display offers no shared memory, SDL's window surface without
// the GPU, which SDL draws in software there. On Wayland, wl_shm buffers of the backend's own on
// SDL's surface (wayland_shm.cpp). Where SDL has no software surface and none of those works (a
// 30-bit X screen, a compositor without wl_shm), the same window surface, which SDL then streams
// through a texture of its renderer, so the screen shows exactly the surface's pixels. When SDL gives no window surface (the user
// turned its GPU streaming off, or it failed), a renderer of the window's own with a streaming
// texture. On X screens of 8 bits or fewer, which SDL cannot draw on, the window shows an image
// of colour-map entries: each pixel becomes the nearest colour of a colour cube with a grey ramp,
// allocated in the window's colour map.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/sdl/faults.h"
#include "platform/sdl/internal.h"
#include "platform/sdl/shared_images.h"
#include "platform/sdl/wayland_shm.h"

namespace sdlbackend {
namespace {

constexpr int32_t kDibDepth = 32;      // what the screen counts as before any window exists
constexpr int32_t kPaletteDepth = 8;   // screens of this depth or fewer take the palette path
constexpr int32_t kSharedLeast = 15;   // screens of these depths take shared images
constexpr int32_t kSharedMost = 24;
constexpr int kCubeLevels = 6;         // levels of red, green and blue in the colour cube
constexpr int kGreyLevels = 16;        // levels of the grey ramp: 0x00, 0x11, ... 0xFF
constexpr int kLookupBits = 5;         // bits of each channel the colour lookup tells apart

// Of the X screen once video is up, then of the screen of the last window made; 0 before.
int32_t depth = 0;

// The colours allocated on a palette screen and, for every colour of 15 bits, the entry that
// comes nearest.
struct Palette {
  Display* display = nullptr;
  Colormap colormap = 0;
  std::vector<uint8_t> lookup;
};
Palette palette;

// A window on a palette screen: its pixels as colour-map entries, put into the window with
// XPutImage.
struct MappedWindow {
  Display* display;
  ::Window window;
  Visual* visual;
  int depth;
  GC gc;
  std::vector<uint8_t> pixels;
  int width, height;
};
std::map<SDL_Window*, MappedWindow>& mappedWindows() {
  static std::map<SDL_Window*, MappedWindow> map;
  return map;
}

// A window shown through a streaming texture of its own renderer; its pixels are kept here.
struct StreamedWindow {
  SDL_Renderer* renderer;
  SDL_Texture* texture;
  std::vector<uint32_t> pixels;
  int width, height;
};
std::map<SDL_Window*, StreamedWindow>& streamedWindows() {
  static std::map<SDL_Window*, StreamedWindow> map;
  return map;
}

// The streamed window's pixels at the window's size: a new texture after a size change.
bool streamedCanvas(SDL_Window* window, StreamedWindow& s, Canvas* canvas) {
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  if (width != s.width || height != s.height || !s.texture) {
    if (s.texture) SDL_DestroyTexture(s.texture);
    s.texture = faultHere("SDL_CreateTexture")
                    ? nullptr
                    : SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_XRGB8888,
                                        SDL_TEXTUREACCESS_STREAMING, width, height);
    s.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    s.width = width;
    s.height = height;
  }
  *canvas = Canvas{reinterpret_cast<uint8_t*>(s.pixels.data()), width * 4, width, height,
                   SDL_PIXELFORMAT_XRGB8888};
  return s.texture != nullptr;
}

void showStreamed(StreamedWindow& s, const SDL_Rect& rect) {
  const uint32_t* first = s.pixels.data() + static_cast<size_t>(rect.y) * s.width + rect.x;
  SDL_UpdateTexture(s.texture, &rect, first, s.width * 4);
  SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
  SDL_RenderPresent(s.renderer);
}

bool x11Of(SDL_Window* window, SDL_SysWMinfo* info) {
  SDL_VERSION(&info->version);
  return SDL_GetWindowWMInfo(window, info) && info->subsystem == SDL_SYSWM_X11;
}

// Allocates the cube and the ramp in `colormap` and fills the lookup; false when no colour
// could be had.
bool allocatePalette(Display* display, Colormap colormap) {
  struct Entry {
    int r, g, b;
    unsigned long pixel;
  };
  std::vector<Entry> entries;
  auto allocate = [&](int r, int g, int b) {
    XColor c{};
    c.red = static_cast<unsigned short>(r * 257);
    c.green = static_cast<unsigned short>(g * 257);
    c.blue = static_cast<unsigned short>(b * 257);
    c.flags = DoRed | DoGreen | DoBlue;
    if (XAllocColor(display, colormap, &c))
      entries.push_back(Entry{c.red >> 8, c.green >> 8, c.blue >> 8, c.pixel});
  };
  // The greys first: a colour map that other programs share may run out before the cube ends.
  for (int i = 0; i < kGreyLevels; ++i) allocate(i * 17, i * 17, i * 17);
  for (int r = 0; r < kCubeLevels; ++r)
    for (int g = 0; g < kCubeLevels; ++g)
      for (int b = 0; b < kCubeLevels; ++b)
        allocate(r * 255 / (kCubeLevels - 1), g * 255 / (kCubeLevels - 1),
                 b * 255 / (kCubeLevels - 1));
  if (entries.empty()) return false;
  const int levels = 1 << kLookupBits;
  palette.lookup.assign(static_cast<size_t>(levels) * levels * levels, 0);
  auto middle = [](int v) { return (v << (8 - kLookupBits)) | (v >> (2 * kLookupBits - 8)); };
  for (int r = 0; r < levels; ++r)
    for (int g = 0; g < levels; ++g)
      for (int b = 0; b < levels; ++b) {
        long best = -1;
        for (const Entry& e : entries) {
          long dr = e.r - middle(r), dg = e.g - middle(g), db = e.b - middle(b);
          long d = dr * dr + dg * dg + db * db;
          if (best < 0 || d < best) {
            best = d;
            palette.lookup[static_cast<size_t>((r * levels + g) * levels + b)] =
                static_cast<uint8_t>(e.pixel);
          }
        }
      }
  palette.display = display;
  palette.colormap = colormap;
  return true;
}

// Makes `window` a mapped window of its palette screen; false with the reason when it cannot.
bool prepareMapped(SDL_Window* window, const SDL_SysWMinfo& info, std::string* problem) {
  Display* display = info.info.x11.display;
  ::Window xwindow = info.info.x11.window;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, xwindow, &attributes)) {
    *problem = "the X server does not describe the window.";
    return false;
  }
  // One byte a pixel in the X server's images too: how screens of 8 bits keep them, and some of
  // fewer bits.
  int formats = 0;
  bool bytePixels = false;
  if (XPixmapFormatValues* list = XListPixmapFormats(display, &formats)) {
    for (int i = 0; i < formats; ++i)
      if (list[i].depth == attributes.depth) bytePixels = list[i].bits_per_pixel == 8;
    XFree(list);
  }
  if (!bytePixels) {
    *problem = "the X server packs several pixels of this screen into a byte.";
    return false;
  }
  // The screen's own colour map is the one shown when no window manager installs others.
  const int screen = XScreenNumberOfScreen(attributes.screen);
  Colormap colormap = attributes.colormap;
  if (attributes.visual == DefaultVisual(display, screen)) {
    colormap = DefaultColormap(display, screen);
    XSetWindowColormap(display, xwindow, colormap);
  }
  if (palette.display != display || palette.colormap != colormap) {
    if (!allocatePalette(display, colormap)) {
      *problem = "no colour could be allocated in the window's colour map.";
      return false;
    }
  }
  GC gc = XCreateGC(display, xwindow, 0, nullptr);
  if (!gc) {
    *problem = "the X server made no graphics context for the window.";
    return false;
  }
  mappedWindows()[window] =
      MappedWindow{display, xwindow, attributes.visual, attributes.depth, gc, {}, 0, 0};
  return true;
}

}  // namespace

void choosePresenting() {
  const char* driver = SDL_GetCurrentVideoDriver();
  SDL_DisplayMode mode;
  const bool x11 = driver && std::strcmp(driver, "x11") == 0;
  // SDL tells neither the depth of an X screen it cannot draw on nor its visuals; on a palette
  // screen windows take the screen's own visual, and with it the screen's colour map.
  if (x11) {
    if (Display* display = XOpenDisplay(nullptr)) {
      const int screen = DefaultScreen(display);
      depth = DefaultDepth(display, screen);
      if (depth <= kPaletteDepth)
        SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID,
                    std::to_string(XVisualIDFromVisual(DefaultVisual(display, screen))).c_str());
      XCloseDisplay(display);
    }
  }
  const bool x11Software = x11 && SDL_GetDesktopDisplayMode(0, &mode) == 0 &&
                           SDL_BITSPERPIXEL(mode.format) >= 15;
  const bool invisible = driver && invisibleDriver(driver);
  // SDL reads this once, when the first window surface is asked for.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, x11Software || invisible ? "0" : "1");
}

bool preparePresenting(SDL_Window* window, bool paced, std::string* problem) {
  // SDL reads it as each renderer is made, SDL's own for a window surface included.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, paced ? "1" : "0");
  SDL_SysWMinfo info;
  if (x11Of(window, &info)) {
    XWindowAttributes attributes;
    const bool described =
        XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes);
    if (described) depth = attributes.depth;
    if (depth > 0 && depth <= kPaletteDepth) return prepareMapped(window, info, problem);
    if (described && depth >= kSharedLeast && depth <= kSharedMost &&
        shareWindow(window, info, attributes))
      return true;
  } else {
    const int bits = SDL_BITSPERPIXEL(SDL_GetWindowPixelFormat(window));
    depth = bits > 0 ? bits : kDibDepth;
    if (shmWindow(window)) {
      if (paced) watchWaylandFrames(window);
      return true;
    }
  }
  if (!faultHere("SDL_GetWindowSurface") && SDL_GetWindowSurface(window)) {
    if (paced) watchWaylandFrames(window);
    return true;
  }
  const char* reason = SDL_GetError();
  std::string noSurface = reason && *reason ? reason : "SDL offers none here";
  if (SDL_Renderer* renderer =
          faultHere("SDL_CreateRenderer") ? nullptr : SDL_CreateRenderer(window, -1, 0)) {
    streamedWindows()[window] = StreamedWindow{renderer, nullptr, {}, 0, 0};
    if (paced) watchWaylandFrames(window);
    return true;
  }
  *problem = std::string("SDL shows no picture in a window on this display (") +
             SDL_GetCurrentVideoDriver() + " driver, " + std::to_string(depth) +
             "-bit screen): no window surface (" + noSurface + ") and no renderer (" +
             SDL_GetError() + ").";
  return false;
}

void endPresenting(SDL_Window* window) {
  forgetWaylandFrames(window);
  unshmWindow(window);
  unshareWindow(window);
  auto streamed = streamedWindows().find(window);
  if (streamed != streamedWindows().end()) {
    if (streamed->second.texture) SDL_DestroyTexture(streamed->second.texture);
    SDL_DestroyRenderer(streamed->second.renderer);
    streamedWindows().erase(streamed);
  }
  auto it = mappedWindows().find(window);
  if (it == mappedWindows().end()) return;
  XFreeGC(it->second.display, it->second.gc);
  mappedWindows().erase(it);
}

int32_t screenDepth() { return depth > 0 ? depth : kDibDepth; }

bool windowCanvas(SDL_Window* window, Canvas* canvas) {
  auto it = mappedWindows().find(window);
  if (it != mappedWindows().end()) {
    MappedWindow& m = it->second;
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    if (width != m.width || height != m.height) {
      m.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
      m.width = width;
      m.height = height;
    }
    *canvas = Canvas{m.pixels.data(), width, width, height, SDL_PIXELFORMAT_INDEX8};
    return !m.pixels.empty();
  }
  auto streamed = streamedWindows().find(window);
  if (streamed != streamedWindows().end()) return streamedCanvas(window, streamed->second, canvas);
  if (sharedCanvas(window, canvas)) return true;
  SDL_Surface* surface =
      faultHere("SDL_GetWindowSurface") ? nullptr : SDL_GetWindowSurface(window);
  if (!surface) return false;
  *canvas = Canvas{static_cast<uint8_t*>(surface->pixels), surface->pitch, surface->w, surface->h,
                   surface->format->format};
  return true;
}

bool presentsInStep(SDL_Window* window) {
  if (waylandPaced(window)) return false;  // the frame callbacks pace it (wayland_frames.cpp)
  auto streamed = streamedWindows().find(window);
  SDL_Renderer* renderer = streamed != streamedWindows().end() ? streamed->second.renderer
                           : mappedWindows().count(window) || sharedWindow(window) ||
                                   shownThroughShm(window)
                               ? nullptr
                               : SDL_GetRenderer(window);  // a window surface's own, if any
  SDL_RendererInfo info;
  return renderer && SDL_GetRendererInfo(renderer, &info) == 0 &&
         (info.flags & SDL_RENDERER_PRESENTVSYNC);
}

void showCanvas(SDL_Window* window, const SDL_Rect& rect) {
  if (!window || rect.w <= 0 || rect.h <= 0) return;
  askForWaylandFrame(window);
  auto streamed = streamedWindows().find(window);
  if (streamed != streamedWindows().end()) {
    showStreamed(streamed->second, rect);
    return;
  }
  if (showShared(window, rect)) return;
  auto it = mappedWindows().find(window);
  if (it == mappedWindows().end()) {
    if (!faultHere("SDL_UpdateWindowSurfaceRects")) SDL_UpdateWindowSurfaceRects(window, &rect, 1);
    return;
  }
  MappedWindow& m = it->second;
  XImage* image = XCreateImage(m.display, m.visual, static_cast<unsigned>(m.depth), ZPixmap, 0,
                               reinterpret_cast<char*>(m.pixels.data()),
                               static_cast<unsigned>(m.width), static_cast<unsigned>(m.height), 8,
                               m.width);
  if (!image) return;
  XPutImage(m.display, m.window, m.gc, image, rect.x, rect.y, rect.x, rect.y,
            static_cast<unsigned>(rect.w), static_cast<unsigned>(rect.h));
  image->data = nullptr;  // the pixels stay the window's
  XDestroyImage(image);
  XFlush(m.display);
}

void mapToPalette(const uint8_t* from, uint8_t* to, int32_t count) {
  constexpr int shift = 8 - kLookupBits;
  for (int32_t i = 0; i < count; ++i, from += 4) {
    // Bytes in memory: blue, green, red, unused.
    const size_t index = ((static_cast<size_t>(from[2] >> shift) << kLookupBits |
                           static_cast<size_t>(from[1] >> shift))
                          << kLookupBits) |
                         static_cast<size_t>(from[0] >> shift);
    to[i] = palette.lookup[index];
  }
}

bool present(PlWindow window, const PlPicture& picture, const PlRect& source, int32_t x,
             int32_t y) {
  SDL_Window* sdl = sdlWindowOf(window);
  if (!sdl) return false;
  // A bitmap whose memory the server shares goes to the window without a copy.
  if (presentShared(sdl, picture, source, x, y)) return true;
  if (shownThroughShm(sdl)) return presentShm(sdl, picture, source, x, y);
  Canvas canvas;
  if (!windowCanvas(sdl, &canvas)) return false;
  // The model clipped the block to the client; the canvas may still be of another size (a
  // resize the window manager made and the model has not yet been told of).
  const int32_t width = std::min(source.right - source.left, canvas.width - x);
  const int32_t height = std::min(source.bottom - source.top, canvas.height - y);
  if (width <= 0 || height <= 0) return true;
  const bool same =
      canvas.format == SDL_PIXELFORMAT_XRGB8888 || canvas.format == SDL_PIXELFORMAT_ARGB8888;
  const int bytes = SDL_BYTESPERPIXEL(canvas.format);
  for (int32_t row = 0; row < height; ++row) {
    const uint32_t* from = picture.top + (source.top + row) * picture.pitch + source.left;
    uint8_t* to = canvas.pixels + static_cast<ptrdiff_t>(y + row) * canvas.pitch + x * bytes;
    if (same)
      std::memcpy(to, from, static_cast<size_t>(width) * 4);
    else if (canvas.format == SDL_PIXELFORMAT_INDEX8)
      mapToPalette(reinterpret_cast<const uint8_t*>(from), to, width);
    else
      SDL_ConvertPixels(width, 1, SDL_PIXELFORMAT_XRGB8888, from, width * 4, canvas.format, to,
                        canvas.pitch);
  }
  showCanvas(sdl, SDL_Rect{x, y, width, height});
  return true;
}

}  // namespace sdlbackend
