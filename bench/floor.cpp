// The floor a frame is measured against: filling a surface of the frame's size with one word and
// copying it once, the least any frame that clears and presents a bitmap can cost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "bench/process_time.h"
#include "bench/references.h"
#include "bench/sizes.h"

namespace {

void fillThenCopy(uint32_t* surface, uint32_t* window, size_t words) {
  std::fill_n(surface, words, 0xEEEEEEEEu);
  std::memcpy(window, surface, words * sizeof(uint32_t));
  benchmark::DoNotOptimize(window);
  benchmark::ClobberMemory();
}

void fillAndCopy(benchmark::State& state, BenchSize size) {
  const size_t words = static_cast<size_t>(size.width) * static_cast<size_t>(size.height);
  std::vector<uint32_t> surface(words);  // both zero-filled, so every page exists before timing
  std::vector<uint32_t> window(words);
  ProcessTime cpu(state);
  for (auto _ : state) fillThenCopy(surface.data(), window.data(), words);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(words * sizeof(uint32_t) * 2));
}

const bool registered = [] {
  for (BenchSize size : kBenchSizes)
    benchmark::RegisterBenchmark(("floor/" + sizeName(size)).c_str(), fillAndCopy, size);
  return true;
}();

}  // namespace

double leastFillAndCopyNs(size_t words, int runs) {
  std::vector<uint32_t> surface(words), window(words);
  double least = 0;
  for (int k = 0; k <= runs; ++k) {  // the first run only brings the memory in
    const auto start = std::chrono::steady_clock::now();
    fillThenCopy(surface.data(), window.data(), words);
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    if (k == 1 || (k > 1 && ns < least)) least = ns;
  }
  return least;
}
