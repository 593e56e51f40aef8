// The web driver: a page's canvas, for the program compiled to WebAssembly. The page has one
// window, the canvas, without a frame: its client is the canvas's size in CSS pixels, which the
// page lays out, so the window is not placed or sized from here; a new canvas size comes as a
// size event, and the page's keys as key events. A present puts the block's pixels on the
// canvas with full alpha (the bitmap's alpha byte is not the page's business). The clock is the
// page's performance.now(), and nothing sleeps: the page's display refresh runs the main loop's
// passes (takeLoop), one per refresh, so the loop never holds the page. A page has no outline
// fonts: faces are refused, as on a display without fonts. The message box is a line of text in
// the page, and a line of the console.
#include "platform/driver.h"

#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>

#include <cstdio>
#include <vector>

#include "platform/web/opaque_rgba.h"
#include "platform/web/shell.h"

namespace {

PlWindow canvasWindow = nullptr;  // the one window, on the canvas; null while there is none
int32_t toldWidth = 0, toldHeight = 0;  // the client size the model was last given
std::vector<uint32_t> rgba;             // the block being presented, as the canvas takes it

bool (*loopPass)(void*) = nullptr;  // the main loop's pass, once the page runs it
void* loopContext = nullptr;

bool open(std::string* problem) {
  if (shellHasCanvas()) return true;
  *problem = "The page has no canvas of id \"orbwick\" to draw on.";
  return false;
}
void close() { canvasWindow = nullptr; }
// The refresh rate is the page's own: its refresh runs the passes, so none is told here.
PlDisplayInfo display() { return PlDisplayInfo{32, 0, 0, false}; }

bool createWindow(PlWindow window, const PlWindowPlan& plan, std::string* problem) {
  if (plan.foreign) {
    *problem = "A page has no windows of other programs.";
    return false;
  }
  if (canvasWindow) {
    *problem = "The page has one canvas, and a window is shown on it already.";
    return false;
  }
  canvasWindow = window;
  shellCanvasSize(&toldWidth, &toldHeight);
  return true;
}
void destroyWindow(PlWindow window) {
  if (window == canvasWindow) canvasWindow = nullptr;
}
// The page lays the canvas out: it is not shown, hidden or placed from here. Fullscreen is the
// canvas covering the screen, which the browser grants after a key of the page.
void showWindow(PlWindow window, PlShow how) {
  if (window != canvasWindow) return;
  if (how == PlShow::Fullscreen) shellFullscreen(1);
  if (how == PlShow::Windowed) shellFullscreen(0);
}
void placeWindow(PlWindow, const PlRect&) {}

// Hidden while the page cannot be seen. Its presents keep the display's pace by themselves: the
// page runs one pass per refresh.
PlFrame frame(PlWindow window) {
  if (window != canvasWindow) return PlFrame{PlRect{0, 0, 0, 0}, 0, 0, true, false};
  return PlFrame{PlRect{0, 0, toldWidth, toldHeight}, toldWidth, toldHeight, shellHidden() != 0,
                 true};
}

// Events never wait: the page gets control back at the end of every pass. A page's events are
// a new canvas size, which the window's frame tells from then on, and its keys.
bool nextEvent(PlEvent* event, uint32_t) {
  if (!canvasWindow) return false;
  *event = PlEvent{};
  event->window = canvasWindow;
  int32_t width = 0, height = 0;
  shellCanvasSize(&width, &height);
  if (width != toldWidth || height != toldHeight) {
    toldWidth = width;
    toldHeight = height;
    event->kind = PlEventKind::Size;
    return true;
  }
  int32_t key = 0, flags = 0;
  if (!shellNextKey(&key, &flags)) return false;
  event->kind = PlEventKind::Key;
  event->key = static_cast<uint32_t>(key);
  event->down = (flags & kKeyDown) != 0;
  event->repeat = (flags & kKeyRepeat) != 0;
  event->alt = (flags & kKeyAlt) != 0;
  event->control = (flags & kKeyControl) != 0;
  event->shift = (flags & kKeyShift) != 0;
  return true;
}

bool present(PlWindow window, const PlPicture& picture, const PlRect& source, int32_t x,
             int32_t y) {
  if (window != canvasWindow) return false;
  const int32_t width = source.right - source.left, height = source.bottom - source.top;
  if (width <= 0 || height <= 0) return true;
  rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int32_t row = 0; row < height; ++row) {
    const uint32_t* from = picture.top + (source.top + row) * picture.pitch + source.left;
    webOpaqueRgba(from, rgba.data() + static_cast<size_t>(row) * static_cast<size_t>(width),
                  static_cast<size_t>(width));
  }
  shellPresent(rgba.data(), width, height, x, y, toldWidth, toldHeight);
  return true;
}

// The canvas takes a copy at once: the model's own memory does, and there is nothing to wait for.
void* newPixels(int32_t, int32_t, uint32_t**) { return nullptr; }
void freePixels(void*) {}
void settle() {}

int64_t nanoseconds() { return static_cast<int64_t>(shellNow() * 1e6); }
// A page cannot sleep without holding up everything else on it; its refresh paces the loop.
void sleep(uint32_t) {}

PlFace openFace(const PlLogFont&, std::string* problem) {
  *problem = "The page has no outline fonts.";
  return nullptr;
}
void closeFace(PlFace) {}
uint32_t glyph(PlFace, uint32_t, const PlMat2&, PlGlyphMetrics*, uint32_t, void*) {
  return PL_GDI_ERROR;
}
void kerningPairs(PlFace, std::vector<PlKerningPair>* pairs) { pairs->clear(); }

void messageBox(PlWindow, const char* text, const char* caption, uint32_t) {
  std::string line = std::string(caption) + ": " + text;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  std::fprintf(stderr, "%s\n", line.c_str());
  shellMessage(line.c_str());
}

// The page's refresh runs the passes from now on (orbwick_pass); the program's entry is left
// for the page's event loop, its frames (and what they hold) kept as they are.
bool takeLoop(bool (*pass)(void*), void* context) {
  loopPass = pass;
  loopContext = context;
  shellStart();
  emscripten_unwind_to_js_event_loop();
}

}  // namespace

extern "C" {
// One pass of the main loop, called by the page: non-zero while the loop goes on.
EMSCRIPTEN_KEEPALIVE int orbwick_pass() {
  if (!loopPass) return 0;
  if (loopPass(loopContext)) return 1;
  loopPass = nullptr;
  return 0;
}
}  // extern "C"

extern const PlDriver plLinkedDriver = {
    "web",       open,  close,     display,   createWindow, destroyWindow, showWindow,
    placeWindow, frame, nextEvent, present,   newPixels,    freePixels,    settle,
    nanoseconds, sleep, openFace,  closeFace, glyph,        kerningPairs,  messageBox,
    takeLoop,
};
