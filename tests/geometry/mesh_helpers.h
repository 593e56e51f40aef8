// Helpers shared by the mesh tests: the program's bounding triangle, reproducible scattered
// points, and lookups of records and edges by slot and by vertex index.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/point2.h"
#include "geometry/quadedge.h"

// The bounding triangle of the animation on a surface 512 pixels high.
inline DelaunayMesh ProgramMesh() {
  return DelaunayMesh({-10000.0f, -10000.0f}, {10000.0f, 256.0f}, {-10000.0f, 10000.0f});
}

// Points scattered over [0, 50) x [0, 50) by a fixed xorshift sequence.
inline std::vector<Point2> ScatteredPoints(uint32_t count, uint64_t seed) {
  std::vector<Point2> result;
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return static_cast<float>(seed >> 40) * (1.0f / 16777216.0f) * 50.0f;
  };
  for (uint32_t i = 0; i < count; ++i) {
    const float x = next();
    result.push_back({x, next()});
  }
  return result;
}

// Quarter 0 of the record in the given slot of the edge pool.
inline Edge* RecordAt(DelaunayMesh& mesh, uint32_t slot) {
  Edge* found = nullptr;
  uint32_t k = 0;
  mesh.ForEachRecord([&](QuadEdge* record) {
    if (k++ == slot) found = &record->quarters[0];
  });
  return found;
}

inline int32_t IndexOf(DelaunayMesh& mesh, Point2* p) { return mesh.points.IndexOf(p); }

// The live directed edge from vertex i to vertex j, or null.
inline Edge* FindEdge(DelaunayMesh& mesh, int32_t i, int32_t j) {
  Edge* found = nullptr;
  mesh.ForEachRecord([&](QuadEdge* record) {
    if (record->state < 0) return;
    for (Edge* e : {&record->quarters[0], &record->quarters[2]})
      if (IndexOf(mesh, e->Org()) == i && IndexOf(mesh, e->Dest()) == j) found = e;
  });
  return found;
}
