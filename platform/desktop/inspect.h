// What the desktop model holds, for tests and tools that look into it, and its end: the counts
// of drawing objects and contexts (as the desktop system's resource counts), what a window is,
// the messages waiting, and putting the whole model back to its start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/types.h"

namespace desktop {

int32_t liveObjects();   // bitmaps and fonts made and not yet deleted
int32_t liveContexts();  // memory, window and screen contexts not yet deleted or released
size_t queueLength();    // posted and input messages waiting, and a quit request

struct WindowState {
  std::string className;
  std::string caption;
  uint32_t style, exStyle;
  bool visible, foreground;
};
// False for a window that does not exist (any more).
bool windowState(PlWindow window, WindowState* out);

}  // namespace desktop
