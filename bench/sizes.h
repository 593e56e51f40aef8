// The surface sizes and frame numbers the frame benchmarks measure, and the names that the
// report (bench/report.py) reads back from the benchmark names.
#pragma once

#include <cstdint>
#include <string>

struct BenchSize {
  int32_t width;
  int32_t height;
};

// The program's own window size, full HD and 4K.
constexpr BenchSize kBenchSizes[] = {{512, 512}, {1920, 1080}, {3840, 2160}};
// Early frames hold large overlapping discs, late ones a dense packing.
constexpr int kBenchFrames[] = {2, 50, 500};

inline std::string sizeName(BenchSize size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}
