// Presenting under a real X server: the present path (PresentTo through the desktop model and
// the SDL2 driver: a memory device context, BitBlt into the window, the picture shown), the
// program's frame path of drawing and then presenting once (here with the ground fill as the
// drawing), and the least a present can do, a plain memcpy
// into an SDL window surface shown at once. And the program itself: the scene's frames, each
// relaxed, drawn and presented in its own window, with the processor time of the whole
// process beside the wall time (the cores it keeps busy while it animates).
// Needs a display (bench/run.sh starts an Xvfb); the baseline is the one place outside
// platform/sdl that calls SDL, because it measures SDL itself.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "app/scene.h"
#include "bench/process_time.h"
#include "bench/sizes.h"
#include "core/mem.h"
#include "core/rect.h"
#include "draw/surface.h"
#include "platform/platform.h"
#include "window/drawable.h"
#include "window/startup.h"
#include "window/window.h"

namespace {

kxWindow* window = nullptr;
kxDrawBitmap* bitmap = nullptr;

// Hands the queued events to the window, untimed, now and then, as the main loop would.
void pump(benchmark::State& state, uint64_t& frames) {
  if ((++frames & 63u) != 0) return;
  state.PauseTiming();
  PlMessage message;
  while (plPeekMessage(&message, nullptr, 0, 0, PL_PM_REMOVE)) plDispatchMessage(&message);
  state.ResumeTiming();
}

std::string label(const kxSurface& surface) {
  return std::to_string(surface.Width()) + "x" + std::to_string(surface.Height());
}

void ours(benchmark::State& state, BenchSize size) {
  window->MoveToRect(kxRect{0, 0, size.width, size.height});
  kxSurface* surface = bitmap->GetSurface();
  surface->Fill(0xEEEEEEEEu, kxWholeArea);
  state.SetLabel(label(*surface));
  uint64_t frames = 0;
  for (auto _ : state) {
    PresentTo(*surface, window, kxWholeArea);
    pump(state, frames);
  }
}

// The drawing of the frame path at its cheapest: every band filled with the ground.
void oursDrawn(benchmark::State& state, BenchSize size) {
  window->MoveToRect(kxRect{0, 0, size.width, size.height});
  kxSurface* surface = bitmap->GetSurface();
  state.SetLabel(label(*surface));
  uint64_t frames = 0;
  for (auto _ : state) {
    surface->Fill(0xEEEEEEEEu, kxWholeArea);
    PresentTo(*surface, window, kxWholeArea);
    pump(state, frames);
  }
}

// The program's frame in its 512x512 window, at the default thread count, as the main loop
// runs it when nothing else waits: every tick presents.
void sceneTicks(benchmark::State& state) {
  static DiscScene* scene = nullptr;
  if (!scene) scene = new DiscScene;  // kept for the whole run, as the program keeps it
  PlMessage message;
  for (int k = 0; k < 20; ++k)  // the window's size and showing reach the drawable
    while (plPeekMessage(&message, nullptr, 0, 0, PL_PM_REMOVE)) plDispatchMessage(&message);
  const kxSurface* surface = scene->bitmap ? scene->bitmap->GetSurface() : nullptr;
  if (!surface || !surface->Pixels()) {
    state.SkipWithError("the scene has no surface");
    return;
  }
  state.SetLabel(label(*surface));
  uint64_t frames = 0;
  ProcessTime cpu(state);
  for (auto _ : state) {
    if (scene->tick(0.0f) != 0) state.SkipWithError("tick failed");
    pump(state, frames);
  }
}

void plainCopy(benchmark::State& state, BenchSize size) {
  SDL_Window* plain = SDL_CreateWindow("present baseline", 0, 0, size.width, size.height,
                                       SDL_WINDOW_SHOWN);
  if (!plain) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  kxSurface source(size.width, size.height);
  source.Fill(0xEEEEEEEEu, kxWholeArea);
  uint64_t frames = 0;
  for (auto _ : state) {
    SDL_Surface* target = SDL_GetWindowSurface(plain);
    if (!target) {
      state.SkipWithError(SDL_GetError());
      break;
    }
    const int rows = target->h < source.Height() ? target->h : source.Height();
    const int bytes = (target->w < source.Width() ? target->w : source.Width()) * 4;
    for (int y = 0; y < rows; ++y)
      std::memcpy(static_cast<char*>(target->pixels) + static_cast<size_t>(y) * target->pitch,
                  source.Pixels() + static_cast<size_t>(y) * source.Width(), bytes);
    SDL_UpdateWindowSurface(plain);
    pump(state, frames);
  }
  SDL_DestroyWindow(plain);
}

}  // namespace

int main(int argc, char** argv) {
  kxStartup(nullptr);
  if (void* block = kxAllocZero(sizeof(kxWindow)))
    window = new (block) kxWindow("Orbwick", 0, 0, 512, 512, false, false);
  bitmap = CreateDrawBitmap();
  if (!window || !window->SystemWindow() || !bitmap) {
    std::fprintf(stderr, "present bench: no window (is DISPLAY set?)\n");
    return 1;
  }
  window->SetDrawable(bitmap, true);
  benchmark::RegisterBenchmark("present/tick/512x512", sceneTicks)->MinTime(3.0)->UseRealTime();
  for (BenchSize size : kBenchSizes) {
    benchmark::RegisterBenchmark(("present/ours/" + sizeName(size)).c_str(), ours, size);
    benchmark::RegisterBenchmark(("present/ours_drawn/" + sizeName(size)).c_str(), oursDrawn,
                                 size);
    benchmark::RegisterBenchmark(("present/memcpy/" + sizeName(size)).c_str(), plainCopy, size);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
