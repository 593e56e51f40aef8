// Locks and interlocked counts, implemented once for every backend.
#pragma once

#include <cstdint>

struct PlLock {
  void* impl;  // null until plLockInit
};
void plLockInit(PlLock* lock);
void plLockEnter(PlLock* lock);
void plLockLeave(PlLock* lock);
void plLockDelete(PlLock* lock);
int32_t plInterlockedIncrement(volatile int32_t* value);  // returns the new value
int32_t plInterlockedDecrement(volatile int32_t* value);
