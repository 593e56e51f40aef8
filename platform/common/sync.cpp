// Locks and interlocked counters. A lock that was never initialised (or was deleted) is a no-op,
// as the memory manager's lock is before start-up and after shutdown.
//
// A lock is a futex word with an owner and a depth, so that the thread holding it may enter it
// again: taking a free lock costs one compare-and-swap and leaving it one exchange, and only a
// thread that finds it held sleeps in the kernel. The memory manager takes its lock on every
// allocation and release, hundreds of times a frame, nearly always with no other thread near.
#include <atomic>
#include <cstdint>

#include "platform/common/futex.h"
#include "platform/common/sync.h"

namespace {

struct Lock {
  std::atomic<int32_t> word{0};     // 0 free, 1 held, 2 held and a thread may be asleep on it
  std::atomic<uintptr_t> owner{0};  // the holder's token, 0 while free
  int32_t depth = 0;                // entries of the holder; only the holder reads or writes it
};

// A token per thread: the address of a thread-local byte, never 0.
uintptr_t self() {
  thread_local char token;
  return reinterpret_cast<uintptr_t>(&token);
}

}  // namespace

void plLockInit(PlLock* lock) {
  if (!lock->impl) lock->impl = new Lock();
}

void plLockEnter(PlLock* lock) {
  Lock* l = static_cast<Lock*>(lock->impl);
  if (!l) return;
  const uintptr_t me = self();
  // Only this thread ever stores its own token, so seeing it means this thread holds the lock.
  if (l->owner.load(std::memory_order_relaxed) == me) {
    ++l->depth;
    return;
  }
  int32_t seen = 0;
  if (!l->word.compare_exchange_strong(seen, 1, std::memory_order_acquire,
                                       std::memory_order_relaxed)) {
    // Held: mark it as waited on, and sleep until a leave finds the mark and wakes a sleeper.
    if (seen != 2) seen = l->word.exchange(2, std::memory_order_acquire);
    while (seen != 0) {
      plFutexWait(l->word, 2);
      seen = l->word.exchange(2, std::memory_order_acquire);
    }
  }
  l->owner.store(me, std::memory_order_relaxed);
  l->depth = 1;
}

void plLockLeave(PlLock* lock) {
  Lock* l = static_cast<Lock*>(lock->impl);
  if (!l) return;
  if (--l->depth != 0) return;
  l->owner.store(0, std::memory_order_relaxed);
  if (l->word.exchange(0, std::memory_order_release) == 2) plFutexWake(l->word, 1);
}

void plLockDelete(PlLock* lock) {
  delete static_cast<Lock*>(lock->impl);
  lock->impl = nullptr;
}

int32_t plInterlockedIncrement(volatile int32_t* value) {
  return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST);
}

int32_t plInterlockedDecrement(volatile int32_t* value) {
  return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST);
}
