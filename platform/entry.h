// The program's entry point, which the layer's process entry calls, and the layer's end.
#pragma once

#include "platform/types.h"

// Defined by the program; called by the layer's process entry.
int WinMain(PlInstance instance, PlInstance previous, char* commandLine, int showState);

// Destroys the windows and drawing objects left, empties the queue and the classes, and closes
// the display: the process entry calls it after WinMain. The model may be used again after it.
void plShutdown();
