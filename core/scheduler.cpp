// Scheduler and main loop: the process-wide callback list, registration and removal, one pass
// of the loop (kxStep) and the loop itself (kxRun).
#include "core/scheduler.h"

#include "core/heap.h"
#include "core/process_order.h"
#include "core/result.h"
#include "platform/entry.h"
#include "platform/time.h"
#include "platform/types.h"
#include "platform/windows.h"

// Empty before any code runs; its storage is given back at exit if anything is left.
KX_PROCESS_OBJECT(KX_ORDER_CALLBACKS) kxArray<kxCallBase*> kxCallbackList;
bool kxStopRequested = false;

int32_t kxCallBase::invoke(float) { return -1; }

void* kxCallBase::operator new(size_t size) noexcept { return kxHeapAlloc(size); }
void kxCallBase::operator delete(void* block) noexcept { kxHeapFree(block); }

kxApp::kxApp() {
  kxCallBase* callback = new kxCallback<kxApp>(this);
  // A callback the list did not take has no other owner.
  if (callback && kxAddCallback(callback) != 0) delete callback;
}

kxApp::~kxApp() { kxRemoveCallbacks(this); }

int32_t kxApp::tick(float) { return 10; }

int32_t kxAddCallback(kxCallBase* callback) {
  return kxCallbackList.Add(callback) ? kxOk : kxOutOfMemory;
}

int32_t kxRemoveCallbacks(void* object) {
  for (uint32_t i = 0; i < kxCallbackList.Count();) {
    kxCallBase* callback = kxCallbackList[i];
    if (callback->owner != object) {
      ++i;
      continue;
    }
    delete callback;
    kxCallbackList.RemoveAt(i);  // the next entry moves into place i and is examined too
  }
  return kxOk;
}

namespace {

// Calls every due callback once; true when one asked to run again at once (delay 0).
bool runDueCallbacks() {
  bool busy = false;
  // The count is read again every step: a callback may register further ones.
  for (uint32_t i = 0; i < kxCallbackList.Count();) {
    kxCallBase* callback = kxCallbackList[i];
    if (static_cast<double>(callback->delayMs) > callback->sinceLastCall.Elapsed() * 1000.0) {
      ++i;
      continue;
    }
    const int32_t delay = callback->invoke(static_cast<float>(callback->sinceCreated.Elapsed()));
    callback->delayMs = delay;
    if (delay == -1) {
      delete callback;
      kxCallbackList.RemoveAt(i);  // the same i now names the next entry
      continue;
    }
    if (delay == 0) busy = true;
    ++i;
  }
  return busy;
}

}  // namespace

bool kxStep(uint32_t sleepMs) {
  const kxTimer pass;  // started now
  const bool busy = runDueCallbacks();

  PlMessage message;
  if (plPeekMessage(&message, nullptr, 0, 0, PL_PM_REMOVE)) {
    if (message.message == PL_WM_MOUSEMOVE) {
      // Only the newest mouse move matters; the older ones are dropped.
      PlMessage newer;
      while (plPeekMessage(&newer, nullptr, PL_WM_MOUSEMOVE, PL_WM_MOUSEMOVE, PL_PM_REMOVE))
        message = newer;
    }
    plTranslateMessage(&message);
    plDispatchMessage(&message);
    if (message.message == PL_WM_QUIT) return false;
  }

  const double passSeconds = pass.Elapsed();
  if (!busy && passSeconds < 0.0005f && sleepMs != 0) plSleep(sleepMs);
  return !kxStopRequested;
}

namespace {

// The idle sleep of the loop that kxRun started. It outlives kxRun's frame: a host that runs
// the passes itself calls them after kxRun has handed the loop over.
uint32_t loopSleepMs = 0;

bool loopPass(void*) { return kxStep(loopSleepMs); }

}  // namespace

int32_t kxRun(uint32_t sleepMs) {
  loopSleepMs = sleepMs;
  plRunLoop(loopPass, nullptr);
  return kxOk;
}
