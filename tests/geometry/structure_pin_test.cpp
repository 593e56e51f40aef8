// The exact structure insertion builds, pinned as a regression guard: the pool slot of every
// edge record, every quarter's Onext (slot and quarter) and origin (vertex index), and every
// insertion's outcome, for scattered points, a grid of cocircular squares and a run of points
// each on the edge the previous ones made. The neighbour lists are read in slot order and every
// frame's arithmetic follows them, so a change in the walk, the flips or the order in which
// edge records are made and reused shows here even when the triangulation stays valid. The
// hashes were taken from the insertion as it stood before its walk and flips were made faster.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "geometry/mesh_helpers.h"
#include "geometry/quadedge.h"

namespace {

struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void add(int64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= static_cast<uint64_t>(v >> (8 * i)) & 0xFF;
      h *= 1099511628211ull;
    }
  }
};

uint64_t InsertAndHash(const std::vector<Point2>& points) {
  DelaunayMesh mesh = ProgramMesh();
  Fnv f;
  for (const Point2& p : points) {
    const SiteResult r = mesh.InsertSite(p);
    f.add(static_cast<int64_t>(r.outcome));
    f.add(r.index);
  }
  std::map<const QuadEdge*, int64_t> slot;
  mesh.ForEachRecord([&](QuadEdge* record) {
    const int64_t next = static_cast<int64_t>(slot.size());
    slot[record] = next;
  });
  auto edgeId = [&](Edge* e) { return slot.at(e->Record()) * 4 + e->quarter; };
  f.add(edgeId(mesh.startingEdge));
  mesh.ForEachRecord([&](QuadEdge* record) {
    f.add(record->state);
    if (record->state < 0) return;
    for (Edge& q : record->quarters) {
      f.add(edgeId(q.onext));
      f.add(q.data ? mesh.points.IndexOf(q.data) : -1);
    }
  });
  return f.h;
}

TEST(StructurePin, InsertionBuildsTheSameRecordsInTheSameSlots) {
  std::vector<Point2> grid, run;
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j)
      grid.push_back({2.5f * static_cast<float>(i), 2.5f * static_cast<float>(j)});
  for (int i = 0; i < 40; ++i) {
    run.push_back({10.0f + 0.25f * static_cast<float>(i), 10.0f});
    run.push_back({10.0f + 0.25f * static_cast<float>(i), 12.0f + 1e-7f * static_cast<float>(i)});
  }
  run.push_back(run[5]);  // a duplicate
  const struct {
    std::vector<Point2> points;
    uint64_t hash;
  } cases[] = {
      {ScatteredPoints(250, 0x9E3779B97F4A7C15ull), 14725621276166797539ull},
      {grid, 18189415882908442148ull},
      {run, 3133394547211656828ull},
  };
  for (const auto& c : cases) EXPECT_EQ(InsertAndHash(c.points), c.hash) << c.points.size();
}

}  // namespace
