// Triangulation peer: qhull's 2-D Delaunay (the reentrant library, triangulated output) on the
// same points as our mesh, from the input coordinates to a freed hull.
#ifdef ORB_HAVE_QHULL

extern "C" {
#include <libqhull_r/qhull_ra.h>
}
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/points.h"

namespace {

void delaunay(benchmark::State& state, uint32_t n) {
  std::vector<coordT> coords;
  for (const Point2& p : benchPoints(n)) {
    coords.push_back(p.x);
    coords.push_back(p.y);
  }
  char options[] = "qhull d Qt Qbb Qz";
  for (auto _ : state) {
    qhT context;
    qhT* qh = &context;
    qh_zero(qh, stderr);
    // The input is copied and lifted by qhull, so the same coordinates serve every iteration.
    const int failed = qh_new_qhull(qh, 2, static_cast<int>(n), coords.data(), False, options,
                                    nullptr, stderr);
    if (failed) state.SkipWithError("qhull failed");
    benchmark::DoNotOptimize(qh->num_facets);
    qh_freeqhull(qh, !qh_ALL);
    int curlong = 0;
    int totlong = 0;
    qh_memfreeshort(qh, &curlong, &totlong);
    if (failed) break;
  }
}

const bool registered = [] {
  for (uint32_t n : kBenchPointCounts)
    benchmark::RegisterBenchmark(("tri/qhull/" + std::to_string(n)).c_str(), delaunay, n);
  return true;
}();

}  // namespace

#endif
