// Locks and interlocked counters. A lock that was never initialised (or was deleted) is a no-op,
// as the memory manager's lock is before start-up and after shutdown.
#include <atomic>
#include <mutex>

#include "platform/platform.h"

void plLockInit(PlLock* lock) {
  if (!lock->impl) lock->impl = new std::recursive_mutex();
}

void plLockEnter(PlLock* lock) {
  if (lock->impl) static_cast<std::recursive_mutex*>(lock->impl)->lock();
}

void plLockLeave(PlLock* lock) {
  if (lock->impl) static_cast<std::recursive_mutex*>(lock->impl)->unlock();
}

void plLockDelete(PlLock* lock) {
  delete static_cast<std::recursive_mutex*>(lock->impl);
  lock->impl = nullptr;
}

int32_t plInterlockedIncrement(volatile int32_t* value) {
  return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST);
}

int32_t plInterlockedDecrement(volatile int32_t* value) {
  return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST);
}
