// Neighbour lists: their exact order from the records' slots, symmetry after many points, the
// records that DeleteEdge released, and exhausted memory at every allocation.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/heap.h"
#include "core/mem.h"
#include "geometry/mesh_helpers.h"
#include "geometry/quadedge.h"

namespace {

using Lists = std::vector<std::vector<int32_t>>;

Lists Read(const NeighbourTable& table) {
  Lists lists;
  for (uint32_t i = 0; i < table.Count(); ++i) {
    lists.emplace_back();
    if (table[i])
      for (uint32_t j = 0; j < table[i]->Count(); ++j) lists.back().push_back((*table[i])[j]);
  }
  return lists;
}

class NeighbourLists : public testing::Test {
 protected:
  void SetUp() override { kxMemInit(); }
  void TearDown() override {
    ReleaseNeighbourLists(table);
    kxMemShutdown();
  }
  Lists Build(DelaunayMesh& mesh) {
    EXPECT_EQ(mesh.BuildNeighbourLists(table), 0);
    return Read(table);
  }
  NeighbourTable table;
};

TEST_F(NeighbourLists, FollowTheRecordsInSlotOrder) {
  DelaunayMesh mesh = ProgramMesh();
  EXPECT_EQ(Build(mesh), (Lists{{1, 2}, {0, 2}, {1, 0}}));
  ReleaseNeighbourLists(table);

  mesh.InsertSite({20.0f, 25.0f});
  EXPECT_EQ(Build(mesh), (Lists{{1, 2, 3}, {0, 2, 3}, {1, 0, 3}, {0, 1, 2}}));
  ReleaseNeighbourLists(table);

  // A released record adds nothing: remove the edge from the new point to corner 0.
  mesh.DeleteEdge(FindEdge(mesh, 3, 0));
  EXPECT_EQ(Build(mesh), (Lists{{1, 2}, {0, 2, 3}, {1, 0, 3}, {1, 2}}));
}

TEST_F(NeighbourLists, AreSymmetricAfterScatteredPointsAndSkipDuplicates) {
  DelaunayMesh mesh = ProgramMesh();
  std::vector<Point2> points = ScatteredPoints(250, 42);
  points.push_back(points[17]);  // a duplicate takes no entry
  for (const Point2& p : points) mesh.InsertSite(p);
  const Lists lists = Build(mesh);
  ASSERT_EQ(lists.size(), 253u);
  size_t entries = 0;
  for (size_t a = 0; a < lists.size(); ++a) {
    entries += lists[a].size();
    for (size_t k = 0; k < lists[a].size(); ++k) {
      const int32_t b = lists[a][k];
      ASSERT_NE(b, static_cast<int32_t>(a));
      ASSERT_LT(static_cast<size_t>(b), lists.size());
      EXPECT_EQ(std::count(lists[a].begin(), lists[a].end(), b), 1);
      EXPECT_EQ(std::count(lists[b].begin(), lists[b].end(), static_cast<int32_t>(a)), 1);
    }
  }
  EXPECT_EQ(entries, 2u * 753u);
}

// Every allocation of the call refused in turn: the result is 4 exactly when something was
// refused, each list filled so far is the start of its full list, and the caller's release
// gives everything back.
TEST(NeighbourListsMemory, RefusedAllocationsGiveFourAndLeakNothing) {
  const std::vector<Point2> points = ScatteredPoints(20, 7);
  auto run = [&](uint64_t failFrom, int32_t* code) {
    DelaunayMesh mesh = ProgramMesh();
    for (const Point2& p : points) mesh.InsertSite(p);
    NeighbourTable table;
    kxHeapFailFrom(failFrom);
    *code = mesh.BuildNeighbourLists(table);
    kxHeapFailNone();
    const Lists lists = Read(table);
    ReleaseNeighbourLists(table);
    return lists;
  };
  ASSERT_EQ(kxMemInit(), 0);
  int32_t code;
  const Lists full = run(0, &code);
  kxMemShutdown();
  ASSERT_EQ(code, 0);
  ASSERT_EQ(full.size(), 23u);

  for (uint64_t n = 1; code != 0 || n == 1; ++n) {
    SCOPED_TRACE(n);
    const int64_t live = kxHeapLive();
    const uint64_t refused = kxHeapFailures();
    ASSERT_EQ(kxMemInit(), 0);
    const Lists lists = run(n, &code);
    kxMemShutdown();
    EXPECT_EQ(kxHeapLive(), live);
    EXPECT_EQ(code, kxHeapFailures() != refused ? 4 : 0);
    ASSERT_TRUE(lists.empty() || lists.size() == full.size());
    for (size_t a = 0; a < lists.size(); ++a) {
      ASSERT_LE(lists[a].size(), full[a].size());
      EXPECT_TRUE(std::equal(lists[a].begin(), lists[a].end(), full[a].begin()));
    }
  }
}

}  // namespace
