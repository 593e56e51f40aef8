// The shell's notification area and the common controls.
#pragma once

#include "platform/types.h"

// C linkage: the seam has C names, which tests can wrap when they link.
extern "C" {

// Shell and common controls.
struct PlNotifyIconData {
  uint32_t size;  // 88 in the first form of the record
  PlWindow window;
  uintptr_t id;  // unique per window object: the object's address
  uint32_t flags;
  uint32_t callbackMessage;
  PlIcon icon;
  char tip[64];
};
bool plShellNotifyIcon(uint32_t request, const PlNotifyIconData* data);

struct PlCommonControlsInit {
  uint32_t size;
  uint32_t classes;
};
bool plInitCommonControls(const PlCommonControlsInit* init);

}  // extern "C"
