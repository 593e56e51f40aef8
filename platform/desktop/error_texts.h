// The system's text for each last-error code the model sets.
#pragma once

#include <cstdint>

// Null for a code the system has no text for.
const char* plErrorText(uint32_t code);
