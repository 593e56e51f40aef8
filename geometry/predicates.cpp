// The on-segment tests by distances, for points near the line, and the on-edge test, with every
// float widened to double before any arithmetic (the other tests are defined inline in the header).
#include "geometry/predicates.h"

#include <cmath>

#include "geometry/quadedge.h"

namespace {
double Distance(const Point2& p, const Point2& q) {
  const double dx = static_cast<double>(p.x) - q.x;
  const double dy = static_cast<double>(p.y) - q.y;
  return std::sqrt(dx * dx + dy * dy);
}

// The last two steps of the test by distances, given x's distances t1 and t2 from o and d.
bool BetweenEnds(const Point2& x, const Point2& o, const Point2& d, double t1, double t2) {
  constexpr double kTolerance = 1e-6;
  const double t3 = Distance(o, d);
  if (t1 > t3 || t2 > t3) return false;  // beyond one end of the segment
  // The line through o and d with a unit normal (a, b): its value at x is x's distance.
  const double inverse = 1.0 / t3;
  const double a = (static_cast<double>(d.y) - o.y) * inverse;
  const double b = -(static_cast<double>(d.x) - o.x) * inverse;
  const double c = -(a * o.x + b * o.y);
  return std::fabs(a * x.x + b * x.y + c) < kTolerance;
}
}  // namespace

bool OnSegmentByDistance(const Point2& x, const Point2& o, const Point2& d) {
  constexpr double kTolerance = 1e-6;
  const double t1 = Distance(x, o);
  const double t2 = Distance(x, d);
  if (t1 < kTolerance || t2 < kTolerance) return true;
  return BetweenEnds(x, o, d, t1, t2);
}

bool BetweenEndsByDistance(const Point2& x, const Point2& o, const Point2& d) {
  return BetweenEnds(x, o, d, Distance(x, o), Distance(x, d));
}

bool OnEdge(const Point2& x, Edge* e) { return OnSegmentBetweenEnds(x, *e->Org(), *e->Dest()); }
