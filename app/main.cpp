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

// Runs the scene's loop until its window is closed; 1 when it has no window to run in.
int runScene(DiscScene& scene, bool fullscreen) {
  if (!scene.window || !scene.window->SystemWindow()) {
    releaseUnshown(scene);
    return 1;
  }
  // The loop ends when the window is destroyed (window and bitmap are gone then) or on a quit
  // message while it still lives: then the window, with its bitmap, is released here. No
  // window is made during the loop, so its handle names it exactly while it lives.
  const PlWindow shown = scene.window->SystemWindow();
  if (fullscreen) static_cast<SceneWindow*>(scene.window)->SetFullscreen(true);
  kxRun(1);
  if (plIsWindow(shown)) delete scene.window;
  return 0;
}

// The one line for a window of another program that could not be had.
void reportUnattached(const ProgramOptions& options) {
  char* text = plFormatSystemMessage(PL_FORMAT_MESSAGE_FLAGS, plGetLastError(),
                                     PL_LANG_USER_DEFAULT);
  if (options.root)
    std::fprintf(stderr, "orbwick: --root: %s\n", text ? text : "no window to draw into.");
  else
    std::fprintf(stderr, "orbwick: --window-id 0x%llx: %s\n",
                 static_cast<unsigned long long>(options.windowId),
                 text ? text : "no window to draw into.");
  plFreeText(text);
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
  if (options.root || options.windowIdGiven) {
    // Another program's window: one that cannot be had is a fault of the command line.
    if (const PlWindow foreign = plAttachWindow("kxWindow", options.root ? 0 : options.windowId)) {
      DiscScene scene(foreign);
      if (!scene.window) plDestroyWindow(foreign);
      result = runScene(scene, false);
    } else {
      reportUnattached(options);
      result = 2;
    }
  } else {
    DiscScene scene;
    result = runScene(scene, options.fullscreen);
  }
  kxShutdown();
  return result;
}
