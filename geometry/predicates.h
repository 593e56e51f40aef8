// The geometric tests of the triangulation, in plain double precision on the float coordinates:
// orientation, the in-circle test and whether a point lies on an edge.
#pragma once

#include "core/point2.h"

struct Edge;

// Twice the signed area of a, b, c: positive when they turn counter-clockwise.
double Tri(const Point2& a, const Point2& b, const Point2& c);
// x lies strictly right of the directed edge e; a point on its line is not.
bool RightOf(const Point2& x, Edge* e);
// d lies strictly inside the circle through a, b, c (counter-clockwise); on the circle is outside.
bool InCircle(const Point2& a, const Point2& b, const Point2& c, const Point2& d);
// x lies within 1e-6 of the segment from o to d.
bool OnSegment(const Point2& x, const Point2& o, const Point2& d);
// x lies within 1e-6 of the segment of e.
bool OnEdge(const Point2& x, Edge* e);
// Both coordinates are equal.
inline bool SamePoint(const Point2& a, const Point2& b) { return a.x == b.x && a.y == b.y; }
