// Time: the monotonic high-resolution counter and sleeping.
#pragma once

#include <cstdint>

// C linkage: the seam has C names, which tests can wrap when they link.
extern "C" {

int64_t plQueryCounter();    // monotonic high-resolution tick count
int64_t plQueryFrequency();  // ticks per second
void plSleep(uint32_t milliseconds);

}  // extern "C"
