// The program's entry: start the framework, run the one scene until its window is closed, shut
// the framework down.
#include "app/scene.h"
#include "platform/entry.h"
#include "platform/types.h"
#include "platform/windows.h"
#include "window/drawable.h"
#include "window/startup.h"
#include "window/window.h"

namespace {

// Without a system window nothing would ever end the main loop, and nothing would ever free the
// window object (which owns the bitmap) or, when the window object itself is missing, the
// bitmap. The entry releases them and reports the failure.
void releaseUnshown(DiscScene& scene) {
  if (scene.window) {
    delete scene.window;
  } else if (scene.bitmap) {
    scene.bitmap->Destroy();
  }
}

}  // namespace

int WinMain(PlInstance instance, PlInstance, char*, int) {
  kxStartup(instance);
  int result = 0;
  {
    DiscScene scene;
    if (!scene.window || !scene.window->SystemWindow()) {
      releaseUnshown(scene);
      result = 1;
    } else {
      // The loop ends when the window is destroyed (window and bitmap are gone then) or on a
      // quit message while it still lives: then the window, with its bitmap, is released here.
      // No window is made during the loop, so its handle names it exactly while it lives.
      const PlWindow shown = scene.window->SystemWindow();
      kxRun(1);
      if (plIsWindow(shown)) delete scene.window;
    }
  }
  kxShutdown();
  return result;
}
