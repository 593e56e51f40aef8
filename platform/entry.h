// The program's entry point, which the layer's process entry calls.
#pragma once

#include "platform/types.h"

// Defined by the program; called by the layer's process entry.
int WinMain(PlInstance instance, PlInstance previous, char* commandLine, int showState);
