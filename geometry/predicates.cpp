// Orientation, in-circle and on-edge tests. Every float is widened to double before any
// arithmetic; the in-circle determinant uses the absolute coordinates.
#include "geometry/predicates.h"

#include <cmath>

#include "geometry/quadedge.h"

double Tri(const Point2& a, const Point2& b, const Point2& c) {
  return (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
         (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x);
}

bool RightOf(const Point2& x, Edge* e) { return Tri(x, *e->Dest(), *e->Org()) > 0.0; }

namespace {
double Norm2(const Point2& p) {
  return static_cast<double>(p.x) * p.x + static_cast<double>(p.y) * p.y;
}
double Distance(const Point2& p, const Point2& q) {
  const double dx = static_cast<double>(p.x) - q.x;
  const double dy = static_cast<double>(p.y) - q.y;
  return std::sqrt(dx * dx + dy * dy);
}
}  // namespace

bool InCircle(const Point2& a, const Point2& b, const Point2& c, const Point2& d) {
  return Norm2(a) * Tri(b, c, d) - Norm2(b) * Tri(a, c, d) + Norm2(c) * Tri(a, b, d) -
             Norm2(d) * Tri(a, b, c) >
         0.0;
}

bool OnSegment(const Point2& x, const Point2& o, const Point2& d) {
  constexpr double kTolerance = 1e-6;
  const double t1 = Distance(x, o);
  const double t2 = Distance(x, d);
  if (t1 < kTolerance || t2 < kTolerance) return true;
  const double t3 = Distance(o, d);
  if (t1 > t3 || t2 > t3) return false;  // beyond one end of the segment
  // The line through o and d with a unit normal (a, b): its value at x is x's distance.
  const double tx = static_cast<double>(d.x) - o.x;
  const double ty = static_cast<double>(d.y) - o.y;
  const double inverse = 1.0 / t3;
  const double a = ty * inverse;
  const double b = -tx * inverse;
  const double c = -(a * o.x + b * o.y);
  return std::fabs(a * x.x + b * x.y + c) < kTolerance;
}

bool OnEdge(const Point2& x, Edge* e) { return OnSegment(x, *e->Org(), *e->Dest()); }
