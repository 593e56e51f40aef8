// The framework's result codes: what an operation that can fail answers. The tick of an
// application answers a delay in milliseconds instead (core/scheduler.h); where it hands on one of
// these codes, the code is read as that delay.
#pragma once

#include <cstdint>

enum kxResult : int32_t {
  kxOk = 0,             // done
  kxRefused = 1,        // the shell refused the request (the notification icon)
  kxNothingToDraw = 3,  // an empty rectangle, no window attached, or a window without a system one
  kxOutOfMemory = 4,    // memory ran out, or an object the operation needs is missing
};
