// The program's entry point, which the layer's process entry calls, its main loop, and the
// layer's end.
#pragma once

#include "platform/types.h"

// Defined by the program; called by the layer's process entry.
int WinMain(PlInstance instance, PlInstance previous, char* commandLine, int showState);

// Runs the main loop: pass(context) until it answers false. Where the display's host must get
// control back between passes (a page, whose display refresh calls them), the host runs them
// from then on and this does not return: the program goes on in the host's loop, and what
// follows the loop in its entry does not run.
void plRunLoop(bool (*pass)(void* context), void* context);

// Destroys the windows and drawing objects left, empties the queue and the classes, and closes
// the display: the process entry calls it after WinMain. The model may be used again after it.
void plShutdown();
