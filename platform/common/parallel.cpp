// Worker threads that share a call's tasks with the caller. The workers start at the first call
// that can use them and live until the process ends; between calls they spin a little, then
// sleep on a futex.
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstdio>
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

// A job is published in one word: its number (40 bits, counted from 1) and its task count (24
// bits). Its tasks are shared out in at most 64 slots of consecutive tasks, one slot per task
// when there are no more than 64. Slot s belongs first to thread s mod threads, so that a job
// sharing the same rows as the last one finds them in the caches of the same processors; a
// thread that has run its own slots takes, the last first, the slots left to threads that have
// not come to the job (asleep, late, or never started). Each slot has a claim
// word on a cache line of its own, holding the number of the last job that claimed it: a thread
// claims a slot by compare-and-swap from a smaller number, which an owner usually does on a line
// it wrote itself the frame before, and a thread that read an older job's word finds every slot
// of that job claimed and can never claim a slot of a newer one.
constexpr int kCountBits = 24;
constexpr uint64_t kCountMask = (uint64_t{1} << kCountBits) - 1;
constexpr int32_t kMostTasks = (1 << 20) - 1;
constexpr int32_t kSlots = 64;

uint64_t jobNumber(uint64_t job) { return job >> kCountBits; }
int32_t jobCount(uint64_t job) { return static_cast<int32_t>(job & kCountMask); }
int32_t slotsOf(int32_t count) { return count < kSlots ? count : kSlots; }

// A job number on a cache line of its own.
struct alignas(64) JobMark {
  std::atomic<uint64_t> number{0};
};

using Clock = std::chrono::steady_clock;

void cpuPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

struct Workers {
  JobMark slots[kSlots];          // per slot: the last job that claimed it
  JobMark arrived[kMostThreads];  // per thread: the last job it came to
  alignas(64) std::atomic<uint64_t> job{0};
  PlTask task = nullptr;  // the current job, written before its word is published
  void* context = nullptr;
  alignas(64) std::atomic<int32_t> finished{0};  // tasks of the current job that have run
  alignas(64) std::atomic<int32_t> sleepers{0};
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

// Some slot of the job is not yet claimed.
bool claimable(Workers& w, uint64_t job) {
  const uint64_t number = jobNumber(job);
  for (int32_t k = 0; k < slotsOf(jobCount(job)); ++k)
    if (w.slots[k].number.load(std::memory_order_relaxed) < number) return true;
  return false;
}

// Claims slot k for the job numbered `number`; false when it is already claimed.
bool claimSlot(Workers& w, int32_t k, uint64_t number) {
  uint64_t seen = w.slots[k].number.load(std::memory_order_relaxed);
  while (seen < number) {
    if (w.slots[k].number.compare_exchange_weak(seen, number, std::memory_order_acq_rel,
                                                 std::memory_order_relaxed))
      return true;
  }
  return false;
}

// Runs the tasks of slot k of a job of `count` tasks.
int32_t runSlot(Workers& w, int32_t k, int32_t count) {
  const int32_t slots = slotsOf(count);
  const int32_t first = static_cast<int32_t>(int64_t{k} * count / slots);
  const int32_t end = static_cast<int32_t>(int64_t{k + 1} * count / slots);
  // The job cannot change while one of its slots is claimed and not finished.
  for (int32_t t = first; t < end; ++t) w.task(w.context, t);
  w.finished.fetch_add(end - first, std::memory_order_acq_rel);
  return end - first;
}

// Claims and runs slots of the current job, as thread `self`, until none is left to claim;
// gives how many tasks it ran.
int32_t runClaimed(Workers& w, int32_t self) {
  thread_local uint64_t doneWith = 0;  // the last job in which this thread found nothing left
  const uint64_t job = w.job.load(std::memory_order_acquire);
  const uint64_t number = jobNumber(job);
  if (number == doneWith) return 0;
  const int32_t count = jobCount(job);
  const int32_t slots = slotsOf(count);
  int32_t threads = w.wanted.load(std::memory_order_relaxed);
  if (threads < 1) threads = 1;
  int32_t ran = 0;
  w.arrived[self].number.store(number, std::memory_order_relaxed);
  for (int32_t k = self; k < slots; k += threads)
    if (claimSlot(w, k, number)) ran += runSlot(w, k, count);
  // A slot whose owner has come to this job is left to it: run elsewhere its rows would have
  // to travel between caches twice, here and in the next job that shares them. A thread that
  // has not come (asleep, late, or never started) has its slots taken.
  for (int32_t k = slots - 1; k >= 0; --k) {
    const int32_t owner = k % threads;
    if (owner != self && w.arrived[owner].number.load(std::memory_order_relaxed) >= number)
      continue;
    if (claimSlot(w, k, number)) ran += runSlot(w, k, count);
  }
  doneWith = number;
  return ran;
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
    if (!claimable(*w, w->job.load()) && now() >= w->spinUntil.load()) sleepWhile(w->wakes, seen);
    w->sleepers.fetch_sub(1);
  }
}

// ORBWICK_THREADS when it is a count from 1 to kMostThreads; otherwise the processors, at most
// kDefaultMost, with one line on stderr when the variable was set to something else.
int32_t threadsFromEnvironment() {
  const unsigned cpus = std::thread::hardware_concurrency();
  const int32_t processors =
      cpus == 0 ? 1 : static_cast<int32_t>(std::min(cpus, static_cast<unsigned>(kDefaultMost)));
  const char* text = std::getenv("ORBWICK_THREADS");
  if (!text) return processors;
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(text, &end, 10);
  if (end != text && *end == '\0' && errno == 0 && n >= 1 && n <= kMostThreads)
    return static_cast<int32_t>(n);
  std::fprintf(stderr,
               "warning: ORBWICK_THREADS=\"%s\" is not a thread count from 1 to %d;"
               " using %d threads\n",
               text, kMostThreads, processors);
  return processors;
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
  const uint64_t number = jobNumber(w.job.load()) + 1;
  w.job.store((number << kCountBits) | static_cast<uint64_t>(count), std::memory_order_seq_cst);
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

void plRunRows(int32_t rows, PlRowsTask task, void* context) {
  if (rows <= 0) return;
  struct Job {
    PlRowsTask task;
    void* context;
    int32_t rows;
    int32_t perTask;
  } job{task, context, rows, plRowsPerShare(rows)};
  plRunParallel((rows + job.perTask - 1) / job.perTask,
                [](void* c, int32_t k) {
                  const Job& j = *static_cast<const Job*>(c);
                  const int64_t from = int64_t{k} * j.perTask;
                  j.task(j.context, static_cast<int32_t>(from),
                         static_cast<int32_t>(std::min<int64_t>(j.rows, from + j.perTask)));
                },
                &job);
}
