// The mesh's stated invariants in checked builds: the edits take primal edges, a record is
// deleted once, and Debug builds find a broken mesh at the next insertion.
#include <gtest/gtest.h>

#include "geometry/mesh_helpers.h"
#include "geometry/quadedge.h"
#include "support/broken_invariant.h"

namespace {

const BrokenInvariant kBroken[] = {
    {"PrimalStepFromADualQuarter",
     [] {
       DelaunayMesh mesh = ProgramMesh();
       mesh.startingEdge->Rot()->PrimalOprev();
     },
     "broken: quarter % 2 == 0"},
    {"ConnectFromADualQuarter",
     [] {
       DelaunayMesh mesh = ProgramMesh();
       mesh.Connect(mesh.startingEdge->Rot(), mesh.startingEdge);
     },
     "broken: a->quarter % 2 == 0 && b->quarter % 2 == 0"},
    {"DeleteEdgeTwice",
     [] {
       DelaunayMesh mesh = ProgramMesh();
       mesh.InsertSite({20.0f, 20.0f});
       Edge* reverse = mesh.startingEdge->Sym();  // quarter 2 keeps its index once released
       mesh.DeleteEdge(reverse);
       mesh.DeleteEdge(reverse);
     },
     "broken: e->Record\\(\\)->state == 0"},
};

class BrokenMeshInvariant : public testing::TestWithParam<BrokenInvariant> {};

TEST_P(BrokenMeshInvariant, StopsACheckedBuild) {
  if (!kChecked) GTEST_SKIP() << "not a checked build";
  EXPECT_DEATH(GetParam().breakIt(), GetParam().report);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenMeshInvariant, testing::ValuesIn(kBroken), NameOf);

// Insertion does not read the points of dual quarters, so only the whole-mesh check sees this.
TEST(MeshCheck, DebugBuildsFindABrokenMeshAtTheNextInsertion) {
  if (!kMeshChecked) GTEST_SKIP() << "the mesh is checked after insertion in Debug builds";
  DelaunayMesh mesh = ProgramMesh();
  ASSERT_EQ(mesh.InsertSite({20.0f, 20.0f}).outcome, SiteOutcome::Vertex);
  mesh.startingEdge->Rot()->data = mesh.startingEdge->Org();
  EXPECT_DEATH(mesh.InsertSite({30.0f, 25.0f}), "broken: a dual quarter carries a point");
}

}  // namespace
