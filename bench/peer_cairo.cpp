// Rendering peer: Cairo's image backend drawing the discs of a frame (same centres, radii and
// colours, opaque, antialiased, OVER) onto the same light-grey ARGB32 surface as ours.
#ifdef ORB_HAVE_CAIRO

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstring>

#include "bench/frame_state.h"

namespace {

// Times Cairo filling one frame's discs as full-circle paths, with the input, surface and context
// prepared before the timed loop. The ground is painted once, so later iterations draw over the
// previous one's pixels.
void drawWithCairo(benchmark::State& state, BenchSize size, int frame) {
  const DrawInput& input = drawInput(size, frame);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < size.height; ++y) {
    // The stride is in bytes and may exceed four times the width, so rows are found through it.
    uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < size.width; ++x) row[x] = 0xEEEEEEEEu;
  }
  // Cairo must be told that the pixels were written behind its back.
  cairo_surface_mark_dirty(surface);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  for (auto _ : state) {
    for (size_t i = 0; i < input.centres.size(); ++i) {
      const uint32_t c = input.colours[i];
      cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
      cairo_arc(cr, input.centres[i].x, input.centres[i].y, input.radii[i], 0.0, 2.0 * M_PI);
      // Filling also clears the path; otherwise the next arc would be joined to this one.
      cairo_fill(cr);
    }
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(data);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// Runs before main and stores only size and frame; drawInput waits until the benchmark runs, after
// main has fixed the layout.
const bool registered = [] {
  for (BenchSize size : kBenchSizes)
    for (int frame : kBenchFrames)
      benchmark::RegisterBenchmark(("cairo/" + sizeName(size) + "/" + std::to_string(frame)).c_str(),
                                   drawWithCairo, size, frame);
  return true;
}();

}  // namespace

#endif
