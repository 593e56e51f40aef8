// The program's entry: read the command line, start the framework, run the one scene until its
// window is closed, shut the framework down.
#include <cstdio>

#include "app/options.h"
#include "app/scene.h"
#include "app/scene_window.h"
#include "app/seed.h"
#include "platform/draw.h"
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

// --help and --version: the text on stdout; 1 when it could not be written whole.
int printed(const char* text) {
  const bool written = std::fputs(text, stdout) >= 0;
  return std::fflush(stdout) == 0 && written ? 0 : 1;
}

}  // namespace

int WinMain(PlInstance instance, PlInstance, char* commandLine, int) {
  ProgramOptions options;
  char problem[256];
  if (!parseProgramOptions(commandLine, &options, problem, sizeof problem)) {
    std::fprintf(stderr, "orbwick: %s\n", problem);
    return 2;
  }
  if (options.help) return printed(kProgramUsage);
  if (options.version) return printed("orbwick " ORB_VERSION "\n");
  if (options.seed.given) {
    const uint32_t seed = resolveSeed(options.seed);
    if (options.seed.random) std::fprintf(stderr, "orbwick: seed %u\n", seed);
    seedLayout(seed);
  }
  // One frame per display refresh unless asked otherwise: the loop itself presents as often as
  // it passes.
  plSetSwapInterval(options.unpaced ? 0 : 1);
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
      if (options.fullscreen) static_cast<SceneWindow*>(scene.window)->SetFullscreen(true);
      kxRun(1);
      if (plIsWindow(shown)) delete scene.window;
    }
  }
  kxShutdown();
  return result;
}
