// orbwick-render: the animation's frames without a screen. It starts up as the program does and
// runs the program's own scene on the headless backend, its window's client area set to the
// frame size, writing hashes, state lines, PNG frames and packing measures as asked.
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "app/scene.h"
#include "draw/surface.h"
#include "platform/headless/headless.h"
#include "tools/render/options.h"
#include "tools/render/outputs.h"
#include "window/drawable.h"
#include "window/startup.h"
#include "window/window.h"

namespace {

bool fail(const std::string& message) {
  std::fprintf(stderr, "orbwick-render: %s\n", message.c_str());
  return false;
}

bool writeLine(FILE* file, const std::string& line) {
  return std::fputs(line.c_str(), file) >= 0 && std::fputc('\n', file) != EOF;
}

bool run(const RenderOptions& o) {
  FILE* state = o.statePath.empty() ? nullptr : std::fopen(o.statePath.c_str(), "w");
  FILE* metrics = o.metricsPath.empty() ? nullptr : std::fopen(o.metricsPath.c_str(), "w");
  bool ok = (o.statePath.empty() || state) && (o.metricsPath.empty() || metrics);
  if (!ok) fail("cannot open an output file");

  // The scene seeds its discs from rand() after the process-wide generator took its 750 values.
  DiscScene scene;
  const PlWindow window = scene.window ? scene.window->SystemWindow() : nullptr;
  // The bitmap follows the window's client area, so the frame size is given to the client.
  if (window) headless::userResize(window, o.width, o.height);
  kxSurface* surface = scene.bitmap && window ? scene.bitmap->GetSurface() : nullptr;
  if (ok &&
      (!surface || !surface->Ok() || surface->Width() != o.width || surface->Height() != o.height))
    ok = fail("cannot make a " + std::to_string(o.width) + "x" + std::to_string(o.height) +
              " surface");
  const DiscSet& discs = scene;
  if (ok && state && !writeLine(state, stateLine(discs, 0, true)))
    ok = fail("writing the state failed");
  if (ok && metrics &&
      !writeLine(metrics, "frame,coverage,overlapping_pairs,largest_relative_overlap,mean_radius"))
    ok = fail("writing the metrics failed");

  const bool progress = isatty(STDERR_FILENO) && o.frames >= 100;
  for (int64_t k = 1; ok && k <= o.frames; ++k) {
    const int32_t result = scene.tick(0.0f);
    headless::clearCalls();  // the backend's record of calls is for tests; a long run keeps none
    if (result != 0) {
      ok = fail("frame " + std::to_string(k) + ": the relaxation failed with code " +
                std::to_string(result));
      break;
    }
    if (o.hash) std::printf("frame %" PRId64 " fnv1a64 %016" PRIx64 "\n", k, pixelHash(*surface));
    if (state && (k % o.stateEvery == 0 || k == o.frames) &&
        !writeLine(state, stateLine(discs, k, false)))
      ok = fail("writing the state failed");
    std::string error;
    if (o.png && k % o.pngEvery == 0 && !writePng(o.pngPattern.Name(k), *surface, &error))
      ok = fail(error);
    if (metrics) {
      const PackingMeasures m = measurePacking(discs, o.width, o.height);
      char row[160];
      std::snprintf(row, sizeof row, "%" PRId64 ",%.9g,%" PRId64 ",%.9g,%.9g", k, m.coverage,
                    m.overlaps, m.largestOverlap, m.meanRadius);
      if (!writeLine(metrics, row)) ok = fail("writing the metrics failed");
    }
    if (progress && (k % 10 == 0 || k == o.frames))
      std::fprintf(stderr, "\rframe %" PRId64 " of %" PRId64 "%s", k, o.frames,
                   k == o.frames ? "\n" : "");
  }
  // Closing the window takes the bitmap with it, as when the user closes the program's window.
  if (window) headless::userClose(window);
  if (state && std::fclose(state) != 0) ok = ok && fail("closing the state file failed");
  if (metrics && std::fclose(metrics) != 0) ok = ok && fail("closing the metrics file failed");
  if (std::fflush(stdout) != 0) ok = ok && fail("writing the hashes failed");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  RenderOptions options;
  std::string error;
  if (!parseOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "orbwick-render: %s\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(kRenderUsage, stdout);
    return 0;
  }
  kxStartup(nullptr);
  const bool ok = run(options);
  kxShutdown();
  return ok ? 0 : 1;
}
