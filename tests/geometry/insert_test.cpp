// Delaunay insertion: vertices, duplicates, points on an edge, the Delaunay property after many
// points, points the mesh cannot hold, a walk that goes round in circles, and exhausted memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/heap.h"
#include "geometry/mesh_helpers.h"
#include "geometry/predicates.h"
#include "geometry/quadedge.h"
#include "geometry/validate.h"

namespace {

// The three vertex indices of the triangle left of e.
std::vector<int32_t> LeftTriangle(DelaunayMesh& mesh, Edge* e) {
  std::vector<int32_t> v = {IndexOf(mesh, e->Org()), IndexOf(mesh, e->Dest()),
                            IndexOf(mesh, e->Lnext()->Dest())};
  std::sort(v.begin(), v.end());
  return v;
}

TEST(InsertSite, OnePointIsJoinedToAllThreeCorners) {
  DelaunayMesh mesh = ProgramMesh();
  const SiteResult r = mesh.InsertSite({20.0f, 25.0f});
  EXPECT_EQ(r.outcome, SiteOutcome::Vertex);
  EXPECT_EQ(r.index, 3);
  EXPECT_EQ(mesh.points.LiveCount(), 4u);
  EXPECT_EQ(mesh.edges.LiveCount(), 6u);
  for (int32_t corner = 0; corner < 3; ++corner) EXPECT_NE(FindEdge(mesh, corner, 3), nullptr);
  EXPECT_EQ(IndexOf(mesh, mesh.startingEdge->Dest()), 3);
  EXPECT_STREQ(validate(mesh), nullptr);
}

TEST(InsertSite, DuplicateTakesNoIndex) {
  DelaunayMesh mesh = ProgramMesh();
  mesh.InsertSite({20.0f, 25.0f});
  const SiteResult again = mesh.InsertSite({20.0f, 25.0f});
  EXPECT_EQ(again.outcome, SiteOutcome::Duplicate);
  EXPECT_EQ(again.index, -1);
  EXPECT_EQ(mesh.points.LiveCount(), 4u);
  EXPECT_EQ(mesh.edges.LiveCount(), 6u);
  EXPECT_EQ(mesh.InsertSite({5.0f, 5.0f}).index, 4);  // the next point takes the next index
  EXPECT_STREQ(validate(mesh), nullptr);
}

TEST(InsertSite, PointOnAnEdgeReplacesItAndReusesItsRecord) {
  DelaunayMesh mesh = ProgramMesh();
  for (Point2 p : {Point2{10, 10}, Point2{30, 10}, Point2{20, 30}}) mesh.InsertSite(p);
  ASSERT_EQ(mesh.edges.LiveCount(), 12u);
  Edge* between = FindEdge(mesh, 3, 4);
  ASSERT_NE(between, nullptr);
  QuadEdge* removed = between->Record();

  const SiteResult r = mesh.InsertSite({20.0f, 10.0f});
  EXPECT_EQ(r.outcome, SiteOutcome::Vertex);
  EXPECT_EQ(r.index, 6);
  EXPECT_EQ(mesh.edges.LiveCount(), 15u);
  EXPECT_EQ(FindEdge(mesh, 3, 4), nullptr);
  EXPECT_EQ(FindEdge(mesh, 4, 3), nullptr);
  // The first record made for the new point is the one that was removed.
  EXPECT_EQ(mesh.startingEdge, &removed->quarters[0]);
  EXPECT_EQ(removed->state, 0);
  EXPECT_EQ(IndexOf(mesh, removed->quarters[0].Dest()), 6);
  EXPECT_STREQ(validate(mesh), nullptr);
}

TEST(InsertSite, SquareKeepsTheDiagonalFromItsFirstCorner) {
  DelaunayMesh mesh = ProgramMesh();
  for (Point2 p : {Point2{10, 20}, Point2{30, 20}, Point2{30, 40}, Point2{10, 40}})
    mesh.InsertSite(p);
  EXPECT_NE(FindEdge(mesh, 3, 5), nullptr);
  EXPECT_EQ(FindEdge(mesh, 4, 6), nullptr);
  EXPECT_EQ(FindEdge(mesh, 6, 4), nullptr);
  EXPECT_STREQ(validate(mesh), nullptr);
  EXPECT_TRUE(isDelaunay(mesh));
}

TEST(InsertSite, ScatteredPointsGiveAValidDelaunayTriangulation) {
  DelaunayMesh mesh = ProgramMesh();
  const std::vector<Point2> points = ScatteredPoints(250, 0x9E3779B97F4A7C15ull);
  for (uint32_t i = 0; i < points.size(); ++i) {
    const SiteResult r = mesh.InsertSite(points[i]);
    ASSERT_EQ(r.outcome, SiteOutcome::Vertex) << i;
    ASSERT_EQ(r.index, static_cast<int32_t>(i + 3));
    ASSERT_STREQ(validate(mesh), nullptr) << "after point " << i;
  }
  EXPECT_EQ(mesh.edges.LiveCount(), 753u);
  EXPECT_TRUE(isDelaunay(mesh));

  // The scan over all triangles finds the triangle the walk finds.
  for (const Point2& x : ScatteredPoints(100, 12345)) {
    Edge* walked = mesh.Locate(x);
    Edge* scanned = mesh.LocateByScan(x);
    ASSERT_NE(walked, nullptr);
    ASSERT_NE(scanned, nullptr);
    EXPECT_EQ(LeftTriangle(mesh, walked), LeftTriangle(mesh, scanned));
  }
}

// Runs of collinear points (each on the edge the previous ones made) and a grid, whose squares
// are cocircular, stay valid triangulations at every step.
TEST(InsertSite, CollinearAndCocircularPointsStayValid) {
  std::vector<Point2> line, grid;
  for (int i = 0; i < 50; ++i) line.push_back({10.0f + 0.25f * static_cast<float>(i), 10.0f});
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j)
      grid.push_back({2.5f * static_cast<float>(i), 2.5f * static_cast<float>(j)});
  for (const std::vector<Point2>* points : {&line, &grid}) {
    DelaunayMesh mesh = ProgramMesh();
    for (const Point2& p : *points) {
      ASSERT_EQ(mesh.InsertSite(p).outcome, SiteOutcome::Vertex);
      ASSERT_STREQ(validate(mesh), nullptr) << p.x << ", " << p.y;
    }
    EXPECT_EQ(mesh.edges.LiveCount(), 3 * (points->size() + 3) - 6);
    EXPECT_TRUE(isDelaunay(mesh));
  }
}

TEST(InsertSite, RejectsWhatTheBoundingTriangleCannotHold) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Point2 rejected[] = {
      {20000.0f, 0.0f},      {0.0f, -20000.0f},   {-10001.0f, 0.0f},  // outside
      {-10000.0f, 0.0f},     {0.0f, -4872.0f},                        // on a side
      {-10000.0f, -10000.0f}, {10000.0f, 256.0f},                     // a corner
      {nan, 1.0f},           {1.0f, nan},         {inf, 1.0f},
      {1.0f, -inf},          {-inf, inf},
  };
  DelaunayMesh mesh = ProgramMesh();
  mesh.InsertSite({20.0f, 25.0f});
  for (const Point2& x : rejected) {
    SCOPED_TRACE(testing::Message() << x.x << ", " << x.y);
    EXPECT_EQ(mesh.Locate(x), nullptr);
    const SiteResult r = mesh.InsertSite(x);
    EXPECT_EQ(r.outcome, SiteOutcome::Rejected);
    EXPECT_EQ(r.index, -1);
    EXPECT_EQ(mesh.points.LiveCount(), 4u);
    EXPECT_EQ(mesh.edges.LiveCount(), 6u);
  }
  EXPECT_EQ(mesh.InsertSite({30.0f, 5.0f}).index, 4);
  EXPECT_STREQ(validate(mesh), nullptr);
}

TEST(InsertSite, PointWithinTheToleranceOfABoundingSideIsRejected) {
  // On a surface 20000 pixels high the first side of the bounding triangle is the line y = x.
  // A point a hair above it is inside, yet taking that side for the edge it lies on would
  // remove a side of the bounding triangle and join the point round the outside.
  DelaunayMesh mesh({-10000.0f, -10000.0f}, {10000.0f, 10000.0f}, {-10000.0f, 10000.0f});
  const Point2 hair{1.0f, std::nextafter(1.0f, 2.0f)};
  ASSERT_GT(Tri(hair, {-10000.0f, -10000.0f}, {10000.0f, 10000.0f}), 0.0);
  EXPECT_EQ(mesh.InsertSite(hair).outcome, SiteOutcome::Rejected);
  EXPECT_STREQ(validate(mesh), nullptr);
  EXPECT_EQ(mesh.InsertSite({1.0f, 2.0f}).outcome, SiteOutcome::Vertex);
  EXPECT_STREQ(validate(mesh), nullptr);
}

// Whether x is strictly inside the triangle a, b, c and off its sides, by the tests themselves.
bool HeldByTriangle(const Point2& x, const Point2& a, const Point2& b, const Point2& c) {
  const Point2 corners[] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    const Point2& o = corners[i];
    const Point2& d = corners[(i + 1) % 3];
    if (!(Tri(x, o, d) > 0.0) || OnSegment(x, o, d)) return false;
  }
  return true;
}

TEST(Locate, AcceptsExactlyThePointsTheTrianglesOwnTestsAccept) {
  // The program's triangle (the origin inside), one away from the origin, a thin one, a small
  // one and a huge one: points on a grid over each one's box, and points a little inside and
  // outside every side and corner.
  const struct {
    Point2 a, b, c;
  } triangles[] = {
      {{-10000.0f, -10000.0f}, {10000.0f, 256.0f}, {-10000.0f, 10000.0f}},
      {{100.0f, 100.0f}, {300.0f, 120.0f}, {150.0f, 400.0f}},
      {{0.0f, 0.0f}, {1000.0f, 0.5f}, {0.0f, 1.0f}},
      {{0.0f, 0.0f}, {0.01f, 0.0f}, {0.0f, 0.01f}},
      {{-3e7f, -3e7f}, {3e7f, 0.0f}, {-3e7f, 3e7f}},
  };
  for (const auto& t : triangles) {
    SCOPED_TRACE(testing::Message() << t.b.x << ", " << t.b.y);
    DelaunayMesh mesh(t.a, t.b, t.c);
    std::vector<Point2> xs;
    const float left = std::min({t.a.x, t.b.x, t.c.x}), right = std::max({t.a.x, t.b.x, t.c.x});
    const float top = std::min({t.a.y, t.b.y, t.c.y}), bottom = std::max({t.a.y, t.b.y, t.c.y});
    for (int i = -2; i <= 102; ++i)
      for (int j = -2; j <= 102; ++j)
        xs.push_back({left + (right - left) * static_cast<float>(i) / 100.0f,
                      top + (bottom - top) * static_cast<float>(j) / 100.0f});
    const Point2 corners[] = {t.a, t.b, t.c};
    for (int k = 0; k < 3; ++k) {
      const Point2 o = corners[k], d = corners[(k + 1) % 3];
      for (float f : {0.0f, 0.001f, 0.25f, 0.5f, 0.999f, 1.0f})
        for (float off : {-1e-3f, -1e-7f, 0.0f, 1e-7f, 1e-3f}) {
          const float mx = o.x + (d.x - o.x) * f, my = o.y + (d.y - o.y) * f;
          xs.push_back({mx + off * std::fabs(mx) + off, my + off * std::fabs(my) - off});
          xs.push_back({mx - off * std::fabs(mx) - off, my - off * std::fabs(my) + off});
        }
    }
    for (const Point2& x : xs)
      ASSERT_EQ(mesh.Locate(x) != nullptr, HeldByTriangle(x, t.a, t.b, t.c))
          << x.x << ", " << x.y;
  }
}

// walk-cycle: a triangulation made non-Delaunay by three flips, on which the plain walk from the
// edge 0 -> 1 toward the query point goes round forever (found by a random search).
TEST(Locate, WalkThatGoesRoundInCirclesFallsBackToTheScan) {
  DelaunayMesh mesh = ProgramMesh();
  const Point2 points[] = {{29.7105961f, 39.5129128f}, {7.85647917f, 36.424099f},
                           {12.5047178f, 28.4644032f}, {22.1955681f, 20.5029068f},
                           {32.1961403f, 19.6912994f}, {19.5495701f, 7.87257862f}};
  for (const Point2& p : points) ASSERT_EQ(mesh.InsertSite(p).outcome, SiteOutcome::Vertex);
  const int32_t flips[][2] = {{1, 8}, {3, 7}, {0, 4}};
  for (const auto& f : flips) {
    Edge* e = FindEdge(mesh, f[0], f[1]);
    ASSERT_NE(e, nullptr);
    DelaunayMesh::Swap(e);
  }
  ASSERT_STREQ(validate(mesh), nullptr);
  const Point2 x{24.2940426f, 14.1548367f};
  mesh.startingEdge = FindEdge(mesh, 0, 1);
  ASSERT_NE(mesh.startingEdge, nullptr);

  // The unbounded walk does not end here.
  Edge* e = mesh.startingEdge;
  bool ended = false;
  for (int steps = 0; steps < 1000 && !ended; ++steps) {
    if (RightOf(x, e))
      e = e->Sym();
    else if (!RightOf(x, e->Onext()))
      e = e->Onext();
    else if (!RightOf(x, e->Dprev()))
      e = e->Dprev();
    else
      ended = true;
  }
  ASSERT_FALSE(ended);

  Edge* found = mesh.Locate(x);
  ASSERT_NE(found, nullptr);
  EXPECT_FALSE(RightOf(x, found));
  EXPECT_TRUE(RightOf(x, found->Onext()));
  EXPECT_TRUE(RightOf(x, found->Dprev()));
  EXPECT_EQ(mesh.InsertSite(x).outcome, SiteOutcome::Vertex);
  EXPECT_STREQ(validate(mesh), nullptr);
}

// Inserts scattered points until the next insertion needs a new chunk of the given pool.
uint32_t FillUntilChunkEnds(DelaunayMesh& mesh, const kxPool& pool, uint32_t perPoint) {
  uint32_t inserted = 0;
  const std::vector<Point2> points = ScatteredPoints(5000, 777);
  while ((pool.ChunkSize() - pool.Fill()) / pool.ElementSize() >= perPoint) {
    EXPECT_EQ(mesh.InsertSite(points[inserted]).outcome, SiteOutcome::Vertex);
    ++inserted;
  }
  return inserted;
}

TEST(InsertSite, NoEdgeRecordLeftMeansOutOfMemoryWithNothingNullLinked) {
  DelaunayMesh mesh = ProgramMesh();
  FillUntilChunkEnds(mesh, mesh.edges, 3);
  kxHeapFailFrom(1);
  const SiteResult r = mesh.InsertSite({25.0f, 25.0f});
  kxHeapFailNone();
  EXPECT_EQ(r.outcome, SiteOutcome::OutOfMemory);
  mesh.ForEachRecord([&](QuadEdge* record) {
    if (record->state < 0) return;
    for (int i = 0; i < 4; ++i) {
      ASSERT_NE(record->quarters[i].onext, nullptr);
      ASSERT_TRUE(mesh.edges.Contains(record->quarters[i].onext));
      if (i % 2 == 0) {
        ASSERT_TRUE(mesh.points.Contains(record->quarters[i].data));
      }
    }
  });
}

TEST(InsertSite, NoPointLeftMeansOutOfMemoryWithTheMeshUnchanged) {
  DelaunayMesh mesh = ProgramMesh();
  FillUntilChunkEnds(mesh, mesh.points, 1);
  const uint32_t edges = mesh.edges.LiveCount();
  kxHeapFailFrom(1);
  const SiteResult r = mesh.InsertSite({25.0f, 25.0f});
  kxHeapFailNone();
  EXPECT_EQ(r.outcome, SiteOutcome::OutOfMemory);
  EXPECT_EQ(mesh.edges.LiveCount(), edges);
  EXPECT_STREQ(validate(mesh), nullptr);
}

}  // namespace
