// The quad-edge records: the bounding triangle's links, navigation within and between records,
// Splice as its own inverse, reuse of released records, and Swap.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/mesh_helpers.h"
#include "geometry/quadedge.h"
#include "geometry/validate.h"

namespace {

TEST(QuadEdgeMesh, BoundingTriangleIsThreeRecordsAroundOneFace) {
  DelaunayMesh mesh = ProgramMesh();
  ASSERT_TRUE(mesh.Built());
  Edge* ea = RecordAt(mesh, 0);
  Edge* eb = RecordAt(mesh, 1);
  Edge* ec = RecordAt(mesh, 2);
  ASSERT_NE(ec, nullptr);
  // RecordAt counts released records too, so null here means the pool holds no fourth record, live
  // or given back.
  EXPECT_EQ(RecordAt(mesh, 3), nullptr);
  EXPECT_EQ(mesh.edges.LiveCount(), 3u);
  EXPECT_EQ(mesh.points.LiveCount(), 3u);
  EXPECT_EQ(mesh.startingEdge, ea);

  EXPECT_EQ(ea->Lnext(), eb);
  EXPECT_EQ(eb->Lnext(), ec);
  EXPECT_EQ(ec->Lnext(), ea);
  // Two edges leave corner 0, ea and the reverse of ec, so the next and the previous one around it
  // are the same edge.
  EXPECT_EQ(ea->Onext(), ec->Sym());
  EXPECT_EQ(ea->Oprev(), ec->Sym());
  EXPECT_EQ(ea->Lprev(), ec);
  EXPECT_EQ(ea->Dprev(), eb->Sym());

  const Point2 corner[3] = {{-10000.0f, -10000.0f}, {10000.0f, 256.0f}, {-10000.0f, 10000.0f}};
  Edge* sides[3] = {ea, eb, ec};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(IndexOf(mesh, sides[i]->Org()), i);
    // For i = 2 the end is (2 + 1) % 3 = 0: ec returns to corner 0 and closes the triangle.
    EXPECT_EQ(IndexOf(mesh, sides[i]->Dest()), (i + 1) % 3);
    EXPECT_EQ(sides[i]->Org()->x, corner[i].x);
    EXPECT_EQ(sides[i]->Org()->y, corner[i].y);
  }
  EXPECT_STREQ(validate(mesh), nullptr);
}

TEST(QuadEdgeMesh, RotSymAndInvRotStepWithinTheRecord) {
  DelaunayMesh mesh = ProgramMesh();
  Edge* e0 = mesh.MakeEdge();
  for (int i = 0; i < 4; ++i) {
    Edge* e = &e0->Record()->quarters[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(e->Record(), e0->Record());
    // The steps wrap within the record: from quarter 3, Rot gives 0, Sym 1 and InvRot 2.
    EXPECT_EQ(e->Rot()->quarter, (i + 1) % 4);
    EXPECT_EQ(e->Sym()->quarter, (i + 2) % 4);
    EXPECT_EQ(e->InvRot()->quarter, (i + 3) % 4);
    EXPECT_EQ(e->Rot()->Rot()->Rot()->Rot(), e);
    EXPECT_EQ(e->Sym()->Sym(), e);
    EXPECT_EQ(e->Rot()->InvRot(), e);
    EXPECT_EQ(e->Rot()->Record(), e0->Record());
  }
}

TEST(QuadEdgeMesh, SpliceTwiceRestoresEveryLink) {
  DelaunayMesh mesh = ProgramMesh();
  Edge* a = mesh.MakeEdge();
  Edge* b = mesh.MakeEdge();
  auto links = [&] {
    std::vector<Edge*> all;
    mesh.ForEachRecord([&](QuadEdge* r) {
      // All four quarters are taken, so the comparison covers the rings around faces as well as
      // those around vertices.
      for (Edge& q : r->quarters) all.push_back(q.onext);
    });
    return all;
  };
  const std::vector<Edge*> before = links();

  DelaunayMesh::Splice(a, b);  // two isolated edges now share their origin
  EXPECT_EQ(a->Onext(), b);
  EXPECT_EQ(b->Onext(), a);
  DelaunayMesh::Splice(a, b);
  EXPECT_EQ(links(), before);

  Edge* ea = RecordAt(mesh, 0);
  Edge* eb = RecordAt(mesh, 1);
  // Unlike a and b, these edges are already linked. The exchange leaves ea followed by its own
  // reverse and eb by ec->Sym(), so the mesh is unusable until the second call.
  DelaunayMesh::Splice(ea, eb);
  EXPECT_NE(links(), before);
  DelaunayMesh::Splice(ea, eb);
  EXPECT_EQ(links(), before);
}

TEST(QuadEdgeMesh, MakeEdgeReusesTheLastReleasedRecordAfresh) {
  DelaunayMesh mesh = ProgramMesh();
  Edge* first = mesh.MakeEdge();
  Edge* second = mesh.MakeEdge();
  DelaunayMesh::Splice(first, second);
  // Links and origins are filled in so that the checks after reuse can tell a reset record from
  // one with its old contents.
  first->Org() = second->Org() = mesh.startingEdge->Org();
  QuadEdge* firstRecord = first->Record();
  QuadEdge* secondRecord = second->Record();
  mesh.DeleteEdge(first);
  mesh.DeleteEdge(second);  // its free-list link now overwrites its first bytes
  EXPECT_EQ(firstRecord->state, -1);
  EXPECT_EQ(secondRecord->state, -1);
  EXPECT_EQ(mesh.edges.LiveCount(), 3u);

  Edge* again = mesh.MakeEdge();
  ASSERT_EQ(again, second);
  QuadEdge* r = again->Record();
  EXPECT_EQ(r->state, 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r->quarters[i].quarter, i);
    EXPECT_EQ(r->quarters[i].data, nullptr);
  }
  // Each end of an isolated edge is a ring of one, but the same face lies on both sides, so
  // quarters 1 and 3 point to each other.
  EXPECT_EQ(r->quarters[0].onext, &r->quarters[0]);
  EXPECT_EQ(r->quarters[1].onext, &r->quarters[3]);
  EXPECT_EQ(r->quarters[2].onext, &r->quarters[2]);
  EXPECT_EQ(r->quarters[3].onext, &r->quarters[1]);
  EXPECT_EQ(mesh.MakeEdge(), first);  // last in, first out
  EXPECT_EQ(mesh.edges.LiveCount(), 5u);
}

TEST(QuadEdgeMesh, SwapTurnsTheDiagonalOfAConvexQuadrilateral) {
  DelaunayMesh mesh = ProgramMesh();
  for (Point2 p : {Point2{10, 20}, Point2{30, 20}, Point2{30, 40}, Point2{10, 40}})
    mesh.InsertSite(p);
  // The corners hold indices 0 to 2, so the sites are 3 to 6. They lie on one circle, so either
  // diagonal, 3-5 or 4-6, satisfies the strict circle test.
  Edge* diagonal = FindEdge(mesh, 3, 5);
  ASSERT_NE(diagonal, nullptr);
  DelaunayMesh::Swap(diagonal);
  // The new diagonal runs between the two other corners, from the one right of the old edge.
  EXPECT_EQ(IndexOf(mesh, diagonal->Org()), 4);
  EXPECT_EQ(IndexOf(mesh, diagonal->Dest()), 6);
  // FindEdge matches one direction, so both are tried.
  EXPECT_EQ(FindEdge(mesh, 3, 5), nullptr);
  EXPECT_EQ(FindEdge(mesh, 5, 3), nullptr);
  // Three sides and three more edges for each of the four sites: 3 + 4 * 3 = 15. Swap reuses its
  // record and adds none.
  EXPECT_EQ(mesh.edges.LiveCount(), 15u);
  EXPECT_STREQ(validate(mesh), nullptr);
}

}  // namespace
