// The mesh's stated invariants in checked builds: the edits take primal edges, a record is
// deleted once, and Debug builds find a broken mesh, a face turned clockwise among them, at the
// next insertion.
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

// Broken in ways insertion does not look at, so that only the whole-mesh check sees them: a
// point on a dual quarter, and a vertex moved across the far side of one of its faces.
const BrokenInvariant kBrokenMeshes[] = {
    {"APointOnADualQuarter",
     [] {
       DelaunayMesh mesh = ProgramMesh();
       mesh.InsertSite({20.0f, 20.0f});
       mesh.startingEdge->Rot()->data = mesh.startingEdge->Org();
       mesh.InsertSite({30.0f, 25.0f});
     },
     "broken: a dual quarter carries a point"},
    {"AFaceTurnedClockwise",
     [] {
       DelaunayMesh mesh = ProgramMesh();
       for (Point2 p : {Point2{10, 10}, Point2{30, 10}, Point2{20, 30}, Point2{20, 15}})
         mesh.InsertSite(p);
       *mesh.startingEdge->Dest() = {20.0f, 5.0f};  // (20, 15) moved below its neighbours
       mesh.InsertSite({-30.0f, 40.0f});
     },
     "broken: a bounded face is not counter-clockwise"},
};

class BrokenMesh : public testing::TestWithParam<BrokenInvariant> {};

TEST_P(BrokenMesh, DebugBuildsFindItAtTheNextInsertion) {
  if (!kMeshChecked) GTEST_SKIP() << "the mesh is checked after insertion in Debug builds";
  EXPECT_DEATH(GetParam().breakIt(), GetParam().report);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenMesh, testing::ValuesIn(kBrokenMeshes), NameOf);

}  // namespace
