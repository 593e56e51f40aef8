// The processor time of the whole process, every thread counted, per benchmark iteration:
// Google Benchmark's own CPU time covers only the thread that runs the benchmark.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

// The process's processor time so far, in nanoseconds.
inline double processNs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return 1e9 * static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec);
}

// Made just before the timed loop, it sets the row's process_cpu_ns counter when it goes: the
// process's processor time per iteration meanwhile.
class ProcessTime {
 public:
  explicit ProcessTime(benchmark::State& state) : state_(state), start_(processNs()) {}
  ~ProcessTime() {
    if (state_.iterations() > 0)
      state_.counters["process_cpu_ns"] =
          (processNs() - start_) / static_cast<double>(state_.iterations());
  }
  ProcessTime(const ProcessTime&) = delete;
  ProcessTime& operator=(const ProcessTime&) = delete;

 private:
  benchmark::State& state_;
  double start_;
};
