// The headless driver: a display in memory, for tools and tests. Windows are rectangles with a
// fixed frame on a screen of a fixed size, and there are no windows of other programs; a
// present has nothing to copy into, since nothing shows the picture, and no event comes by
// itself, so nothing ever waits for one (a paced present included); the clock is the system's
// monotonic one; glyphs are synthetic, by the code and the cell height; the message box is
// shown nowhere.
#include "platform/driver.h"

#include <time.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/headless/headless.h"

namespace {

struct Frame {
  PlRect outer;
  PlRect insets;  // left, top, right, bottom
  bool shown;  // shown and not minimised
  bool fullscreen;
  PlRect windowedOuter, windowedInsets;  // before fullscreen
};
std::map<PlWindow, Frame> windows;
PlRect frameInsets = {8, 31, 8, 8};
int32_t screenWidth = 1920, screenHeight = 1080;

bool open(std::string*) { return true; }
void close() { windows.clear(); }
PlDisplayInfo display() { return PlDisplayInfo{32, 0, 0, false}; }

bool createWindow(PlWindow window, const PlWindowPlan& plan, std::string* problem) {
  if (plan.foreign) {
    *problem = "The display in memory has no windows of other programs.";
    return false;
  }
  windows[window] =
      Frame{plan.outer, plan.popup ? PlRect{0, 0, 0, 0} : frameInsets, false, false, {}, {}};
  return true;
}
void destroyWindow(PlWindow window) { windows.erase(window); }

// Fullscreen covers the screen without a frame; windowed puts back what was before. A window
// hidden or minimised shows nothing.
void showWindow(PlWindow window, PlShow how) {
  auto it = windows.find(window);
  if (it == windows.end()) return;
  Frame& f = it->second;
  if (how == PlShow::Hide || how == PlShow::Minimize)
    f.shown = false;
  else if (how == PlShow::Normal || how == PlShow::Maximize)
    f.shown = true;
  if (how == PlShow::Fullscreen && !f.fullscreen) {
    f.windowedOuter = f.outer;
    f.windowedInsets = f.insets;
    f.outer = PlRect{0, 0, screenWidth, screenHeight};
    f.insets = PlRect{0, 0, 0, 0};
    f.fullscreen = true;
  } else if (how == PlShow::Windowed && f.fullscreen) {
    f.outer = f.windowedOuter;
    f.insets = f.windowedInsets;
    f.fullscreen = false;
  }
}
void placeWindow(PlWindow window, const PlRect& outer) {
  auto it = windows.find(window);
  if (it != windows.end()) it->second.outer = outer;
}

PlFrame frame(PlWindow window) {
  auto it = windows.find(window);
  if (it == windows.end()) return PlFrame{PlRect{0, 0, 0, 0}, 0, 0, true, false};
  const Frame& f = it->second;
  const int32_t width = f.outer.right - f.outer.left - f.insets.left - f.insets.right;
  const int32_t height = f.outer.bottom - f.outer.top - f.insets.top - f.insets.bottom;
  return PlFrame{f.outer, std::max(0, width), std::max(0, height), !f.shown, false};
}

bool nextEvent(PlEvent*, uint32_t) { return false; }
bool present(PlWindow, const PlPicture&, const PlRect&, int32_t, int32_t) { return true; }
void* newPixels(int32_t, int32_t, uint32_t**) { return nullptr; }
void freePixels(void*) {}
void settle() {}

int64_t nanoseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

void sleep(uint32_t milliseconds) {
  timespec span{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>(milliseconds % 1000) * 1000000};
  while (nanosleep(&span, &span) != 0) {
  }
}

// A face is its cell height: a height of 0 asks for the default of 16.
PlFace openFace(const PlLogFont& request, std::string*) {
  const int32_t h = request.height == 0  ? 16
                    : request.height < 0 ? -request.height
                                         : request.height;
  return reinterpret_cast<PlFace>(static_cast<intptr_t>(h));
}
void closeFace(PlFace) {}
int32_t cellHeightOf(PlFace face) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(face)); }

// A glyph drawn for the code at the cell height: codes up to 32 and 127 are blank (a 1 x 1 black
// box, no bitmap); every other code has a black box of its own size that grows with the height,
// edges of 16 and the other levels inside; codes that are multiples of 6 reach below the
// baseline.
uint32_t glyph(PlFace face, uint32_t code, const PlMat2&, PlGlyphMetrics* metrics,
               uint32_t bufferSize, void* buffer) {
  const int32_t height = cellHeightOf(face);
  const int32_t advance = height / 4 > 0 ? height / 4 : 1;
  if (code <= 32 || code == 127) {
    *metrics = PlGlyphMetrics{1, 1, 0, 0, static_cast<int16_t>(advance), 0};
    return 0;
  }
  const int32_t ascent = (height * 4 + 2) / 5;
  const int32_t descent = height - ascent;
  const uint32_t w = 1 + static_cast<uint32_t>(height * static_cast<int32_t>(2 + code % 4) / 8);
  const uint32_t h = 1 + static_cast<uint32_t>(height * static_cast<int32_t>(4 + code % 4) / 10);
  const int32_t top = static_cast<int32_t>(h) < ascent ? static_cast<int32_t>(h) : ascent;
  const int32_t oy = code % 6 == 0 ? static_cast<int32_t>(h) - descent : top;
  const int32_t ox = static_cast<int32_t>(code % 3);
  const uint32_t pitch = (w + 3) & ~3u;
  const uint32_t size = pitch * h;
  if (buffer && bufferSize != 0) {
    if (bufferSize < size) return PL_GDI_ERROR;
    auto* out = static_cast<uint8_t*>(buffer);
    std::memset(out, 0, size);
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
        out[y * pitch + x] = static_cast<uint8_t>(edge ? 16 : (x * 3 + y * 5 + code) % 17);
      }
  }
  *metrics = PlGlyphMetrics{
      w, h, ox, oy, static_cast<int16_t>(ox + static_cast<int32_t>(w) + 1 + code % 2), 0};
  return size;
}

// Four pairs, (A, V), (V, A), (T, o), (L, T), each kerned by -cell height / 14 pixels.
void kerningPairs(PlFace face, std::vector<PlKerningPair>* pairs) {
  const int32_t amount = -(cellHeightOf(face) / 14);
  *pairs = {{'A', 'V', amount}, {'V', 'A', amount}, {'T', 'o', amount}, {'L', 'T', amount}};
}

void messageBox(PlWindow, const char*, const char*, uint32_t) {}

// Memory has no loop of its own: the model runs the passes.
bool takeLoop(bool (*)(void*), void*) { return false; }

}  // namespace

namespace headless {
void setFrameInsets(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  frameInsets = {left, top, right, bottom};
}
void setScreenSize(int32_t width, int32_t height) {
  screenWidth = width;
  screenHeight = height;
}
}  // namespace headless

extern const PlDriver plLinkedDriver = {
    "headless",  open,  close,     display,   createWindow, destroyWindow, showWindow,
    placeWindow, frame, nextEvent, present,   newPixels,    freePixels,    settle,
    nanoseconds, sleep, openFace,  closeFace, glyph,        kerningPairs,  messageBox,
    takeLoop,
};
