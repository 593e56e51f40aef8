// Reading the finished mesh back as one neighbour list per vertex, in the order of the edge
// records' slots in the pool, and giving such a table back.
#include <new>

#include "core/mem.h"
#include "core/result.h"
#include "geometry/quadedge.h"

namespace {
struct IndexPair {
  int32_t from;
  int32_t to;
};
}  // namespace

int32_t DelaunayMesh::BuildNeighbourLists(NeighbourTable& table) {
  const uint32_t n = points.LiveCount();
  if (!table.SetCount(n, 2)) return kxOutOfMemory;
  for (uint32_t i = 0; i < n; ++i) table[i] = nullptr;

  // Both directions of every live record, in slot order; storage from the memory manager.
  kxArray<IndexPair, kxMemStorage> pairs;
  bool grown = true;
  ForEachRecord([&](QuadEdge* record) {
    if (!grown || record->state < 0) return;
    const int32_t o = points.IndexOf(record->quarters[0].data);
    const int32_t d = points.IndexOf(record->quarters[2].data);
    grown = pairs.Add({o, d}) && pairs.Add({d, o});
  });
  if (!grown) return kxOutOfMemory;

  for (uint32_t k = 0; k < pairs.Count(); ++k) {
    const IndexPair& pair = pairs[k];
    if (pair.from < 0 || pair.to < 0) continue;
    NeighbourList*& list = table[static_cast<uint32_t>(pair.from)];
    if (!list) {
      void* block = kxAllocZero(sizeof(NeighbourList));
      if (!block) return kxOutOfMemory;
      list = new (block) NeighbourList();
    }
    if (!list->Add(pair.to)) return kxOutOfMemory;
  }
  return kxOk;
}

void ReleaseNeighbourLists(NeighbourTable& table) {
  for (uint32_t i = 0; i < table.Count(); ++i) {
    if (NeighbourList* list = table[i]) {
      list->~NeighbourList();  // gives the elements back
      kxFree(list);
    }
  }
  table.Clear();
}
