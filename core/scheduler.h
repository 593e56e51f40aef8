// The application scheduler: timed callbacks in one process-wide list, the application base
// class whose callback calls its tick, and the polling main loop that runs them between messages.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/array.h"
#include "core/timer.h"

// A scheduled callback. invoke answers the delay before the next call: -1 removes the callback,
// 0 runs it again in the next pass and keeps that pass from sleeping, n > 0 waits n ms from the
// beginning of this call, any other negative value runs it in every pass without keeping the
// pass awake.
class kxCallBase {
 public:
  explicit kxCallBase(void* owner_ = nullptr) : owner(owner_), delayMs(0) {}
  virtual int32_t invoke(float seconds);  // the bare callback does nothing and asks to go: -1
  virtual ~kxCallBase() = default;

  // Callbacks live on the general heap; a refused allocation makes new answer null.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block) noexcept;

  void* owner;             // the object the callback is bound to
  kxTimer sinceCreated;    // never restarted
  kxTimer sinceLastCall;   // restarted at the beginning of every call of a bound callback
  int32_t delayMs;
};

// A callback bound to an object of class T: calls the owner's tick.
template <typename T>
class kxCallback : public kxCallBase {
 public:
  explicit kxCallback(T* owner_) : kxCallBase(owner_) {}
  int32_t invoke(float seconds) override {
    if (!owner) return -1;
    sinceLastCall.Start();
    return static_cast<T*>(owner)->tick(seconds);
  }
};

// The application base: constructing one registers a callback that calls tick; destroying it
// removes every callback bound to it.
class kxApp {
 public:
  kxApp();
  virtual ~kxApp();
  // One step; seconds since the application's callback was made. Answers the next delay.
  virtual int32_t tick(float seconds);  // the base does nothing and asks again in 10 ms
  kxApp(const kxApp&) = delete;
  kxApp& operator=(const kxApp&) = delete;
};

// The callbacks in registration order; the list owns them.
extern kxArray<kxCallBase*> kxCallbackList;
// Set once when the program is to end (by the window code); never cleared.
extern bool kxStopRequested;

int32_t kxAddCallback(kxCallBase* callback);  // 0, or 4 (list unchanged) when memory ran out
int32_t kxRemoveCallbacks(void* object);      // deletes every callback bound to object; 0
// One pass of the main loop: due callbacks, at most one message, an idle sleep of sleepMs when
// the pass was short and nothing keeps it awake. False when the loop is to end: WM_QUIT was
// dispatched or kxStopRequested is set. A host that must get control back between passes calls
// it once per turn of its own loop instead of kxRun.
bool kxStep(uint32_t sleepMs);
// The main loop: kxStep until it answers false; then 0. Where the display's host runs the
// passes itself (plRunLoop), it calls kxStep from then on and kxRun does not return.
int32_t kxRun(uint32_t sleepMs);
