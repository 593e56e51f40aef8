// The floor a frame is measured against: filling a surface of the frame's size with one word and
// copying it once, the least any frame that clears and presents a bitmap can cost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "bench/process_time.h"
#include "bench/sizes.h"

namespace {

void fillAndCopy(benchmark::State& state, BenchSize size) {
  const size_t words = static_cast<size_t>(size.width) * static_cast<size_t>(size.height);
  std::vector<uint32_t> surface(words);  // both zero-filled, so every page exists before timing
  std::vector<uint32_t> window(words);
  ProcessTime cpu(state);
  for (auto _ : state) {
    std::fill_n(surface.data(), words, 0xEEEEEEEEu);
    std::memcpy(window.data(), surface.data(), words * sizeof(uint32_t));
    benchmark::DoNotOptimize(window.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(words * sizeof(uint32_t) * 2));
}

const bool registered = [] {
  for (BenchSize size : kBenchSizes)
    benchmark::RegisterBenchmark(("floor/" + sizeName(size)).c_str(), fillAndCopy, size);
  return true;
}();

}  // namespace
