// Locks and interlocked counters. A lock that was never initialised (or was deleted) is a no-op,
// as the memory manager's lock is before start-up and after shutdown. A lock is a recursive
// mutex: the thread holding it may enter it again.
#include "platform/common/sync.h"

#include <cstdint>
#include <mutex>

namespace {

std::recursive_mutex* mutexOf(PlLock* lock) {
  return static_cast<std::recursive_mutex*>(lock->impl);
}

}  // namespace

void plLockInit(PlLock* lock) {
  if (!lock->impl) lock->impl = new std::recursive_mutex();
}

void plLockEnter(PlLock* lock) {
  if (std::recursive_mutex* m = mutexOf(lock)) m->lock();
}

void plLockLeave(PlLock* lock) {
  if (std::recursive_mutex* m = mutexOf(lock)) m->unlock();
}

void plLockDelete(PlLock* lock) {
  delete mutexOf(lock);
  lock->impl = nullptr;
}

int32_t plInterlockedIncrement(volatile int32_t* value) {
  return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST);
}

int32_t plInterlockedDecrement(volatile int32_t* value) {
  return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST);
}
