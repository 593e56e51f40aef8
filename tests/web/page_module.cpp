// The page's module for the browser tests and the page's benchmark: the program's scene on the
// in-memory backend, run as the page runs a module: set up in main(), then one pass of the main
// loop (kxStep) per call of orbwick_pass(), after which the picture the window shows goes to
// the page's shell. The canvas's size is the window's client size.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <vector>

#include "app/scene.h"
#include "core/scheduler.h"
#include "platform/web/page/opaque_rgba.h"
#include "platform/web/page/shell.h"
#include "tests/support/headless_test.h"
#include "window/startup.h"
#include "window/window.h"

namespace {

DiscScene* scene = nullptr;  // lives as long as the page
PlWindow window = nullptr;
std::vector<uint32_t> shown;  // the picture as the canvas takes it

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int orbwick_pass() {
  const bool goesOn = kxStep(0);
  headless::clearCalls();  // the backend's record of calls is for tests; a page keeps none
  int32_t width = 0, height = 0;
  const std::vector<uint32_t>& pixels = headless::windowPixels(window, &width, &height);
  if (width > 0 && height > 0) {
    shown.resize(pixels.size());
    webOpaqueRgba(pixels.data(), shown.data(), pixels.size());
    shellPresent(shown.data(), width, height);
  }
  return goesOn ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void orbwick_resize(int width, int height) {
  headless::userResize(window, width, height);
}

}  // extern "C"

int main() {
  kxStartup(nullptr);
  scene = new DiscScene();
  window = scene->window ? scene->window->SystemWindow() : nullptr;
  if (!window) {
    shellMessage("Orbwick could not make its window.");
    return 1;
  }
  int32_t width = 0, height = 0;
  shellCanvasSize(&width, &height);
  headless::userResize(window, width, height);
  return 0;
}
