// Start-up and shutdown of the framework.
#include "window/startup.h"

#include "core/mem.h"
#include "core/scheduler.h"
#include "draw/font.h"
#include "platform/shell.h"
#include "platform/types.h"
#include "window/dialog.h"
#include "window/window.h"

int32_t kxStartCount = 0;
PlInstance kxInstance = nullptr;

namespace {
// Window classes up to the 95 set, the extended combo box and the rebar.
constexpr uint32_t kCommonControlClasses = 0xFF | 0x200 | 0x400;
}  // namespace

void kxStartup(PlInstance instance) {
  if (++kxStartCount != 1) return;
  kxInstance = instance;
  kxMemInit();
  RegisterWindowClass(instance);
  RegisterDialogClass(instance);
  const PlCommonControlsInit init = {sizeof(PlCommonControlsInit), kCommonControlClasses};
  plInitCommonControls(&init);
}

void kxShutdown() {
  if (--kxStartCount != 0) return;
  // Fonts give their memory back to the memory manager, so they go before it stops.
  kxDestroyFonts();
  kxMemShutdown();
  kxInstance = nullptr;
  // Callbacks live on the general heap: deleting them after the memory manager is safe.
  for (uint32_t i = 0; i < kxCallbackList.Count(); ++i) delete kxCallbackList[i];
  kxCallbackList.Clear();
}
