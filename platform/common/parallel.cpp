// Worker threads that share a call's tasks with the caller. The workers start at the first call
// that can use them and live until the process ends. Between calls every worker sleeps on a
// futex and the caller sleeps once only other threads' tasks are left, so no thread runs while
// no work is being shared.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/common/futex.h"
#include "platform/common/parallel.h"

namespace {

constexpr int32_t kMostThreads = 64;
// The most threads the layer picks by itself: the memory traffic of a frame does not spread
// over more.
constexpr int32_t kDefaultMost = 8;
// A share of rows covers about this many pixels (256 KB): its rows are still in the processor's
// cache when the same thread copies them on.
constexpr int64_t kSharePixels = int64_t{1} << 16;
// A WebAssembly build without threads (emscripten without -pthread) cannot start one: the
// caller does every task itself.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kThreadsAvailable = false;
#else
constexpr bool kThreadsAvailable = true;
#endif

// A job is one word: its number (32 bits), the next task to claim (16 bits) and its task count
// (16 bits). A thread claims a task by moving the next task on by compare-and-swap; a thread
// that read an older job's word fails the swap, so it can never run a task of a newer job.
constexpr int32_t kMostTasks = 0xFFFF;
uint64_t jobWord(uint64_t number, int32_t next, int32_t count) {
  return number << 32 | static_cast<uint64_t>(next) << 16 | static_cast<uint64_t>(count);
}
uint64_t jobNumber(uint64_t job) { return job >> 32; }
int32_t jobNext(uint64_t job) { return static_cast<int32_t>((job >> 16) & 0xFFFFu); }
int32_t jobCount(uint64_t job) { return static_cast<int32_t>(job & 0xFFFFu); }

struct Workers {
  alignas(64) std::atomic<uint64_t> job{0};
  PlTask task = nullptr;  // the current job, written before its word is published
  void* context = nullptr;
  alignas(64) std::atomic<int32_t> left{0};   // tasks of the current job not yet finished
  alignas(64) std::atomic<int32_t> wakes{0};  // moved on by every job; workers sleep on it
  std::mutex dispatch;                        // one call at a time shares the workers
  int32_t started = 0;                        // workers running, only changed under dispatch
  std::atomic<int32_t> wanted{-1};            // the set thread count, 0 for none; -1 unread
};

// Never destroyed: workers may still be asleep in it while the process ends.
Workers& workers() {
  static Workers* w = new Workers();
  return *w;
}

thread_local bool inTask = false;

// Claims and runs tasks of the current job until none is left to claim.
void runClaimed(Workers& w) {
  uint64_t job = w.job.load(std::memory_order_acquire);
  while (jobNext(job) < jobCount(job)) {
    if (!w.job.compare_exchange_weak(job, job + (uint64_t{1} << 16), std::memory_order_acq_rel,
                                     std::memory_order_acquire))
      continue;
    // The task and its context stay those of the claimed job until its last task finishes.
    w.task(w.context, jobNext(job));
    if (w.left.fetch_sub(1, std::memory_order_acq_rel) == 1) plFutexWake(w.left, 1);
    job += uint64_t{1} << 16;
  }
}

void workerLoop(Workers* w) {
  inTask = true;
  for (;;) {
    // A job published after this look moves the wake word on, so the sleep ends at once.
    const int32_t seen = w->wakes.load();
    runClaimed(*w);
    plFutexWait(w->wakes, seen);
  }
}

// ORBWICK_THREADS when it is a count from 1 to kMostThreads; otherwise 0, the default, with one
// line on stderr when the variable was set to something else.
int32_t threadsFromEnvironment() {
  const char* text = std::getenv("ORBWICK_THREADS");
  if (!text) return 0;
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(text, &end, 10);
  if (end != text && *end == '\0' && errno == 0 && n >= 1 && n <= kMostThreads)
    return static_cast<int32_t>(n);
  std::fprintf(stderr,
               "warning: ORBWICK_THREADS=\"%s\" is not a thread count from 1 to %d;"
               " using the default, the main thread alone\n",
               text, kMostThreads);
  return 0;
}

// The set thread count, read from the environment at the first use.
int32_t setThreads(Workers& w) {
  int32_t wanted = w.wanted.load();
  if (wanted < 0) {
    int32_t unread = -1;
    w.wanted.compare_exchange_strong(unread, threadsFromEnvironment());
    wanted = w.wanted.load();
  }
  return wanted;
}

int32_t processors() {
  const unsigned cpus = std::thread::hardware_concurrency();
  if (cpus == 0) return 1;
  return static_cast<int32_t>(std::min<unsigned>(cpus, kDefaultMost));
}

void runAlone(int32_t count, PlTask task, void* context) {
  const bool outer = inTask;
  inTask = true;
  for (int32_t k = 0; k < count; ++k) task(context, k);
  inTask = outer;
}

// Starts workers until `threads` share the calls; fewer when the system refuses a thread.
void startWorkers(Workers& w, int32_t threads) {
  while (kThreadsAvailable && w.started + 1 < threads) {
    try {
      std::thread(workerLoop, &w).detach();
    } catch (...) {
      return;
    }
    ++w.started;
  }
}

// plRunParallel on at most `threads` threads, the caller included.
void runOn(int32_t threads, int32_t count, PlTask task, void* context) {
  if (count <= 0) return;
  if (threads <= 1 || count == 1 || count > kMostTasks || inTask)
    return runAlone(count, task, context);
  Workers& w = workers();
  std::unique_lock<std::mutex> hold(w.dispatch, std::try_to_lock);
  if (!hold.owns_lock()) return runAlone(count, task, context);
  startWorkers(w, threads);
  if (w.started == 0) {
    hold.unlock();
    return runAlone(count, task, context);
  }
  w.task = task;
  w.context = context;
  w.left.store(count, std::memory_order_relaxed);
  w.job.store(jobWord(jobNumber(w.job.load()) + 1, 0, count), std::memory_order_seq_cst);
  w.wakes.fetch_add(1);
  // As many sleepers are woken as the call uses; a worker still awake from the last call may
  // take part as well.
  plFutexWake(w.wakes, std::min(threads - 1, count - 1));
  inTask = true;
  runClaimed(w);
  inTask = false;
  for (int32_t left = w.left.load(std::memory_order_acquire); left != 0;
       left = w.left.load(std::memory_order_acquire))
    plFutexWait(w.left, left);
}

}  // namespace

int32_t plParallelThreads() { return setThreads(workers()); }

void plSetParallelThreads(int32_t threads) {
  if (threads < 0 || threads > kMostThreads) return;
  setThreads(workers());  // the environment is read first, so that it cannot override this
  workers().wanted.store(threads);
}

void plRunParallel(int32_t count, PlTask task, void* context) {
  const int32_t set = plParallelThreads();
  runOn(set != 0 ? set : processors(), count, task, context);
}

int32_t plRowThreads() {
  const int32_t set = plParallelThreads();
  return set != 0 ? set : 1;
}

int32_t plRowsPerShare(int32_t rows, int64_t rowPixels) {
  constexpr int32_t kFewestRows = 8;
  const int64_t byPixels = (kSharePixels + rowPixels - 1) / std::max<int64_t>(rowPixels, 1);
  // Two shares per thread at the least, so that rows of different work even out.
  const int64_t tasks = 2 * int64_t{plRowThreads()};
  const int64_t byThreads = (int64_t{rows} + tasks - 1) / tasks;
  return static_cast<int32_t>(std::max<int64_t>(kFewestRows, std::min(byPixels, byThreads)));
}

void plRunRows(int32_t rows, int64_t rowPixels, PlRowsTask task, void* context) {
  if (rows <= 0) return;
  struct Job {
    PlRowsTask task;
    void* context;
    int32_t rows;
    int32_t perTask;
  } job{task, context, rows, plRowsPerShare(rows, rowPixels)};
  runOn(plRowThreads(), (rows + job.perTask - 1) / job.perTask,
        [](void* c, int32_t k) {
          const Job& j = *static_cast<const Job*>(c);
          const int64_t from = int64_t{k} * j.perTask;
          j.task(j.context, static_cast<int32_t>(from),
                 static_cast<int32_t>(std::min<int64_t>(j.rows, from + j.perTask)));
        },
        &job);
}
