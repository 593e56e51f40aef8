// The benchmark program's entry: the program's disc layout, the framework started as the program
// starts it (memory manager, window classes), then Google Benchmark's usual driver.
#include <benchmark/benchmark.h>

#include "bench/frame_state.h"
#include "window/startup.h"

int main(int argc, char** argv) {
  programLayout();  // before any other generator takes values from rand()
  kxStartup(nullptr);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
