// What a window's handlers answer and what they hand on: the two framework results (handled,
// default processing) and the event record given to HandleEvent for key and other messages.
#pragma once

#include <cstdint>

#include "platform/types.h"

// Handled: the window procedure answers 1. Default: the default window procedure runs. Any other
// value goes back to the system unchanged.
constexpr PlResult kxHandled = 1000000;
constexpr PlResult kxDefault = 1000001;

struct kxEvent {
  uint32_t message;
  PlWParam first;
  PlLParam second;
  int32_t reserved[2];  // always 0
};
