// The geometric tests: which side of an edge, inside a circle, on an edge within the tolerance.
#include <gtest/gtest.h>

#include "geometry/predicates.h"
#include "geometry/quadedge.h"

namespace {

// A mesh whose first edge runs from (0, 0) to (1, 0).
DelaunayMesh UnitMesh() { return DelaunayMesh({0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}); }

TEST(Predicates, RightOfIsStrictAndNeverTrueForBothDirections) {
  DelaunayMesh mesh = UnitMesh();
  Edge* e = mesh.startingEdge;
  struct Case {
    Point2 x;
    bool right;
    bool rightOfReverse;
  } cases[] = {
      {{0.5f, 0.0f}, false, false},   // on the segment
      {{7.0f, 0.0f}, false, false},   // on the line beyond the end
      {{-3.0f, 0.0f}, false, false},  // on the line before the start
      {{0.5f, -1e-30f}, true, false},
      {{0.5f, 1e-30f}, false, true},
      {{-2.0f, -5.0f}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x.x << ", " << c.x.y);
    EXPECT_EQ(RightOf(c.x, e), c.right);
    EXPECT_EQ(RightOf(c.x, e->Sym()), c.rightOfReverse);
  }
}

TEST(Predicates, InCircleIsStrictAndExactlyZeroForTheSquare) {
  const Point2 a{10, 20}, b{30, 20}, c{30, 40}, d{10, 40};
  struct Case {
    Point2 p, q, r, s;
    bool inside;
  } cases[] = {
      {a, b, c, d, false},             // the fourth corner lies on the circle
      {a, c, b, d, false},             // so does it with the circle taken clockwise: the value is 0
      {a, b, c, {20, 30}, true},       // the centre
      {a, b, c, {29, 21}, true},       // just inside, near a corner
      {a, b, c, {50, 50}, false},      // far outside
      {a, c, b, {20, 30}, false},      // clockwise circle: the sign turns
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.s.x << ", " << k.s.y);
    EXPECT_EQ(InCircle(k.p, k.q, k.r, k.s), k.inside);
  }
}

// The segment test, which keeps points off the bounding triangle, also takes a point near either
// end; the edge test that insertion asks takes only points between the ends, since a point near
// an end but beyond the edge's span is near a vertex, not on the edge.
TEST(Predicates, OnEdgeTakesTheSegmentBetweenItsEndsAndOnSegmentItsEndsToo) {
  DelaunayMesh mesh = UnitMesh();
  Edge* e = mesh.startingEdge;
  struct Case {
    Point2 x;
    bool onEdge;
    bool onSegment;
  } cases[] = {
      {{0.5f, 0.0f}, true, true},
      {{0.5f, 5e-7f}, true, true},
      {{0.5f, -5e-7f}, true, true},
      {{0.5f, 2e-6f}, false, false},
      {{1e-7f, 5e-7f}, true, true},        // near an end, but between the ends
      {{0.0f, 9e-7f}, false, true},        // within the tolerance of an end, beside it
      {{-1e-7f, 0.0f}, false, true},       // on the line, one tenth of the tolerance before it
      {{1.0000005f, 0.0f}, false, true},   // past the end, but within the tolerance of it
      {{1.000003f, 0.0f}, false, false},   // past the end
      {{-0.5f, 0.0f}, false, false},       // on the line before the start
      {{1.5f, 0.0f}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x.x << ", " << c.x.y);
    EXPECT_EQ(OnEdge(c.x, e), c.onEdge);
    EXPECT_EQ(OnEdge(c.x, e->Sym()), c.onEdge);
    EXPECT_EQ(OnSegment(c.x, *e->Org(), *e->Dest()), c.onSegment);
    EXPECT_EQ(OnSegment(c.x, *e->Dest(), *e->Org()), c.onSegment);
  }
}

}  // namespace
