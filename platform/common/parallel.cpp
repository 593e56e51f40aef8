// Worker threads that share a call's tasks with the caller. The workers start at the first call
// that can use them and live until the process ends; between calls they spin a little, then
// sleep on a futex.
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/platform.h"

namespace {

constexpr int32_t kMostThreads = 64;
constexpr int32_t kDefaultMost = 12;
// How long a worker keeps looking for work after its last task, and after a prepare call.
constexpr std::chrono::microseconds kSpinAfterWork(10);
constexpr std::chrono::microseconds kSpinAfterPrepare(400);

// The job word: a generation (18 bits), the number of tasks that are shared by owner (6 bits),
// and 40 bits that say which tasks are claimed. A call of at most 40 tasks gives task k to
// thread k mod threads first, so that a call sharing the same rows as the last one finds them
// in the caches of the same processors; a thread that has run its own tasks takes any task left.
// A larger call uses the 40 bits as a task count (20 bits) and the next task to claim (20
// bits). A thread claims a task by compare-and-swap on the whole word, so a thread that read an
// older job's word can never claim a task of a newer one.
constexpr int kCountShift = 20;
constexpr int kOwnedShift = 40;
constexpr int kGenerationShift = 46;
constexpr uint64_t kField = (uint64_t{1} << 20) - 1;
constexpr int32_t kMostTasks = static_cast<int32_t>(kField);
constexpr int32_t kMostOwnedTasks = 40;

int32_t ownedCount(uint64_t word) { return static_cast<int32_t>((word >> kOwnedShift) & 63u); }
uint64_t unclaimed(uint64_t word) {  // owned mode: the tasks not yet claimed
  return ~word & ((uint64_t{1} << ownedCount(word)) - 1);
}
bool claimable(uint64_t word) {
  if (ownedCount(word) != 0) return unclaimed(word) != 0;
  return (word & kField) < ((word >> kCountShift) & kField);
}

using Clock = std::chrono::steady_clock;

void cpuPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

struct Workers {
  std::atomic<uint64_t> word{0};
  std::atomic<int32_t> finished{0};  // tasks of the current job that have run
  PlTask task = nullptr;             // the current job, written before its word is published
  void* context = nullptr;
  std::atomic<int32_t> sleepers{0};
  std::atomic<int32_t> wakes{0};      // moved on by every new job and prepare; sleepers wait on it
  std::atomic<int64_t> spinUntil{0};  // Clock ticks; workers keep spinning until then
  std::mutex dispatch;  // one call at a time shares the workers
  std::atomic<int32_t> started{0};  // workers running, only changed under dispatch
  std::atomic<int32_t> wanted{0};  // threads the calls use, the caller included; 0 until asked
};

// Never destroyed: workers may still be asleep in it while the process ends.
Workers& workers() {
  static Workers* w = new Workers();
  return *w;
}

thread_local bool inTask = false;

int64_t now() { return Clock::now().time_since_epoch().count(); }

// Sleeps while *word still holds `seen`. A futex wakes all its sleepers at once, each on its own
// processor, where a condition variable would hand its lock from one to the next.
void sleepWhile(std::atomic<int32_t>& word, int32_t seen) {
  syscall(SYS_futex, reinterpret_cast<int32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, nullptr,
          nullptr, 0);
}

// Moves the wake word on and wakes every sleeper.
void wakeAll(Workers& w) {
  w.wakes.fetch_add(1);
  if (w.sleepers.load() != 0)
    syscall(SYS_futex, reinterpret_cast<int32_t*>(&w.wakes), FUTEX_WAKE_PRIVATE, INT32_MAX,
            nullptr, nullptr, 0);
}

// Claims a task of the job in `word` for thread `self` of `threads`: one of its own while any is
// left, otherwise the last one left. Gives the task, or -1 when none is left; `word` is kept
// up to date.
int32_t claim(Workers& w, uint64_t& word, int32_t self, int32_t threads) {
  for (;;) {
    int32_t k;
    if (ownedCount(word) != 0) {
      const uint64_t left = unclaimed(word);
      if (left == 0) return -1;
      uint64_t own = 0;
      for (int32_t j = self; j < ownedCount(word); j += threads) own |= uint64_t{1} << j;
      k = (left & own) != 0 ? __builtin_ctzll(left & own) : 63 - __builtin_clzll(left);
      if (w.word.compare_exchange_weak(word, word | (uint64_t{1} << k), std::memory_order_acq_rel,
                                       std::memory_order_acquire))
        return k;
    } else {
      if (!claimable(word)) return -1;
      k = static_cast<int32_t>(word & kField);
      if (w.word.compare_exchange_weak(word, word + 1, std::memory_order_acq_rel,
                                       std::memory_order_acquire))
        return k;
    }
    // word now holds the fresh value
  }
}

// Claims and runs tasks of the current job until none is left to claim; gives how many it ran.
int32_t runClaimed(Workers& w, int32_t self) {
  int32_t ran = 0;
  const int32_t threads = w.wanted.load(std::memory_order_relaxed);
  uint64_t word = w.word.load(std::memory_order_acquire);
  for (;;) {
    const int32_t k = claim(w, word, self, threads > 0 ? threads : 1);
    if (k < 0) return ran;
    // The job cannot change while one of its tasks is claimed and not finished.
    w.task(w.context, k);
    w.finished.fetch_add(1, std::memory_order_acq_rel);
    ++ran;
    word = w.word.load(std::memory_order_acquire);
  }
}

// Worker `index` (from 1; the caller is 0) takes tasks while fewer than `wanted` are asked for.
void workerLoop(Workers* w, int32_t index) {
  inTask = true;
  int64_t spinEnd = 0;
  uint32_t spins = 0;
  for (;;) {
    if (index < w->wanted.load(std::memory_order_relaxed) && runClaimed(*w, index) != 0)
      spinEnd = now() + std::chrono::duration_cast<Clock::duration>(kSpinAfterWork).count();
    // The clock is read once every few dozen pauses: reading it is dearer than a pause.
    if (++spins % 32 != 0) {
      cpuPause();
      continue;
    }
    const int64_t t = now();
    if (t < spinEnd || t < w->spinUntil.load(std::memory_order_relaxed)) continue;
    // Announce the sleep, then look once more: a job published after this look moves the wake
    // word on and sees the sleeper, so the sleep ends at once or is woken.
    const int32_t seen = w->wakes.load();
    w->sleepers.fetch_add(1);
    if (!claimable(w->word.load()) && now() >= w->spinUntil.load()) sleepWhile(w->wakes, seen);
    w->sleepers.fetch_sub(1);
  }
}

int32_t threadsFromEnvironment() {
  if (const char* text = std::getenv("ORBWICK_THREADS")) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && n >= 1 && n <= kMostThreads) return static_cast<int32_t>(n);
  }
  const unsigned cpus = std::thread::hardware_concurrency();
  if (cpus == 0) return 1;
  return cpus < static_cast<unsigned>(kDefaultMost) ? static_cast<int32_t>(cpus) : kDefaultMost;
}

// The thread count, read from the environment at the first use; under the dispatch lock.
int32_t wantedThreads(Workers& w) {
  if (w.wanted.load() == 0) w.wanted.store(threadsFromEnvironment());
  return w.wanted.load();
}

void runAlone(int32_t count, PlTask task, void* context) {
  const bool outer = inTask;
  inTask = true;
  for (int32_t k = 0; k < count; ++k) task(context, k);
  inTask = outer;
}

// Starts workers until `threads` share the calls; fewer when the system refuses a thread.
void startWorkers(Workers& w, int32_t threads) {
  while (w.started + 1 < threads) {
    try {
      std::thread(workerLoop, &w, w.started + 1).detach();
    } catch (...) {
      return;
    }
    ++w.started;
  }
}

}  // namespace

int32_t plParallelThreads() {
  Workers& w = workers();
  std::lock_guard<std::mutex> hold(w.dispatch);
  return wantedThreads(w);
}

void plSetParallelThreads(int32_t threads) {
  if (threads < 1 || threads > kMostThreads) return;
  Workers& w = workers();
  std::lock_guard<std::mutex> hold(w.dispatch);
  w.wanted.store(threads);
}

void plParallelPrepare() {
  Workers& w = workers();
  if (w.wanted.load() == 1 || w.started == 0) return;  // no worker would take the work
  w.spinUntil.store(now() + std::chrono::duration_cast<Clock::duration>(kSpinAfterPrepare).count(),
                    std::memory_order_seq_cst);
  wakeAll(w);
}

void plRunParallel(int32_t count, PlTask task, void* context) {
  if (count <= 0) return;
  Workers& w = workers();
  if (count == 1 || count > kMostTasks || inTask) return runAlone(count, task, context);
  std::unique_lock<std::mutex> hold(w.dispatch, std::try_to_lock);
  if (!hold.owns_lock()) return runAlone(count, task, context);
  const int32_t wanted = wantedThreads(w);
  startWorkers(w, wanted);
  if (w.started == 0 || wanted == 1) {
    hold.unlock();
    return runAlone(count, task, context);
  }
  w.task = task;
  w.context = context;
  w.finished.store(0, std::memory_order_relaxed);
  const uint64_t generation = ((w.word.load() >> kGenerationShift) + 1) & 0x3FFFFu;
  const uint64_t job = count <= kMostOwnedTasks
                           ? static_cast<uint64_t>(count) << kOwnedShift
                           : static_cast<uint64_t>(count) << kCountShift;
  w.word.store((generation << kGenerationShift) | job, std::memory_order_seq_cst);
  wakeAll(w);
  inTask = true;
  runClaimed(w, 0);
  inTask = false;
  while (w.finished.load(std::memory_order_acquire) != count) cpuPause();
}

int32_t plRowsPerShare(int32_t rows) {
  constexpr int32_t kFewestRows = 16;
  const int64_t tasks = 2 * int64_t{plParallelThreads()};
  const int64_t per = (int64_t{rows} + tasks - 1) / tasks;
  return per < kFewestRows ? kFewestRows : static_cast<int32_t>(per);
}
