// The geometric tests of the triangulation, in plain double precision on the float coordinates:
// orientation, the in-circle test and whether a point lies on an edge.
#pragma once

#include <cmath>

#include "core/point2.h"
#include "geometry/quadedge.h"

// Twice the signed area of a, b, c: positive when they turn counter-clockwise. Defined here, as
// the next two, because the walk and the flips call them in their innermost loops.
inline double Tri(const Point2& a, const Point2& b, const Point2& c) {
  return (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
         (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x);
}
// x lies strictly right of the line from o to d; a point on the line is not.
inline bool RightOf(const Point2& x, const Point2& o, const Point2& d) {
  return Tri(x, d, o) > 0.0;
}
// x lies strictly right of the directed edge e; a point on its line is not.
inline bool RightOf(const Point2& x, Edge* e) { return RightOf(x, *e->Org(), *e->Dest()); }
// d lies strictly inside the circle through a, b, c (counter-clockwise); on the circle is outside.
inline bool InCircle(const Point2& a, const Point2& b, const Point2& c, const Point2& d) {
  auto norm2 = [](const Point2& p) {
    return static_cast<double>(p.x) * p.x + static_cast<double>(p.y) * p.y;
  };
  return norm2(a) * Tri(b, c, d) - norm2(b) * Tri(a, c, d) + norm2(c) * Tri(a, b, d) -
             norm2(d) * Tri(a, b, c) >
         0.0;
}
// x lies within 1e-6 of the segment from o to d, told by distances and the normalised line.
bool OnSegmentByDistance(const Point2& x, const Point2& o, const Point2& d);
// x lies within 1e-6 of the line through o and d, and neither end is farther from x than the
// ends are from each other: on the segment between its ends, the same test less its first step,
// which also answers true within 1e-6 of either end.
bool BetweenEndsByDistance(const Point2& x, const Point2& o, const Point2& d);
// What OnSide needs of a segment, worked out once: far from its line the answer is false whatever
// the rounding, and OnSide gives it without square roots (docs/mesh.md).
inline DelaunayMesh::Side PrepareSide(const Point2& o, const Point2& d) {
  constexpr double kTolerance = 1e-6;
  constexpr float kLimit = 1e6f;
  DelaunayMesh::Side side;
  side.o = o;
  side.d = d;
  side.tx = static_cast<double>(d.x) - o.x;
  side.ty = static_cast<double>(d.y) - o.y;
  side.far = 16.0 * kTolerance * kTolerance * (side.tx * side.tx + side.ty * side.ty);
  side.moderate = std::fabs(o.x) <= kLimit && std::fabs(o.y) <= kLimit &&
                  std::fabs(d.x) <= kLimit && std::fabs(d.y) <= kLimit;
  return side;
}
// x lies so far from the line of the side that neither test by distances can answer true.
inline bool PlainlyOffTheLine(const Point2& x, const DelaunayMesh::Side& s) {
  constexpr float kLimit = 1e6f;
  if (!s.moderate || !(std::fabs(x.x) <= kLimit && std::fabs(x.y) <= kLimit)) return false;
  const double area =
      s.tx * (static_cast<double>(x.y) - s.o.y) - s.ty * (static_cast<double>(x.x) - s.o.x);
  return area * area > s.far;
}
// x lies within 1e-6 of the segment of the side.
inline bool OnSide(const Point2& x, const DelaunayMesh::Side& s) {
  return !PlainlyOffTheLine(x, s) && OnSegmentByDistance(x, s.o, s.d);
}
// x lies within 1e-6 of the segment from o to d.
inline bool OnSegment(const Point2& x, const Point2& o, const Point2& d) {
  return OnSide(x, PrepareSide(o, d));
}
// x lies within 1e-6 of the segment from o to d, between its ends.
inline bool OnSegmentBetweenEnds(const Point2& x, const Point2& o, const Point2& d) {
  return !PlainlyOffTheLine(x, PrepareSide(o, d)) && BetweenEndsByDistance(x, o, d);
}
// x lies within 1e-6 of the segment of e, between its ends.
bool OnEdge(const Point2& x, Edge* e);
// Both coordinates are equal.
inline bool SamePoint(const Point2& a, const Point2& b) { return a.x == b.x && a.y == b.y; }
