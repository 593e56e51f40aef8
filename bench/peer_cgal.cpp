// Triangulation peer: CGAL's Delaunay_triangulation_2 (filtered exact predicates) on the same
// points as our mesh, once with CGAL's own spatial sort and once inserting in the given order,
// each insertion starting its walk at the previous vertex, as ours does.
#ifdef ORB_HAVE_CGAL

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/points.h"
#include "bench/references.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Triangulation = CGAL::Delaunay_triangulation_2<Kernel>;

std::vector<Kernel::Point_2> cgalPoints(uint32_t n) {
  std::vector<Kernel::Point_2> out;
  for (const Point2& p : benchPoints(n)) out.emplace_back(p.x, p.y);
  return out;
}

void sorted(benchmark::State& state, uint32_t n) {
  const std::vector<Kernel::Point_2> points = cgalPoints(n);
  for (auto _ : state) {
    Triangulation dt;
    dt.insert(points.begin(), points.end());  // copies, spatially sorts, inserts
    benchmark::DoNotOptimize(dt.number_of_vertices());
  }
}

void inOrder(benchmark::State& state, uint32_t n) {
  const std::vector<Kernel::Point_2> points = cgalPoints(n);
  for (auto _ : state) {
    Triangulation dt;
    Triangulation::Face_handle hint;
    for (const Kernel::Point_2& p : points) hint = dt.insert(p, hint)->face();
    benchmark::DoNotOptimize(dt.number_of_vertices());
  }
}

const bool registered = [] {
  for (uint32_t n : kBenchPointCounts) {
    benchmark::RegisterBenchmark(("tri/cgal_sorted/" + std::to_string(n)).c_str(), sorted, n);
    benchmark::RegisterBenchmark(("tri/cgal_in_order/" + std::to_string(n)).c_str(), inOrder, n);
  }
  return true;
}();

}  // namespace

double leastCgalTriangulationNs(uint32_t n, int runs) {
  const std::vector<Kernel::Point_2> points = cgalPoints(n);
  double least = 0;
  for (int k = 0; k <= runs; ++k) {  // the first run only warms the caches
    const auto start = std::chrono::steady_clock::now();
    {
      Triangulation dt;
      dt.insert(points.begin(), points.end());
      benchmark::DoNotOptimize(dt.number_of_vertices());
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    if (k == 1 || (k > 1 && ns < least)) least = ns;
  }
  return least;
}

#else

#include "bench/references.h"

double leastCgalTriangulationNs(uint32_t, int) { return -1.0; }

#endif
