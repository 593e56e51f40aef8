// The window class "kxDialog": the same class record as "kxWindow" with a procedure that gives a
// dialog procedure's answers (1 handled, 0 not handled) and never calls a default procedure.
#pragma once

#include <cstdint>

#include "platform/types.h"

// Registers the class "kxDialog" for the module: the class atom, or 0.
uint16_t RegisterDialogClass(PlInstance instance);

PlResult DialogProc(PlWindow window, uint32_t message, PlWParam first, PlLParam second);
