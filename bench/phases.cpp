// The phases of one frame of the program on the headless driver, each timed on its own, at
// three surface sizes and at frames 2, 50 and 500 of the program's own sequence. Every
// iteration starts from the same state, so every iteration measures the same frame. Beside the
// wall time each row gives the processor time of the whole process per frame (every thread
// counted, which Google Benchmark's own CPU time is not).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

#include "app/discs.h"
#include "app/scene.h"
#include "bench/frame_state.h"
#include "bench/process_time.h"
#include "core/heap.h"
#include "core/mem.h"
#include "core/rect.h"
#include "draw/surface.h"
#include "geometry/quadedge.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "window/drawable.h"
#include "window/window.h"

namespace {

constexpr uint32_t kGround = 0xEEEEEEEEu;

// The relaxation's mesh: its bounding triangle for a surface of that height, then the discs'
// centres inserted as the relaxation inserts them.
struct FrameMesh {
  FrameMesh(BenchSize size, const DiscSet& discs)
      : mesh({-10000.0f, -10000.0f}, {10000.0f, static_cast<float>(size.height / 2.0)},
             {-10000.0f, 10000.0f}) {
    if (discs.insertDiscs(mesh, siteDisc) != 0) std::abort();
  }
  DelaunayMesh mesh;
  kxArray<uint32_t> siteDisc;
};

// Discs holding frame `frame`'s state at the start of the frame.
struct FrameDiscs {
  FrameDiscs(BenchSize size, int frame) {
    setUpLikeProgram(discs);
    restore(discs, stateBefore(size, frame));
  }
  DiscSet discs;
};

void fill(benchmark::State& state, BenchSize size, int) {
  kxSurface surface(size.width, size.height);
  ProcessTime cpu(state);
  for (auto _ : state) {
    surface.Fill(kGround, kxWholeArea);
    benchmark::DoNotOptimize(surface.Pixels());
    benchmark::ClobberMemory();
  }
}

// Heap allocations per iteration, as a counter beside the time.
void countAllocations(benchmark::State& state, uint64_t since) {
  state.counters["heap_allocs"] =
      static_cast<double>(kxHeapAllocations() - since) / static_cast<double>(state.iterations());
}

void mesh(benchmark::State& state, BenchSize size, int frame) {
  FrameDiscs f(size, frame);
  const uint64_t since = kxHeapAllocations();
  ProcessTime cpu(state);
  for (auto _ : state) {
    FrameMesh m(size, f.discs);
    benchmark::DoNotOptimize(m.mesh.startingEdge);
  }
  countAllocations(state, since);
}

kxWindow* windowOfSize(BenchSize size);

// The mesh as the frame meets it: each construction timed right after the frame's pixels were
// drawn and presented in a window, untimed, as the tick does before the next relaxation.
void meshInFrame(benchmark::State& state, BenchSize size, int frame) {
  FrameDiscs f(size, frame);
  if (f.discs.relaxDiscs(size.height) != 0) std::abort();
  f.discs.fitToSurface(static_cast<float>(size.width), static_cast<float>(size.height));
  restore(f.discs, stateBefore(size, frame));
  static kxWindow* window = nullptr;
  if (!window) window = windowOfSize(kBenchSizes[0]);
  kxSizeClient(*window, size.width, size.height);
  kxSurface surface(size.width, size.height);
  double processor = 0;  // the meshes' processor time, as the other rows count it
  for (auto _ : state) {
    drawFrame(surface, kGround, f.discs);
    PresentTo(surface, window, kxWholeArea);
    const auto start = std::chrono::steady_clock::now();
    const double startCpu = processNs();
    {
      FrameMesh m(size, f.discs);
      benchmark::DoNotOptimize(m.mesh.startingEdge);
    }
    processor += processNs() - startCpu;
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  if (state.iterations() > 0)
    state.counters["process_cpu_ns"] = processor / static_cast<double>(state.iterations());
}

void lists(benchmark::State& state, BenchSize size, int frame) {
  FrameDiscs f(size, frame);
  FrameMesh m(size, f.discs);
  const uint64_t since = kxHeapAllocations();
  ProcessTime cpu(state);
  for (auto _ : state) {
    NeighbourTable table;
    if (m.mesh.BuildNeighbourLists(table) != 0) state.SkipWithError("out of memory");
    benchmark::DoNotOptimize(table.Data());
    ReleaseNeighbourLists(table);
  }
  countAllocations(state, since);
}

// The per-disc update from the frame's own neighbour table; each iteration first puts the live
// centres and radii back (two copies of 250 values), since the update moves them.
void update(benchmark::State& state, BenchSize size, int frame) {
  FrameDiscs f(size, frame);
  const FrameState& start = stateBefore(size, frame);
  if (!f.discs.snapshotDiscs()) std::abort();
  FrameMesh m(size, f.discs);
  NeighbourTable table;
  if (m.mesh.BuildNeighbourLists(table) != 0) std::abort();
  ProcessTime cpu(state);
  for (auto _ : state) {
    restore(f.discs, start);
    f.discs.updateDiscs(table, m.siteDisc);
    benchmark::DoNotOptimize(f.discs.radii.Data());
    benchmark::ClobberMemory();
  }
  ReleaseNeighbourLists(table);
}

void fit(benchmark::State& state, BenchSize size, int frame) {
  FrameDiscs f(size, frame);
  if (f.discs.relaxDiscs(size.height) != 0) std::abort();
  ProcessTime cpu(state);
  for (auto _ : state) {
    f.discs.fitToSurface(static_cast<float>(size.width), static_cast<float>(size.height));
    benchmark::DoNotOptimize(f.discs.workRadii.Data());
    benchmark::ClobberMemory();
  }
}

void draw(benchmark::State& state, BenchSize size, int frame) {
  const DrawInput& input = drawInput(size, frame);
  kxSurface surface(size.width, size.height);
  surface.Fill(kGround, kxWholeArea);
  int64_t pixels = 0;
  for (size_t i = 0; i < input.centres.size(); ++i)
    pixels += pixelsVisited(size, input.centres[i], input.radii[i]);
  // The work per pixel depends only on the disc, never on what is under it, so drawing the
  // same discs over the last iteration's pixels measures the same frame.
  ProcessTime cpu(state);
  for (auto _ : state) {
    for (size_t i = 0; i < input.centres.size(); ++i)
      drawDisc(surface, input.centres[i], input.radii[i], input.colours[i]);
    benchmark::DoNotOptimize(surface.Pixels());
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = static_cast<double>(pixels);
}

// The frame's pixels as the tick makes them: the ground and every disc, in bands of rows shared
// between the drawing threads.
void paint(benchmark::State& state, BenchSize size, int frame) {
  FrameDiscs f(size, frame);
  if (f.discs.relaxDiscs(size.height) != 0) std::abort();
  f.discs.fitToSurface(static_cast<float>(size.width), static_cast<float>(size.height));
  kxSurface surface(size.width, size.height);
  ProcessTime cpu(state);
  for (auto _ : state) {
    drawFrame(surface, kGround, f.discs);
    benchmark::DoNotOptimize(surface.Pixels());
    benchmark::ClobberMemory();
  }
  state.counters["drawing_threads"] = plRowThreads();
}

// A headless window whose client area is exactly the size.
kxWindow* windowOfSize(BenchSize size) {
  headless::setFrameInsets(0, 0, 0, 0);
  void* block = kxAllocZero(sizeof(kxWindow));
  kxWindow* window = new (block) kxWindow("Orbwick", 0, 0, size.width, size.height, false, false);
  return window;
}

void blit(benchmark::State& state, BenchSize size, int) {
  static kxWindow* window = nullptr;
  if (!window) window = windowOfSize(kBenchSizes[0]);
  kxSizeClient(*window, size.width, size.height);
  kxSurface surface(size.width, size.height);
  surface.Fill(kGround, kxWholeArea);
  ProcessTime cpu(state);
  for (auto _ : state) {
    PresentTo(surface, window, kxWholeArea);
    benchmark::ClobberMemory();
  }
}

void tick(benchmark::State& state, BenchSize size, int frame) {
  const FrameState& start = stateBefore(size, frame);  // the program's layout before any scene
  static DiscScene* scene = nullptr;
  if (!scene) {
    headless::setFrameInsets(0, 0, 0, 0);
    scene = new DiscScene;  // kept for the whole run
    setUpLikeProgram(*scene);
  }
  kxSizeClient(*scene->window, size.width, size.height);
  kxSurface* surface = scene->bitmap->GetSurface();
  if (surface->Width() != size.width || surface->Height() != size.height) {
    state.SkipWithError("the scene's surface did not take the size");
    return;
  }
  restore(*scene, start);
  scene->tick(0.0f);  // the working copies have their room from here on
  const uint64_t since = kxHeapAllocations();
  ProcessTime cpu(state);
  for (auto _ : state) {
    restore(*scene, start);  // two plain copies of 250 values
    if (scene->tick(0.0f) != 0) state.SkipWithError("tick failed");
  }
  countAllocations(state, since);
  state.counters["drawing_threads"] = plRowThreads();
}

// A phase with the thread count set to `threads` (0: the default, one thread) while it runs.
template <void (*phase)(benchmark::State&, BenchSize, int), int32_t threads>
void onThreads(benchmark::State& state, BenchSize size, int frame) {
  const int32_t set = plParallelThreads();
  plSetParallelThreads(threads);
  phase(state, size, frame);
  plSetParallelThreads(set);
}

using Phase = void (*)(benchmark::State&, BenchSize, int);

const bool registered = [] {
  // paint and tick at the default thread count, and on one and on two threads.
  const std::pair<const char*, Phase> phases[] = {
      {"fill", fill},
      {"mesh", mesh},
      {"mesh_in_frame", meshInFrame},
      {"lists", lists},
      {"update", update},
      {"fit", fit},
      {"draw", draw},
      {"paint", onThreads<paint, 0>},
      {"paint_1t", onThreads<paint, 1>},
      {"paint_2t", onThreads<paint, 2>},
      {"blit", onThreads<blit, 0>},
      {"tick", onThreads<tick, 0>},
      {"tick_1t", onThreads<tick, 1>},
      {"tick_2t", onThreads<tick, 2>},
  };
  for (BenchSize size : kBenchSizes)
    for (int frame : kBenchFrames)
      for (const auto& [name, phase] : phases)
        if (benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(
                ("frame/" + std::string(name) + "/" + sizeName(size) + "/" +
                 std::to_string(frame)).c_str(),
                phase, size, frame);
            phase == meshInFrame)
          b->UseManualTime();
  return true;
}();

}  // namespace
