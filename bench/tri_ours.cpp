// Our triangulation on the same point sets as the peers: the mesh on the program's bounding
// triangle with every point inserted in the given order, alone and with the neighbour lists
// read back and released, as one frame of the relaxation uses them.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/points.h"
#include "geometry/quadedge.h"

namespace {

void triangulate(DelaunayMesh& mesh, const std::vector<Point2>& points) {
  for (const Point2& p : points) mesh.InsertSite(p);
}
// The relaxation's bounding triangle for a 512-pixel-high surface; it holds [0, 50)² with room.
const Point2 kCorners[3] = {{-10000.0f, -10000.0f}, {10000.0f, 256.0f}, {-10000.0f, 10000.0f}};

void meshOnly(benchmark::State& state, uint32_t n) {
  const std::vector<Point2> points = benchPoints(n);
  for (auto _ : state) {
    DelaunayMesh mesh(kCorners[0], kCorners[1], kCorners[2]);
    triangulate(mesh, points);
    benchmark::DoNotOptimize(mesh.startingEdge);
  }
}

void meshAndLists(benchmark::State& state, uint32_t n) {
  const std::vector<Point2> points = benchPoints(n);
  for (auto _ : state) {
    DelaunayMesh mesh(kCorners[0], kCorners[1], kCorners[2]);
    triangulate(mesh, points);
    NeighbourTable table;
    if (mesh.BuildNeighbourLists(table) != 0) state.SkipWithError("out of memory");
    benchmark::DoNotOptimize(table.Data());
    ReleaseNeighbourLists(table);
  }
}

const bool registered = [] {
  for (uint32_t n : kBenchPointCounts) {
    benchmark::RegisterBenchmark(("tri/ours/" + std::to_string(n)).c_str(), meshOnly, n);
    benchmark::RegisterBenchmark(("tri/ours_lists/" + std::to_string(n)).c_str(), meshAndLists, n);
  }
  return true;
}();

}  // namespace
