// Start-up and shutdown of the framework as a whole: the module instance, the memory manager,
// the window classes and the common controls on the way in; fonts, memory manager and leftover
// scheduler callbacks on the way out. Only the outermost pair of calls does the work.
#pragma once

#include <cstdint>

#include "platform/types.h"

extern int32_t kxStartCount;   // start-ups not yet matched by a shutdown
extern PlInstance kxInstance;  // the module instance; null outside start-up and shutdown

void kxStartup(PlInstance instance);
void kxShutdown();
