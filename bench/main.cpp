// The benchmark program's entry: the program's disc layout, the framework started as the program
// starts it (memory manager, window classes), then Google Benchmark's usual driver, its report
// naming the pixel kernels that draw.
#include <benchmark/benchmark.h>

#include "app/render.h"
#include "bench/frame_state.h"
#include "window/startup.h"

int main(int argc, char** argv) {
  programLayout();  // before any other generator takes values from rand()
  kxStartup(nullptr);
  benchmark::Initialize(&argc, argv);
  benchmark::AddCustomContext("drawing_kernels", drawingKernels());
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
