// The one futex wrapper of the layer: sleeping while a 32-bit atomic word holds a value, and
// waking sleepers on it. The worker threads sleep this way.
#pragma once

#include <atomic>
#include <climits>
#include <cstdint>

#ifdef __EMSCRIPTEN__
#include <emscripten/threading.h>

#include <cmath>
#else
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

// The kernel reads the word itself: it must be a plain, lock-free 32-bit integer.
static_assert(sizeof(std::atomic<int32_t>) == sizeof(int32_t), "a futex word is 32 bits");
static_assert(std::atomic<int32_t>::is_always_lock_free, "a futex word needs no lock");

// Sleeps while `word` still holds `seen`; may return early (a signal, a spurious wake-up), so
// callers look at the word again.
inline void plFutexWait(std::atomic<int32_t>& word, int32_t seen) {
#ifdef __EMSCRIPTEN__
  // WebAssembly's wait on shared memory; without threads there is no other thread to wait for,
  // and the call returns at once.
  emscripten_futex_wait(&word, static_cast<uint32_t>(seen), INFINITY);
#else
  syscall(SYS_futex, reinterpret_cast<int32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, nullptr,
          nullptr, 0);
#endif
}

// Wakes up to `count` threads sleeping on `word`.
inline void plFutexWake(std::atomic<int32_t>& word, int32_t count = INT_MAX) {
#ifdef __EMSCRIPTEN__
  emscripten_futex_wake(&word, count);
#else
  syscall(SYS_futex, reinterpret_cast<int32_t*>(&word), FUTEX_WAKE_PRIVATE, count, nullptr,
          nullptr, 0);
#endif
}
