// The on-edge tests, with every float widened to double before any arithmetic (the orientation
// and in-circle tests are defined inline in the header).
#include "geometry/predicates.h"

#include <cmath>

#include "geometry/quadedge.h"

namespace {
double Distance(const Point2& p, const Point2& q) {
  const double dx = static_cast<double>(p.x) - q.x;
  const double dy = static_cast<double>(p.y) - q.y;
  return std::sqrt(dx * dx + dy * dy);
}

// Every coordinate within ±1e6, where the test below is accurate to far better than 1e-8.
bool Moderate(const Point2& x, const Point2& o, const Point2& d) {
  constexpr float kLimit = 1e6f;
  return std::fabs(x.x) <= kLimit && std::fabs(x.y) <= kLimit && std::fabs(o.x) <= kLimit &&
         std::fabs(o.y) <= kLimit && std::fabs(d.x) <= kLimit && std::fabs(d.y) <= kLimit;
}
}  // namespace

bool OnSegment(const Point2& x, const Point2& o, const Point2& d) {
  constexpr double kTolerance = 1e-6;
  const double tx = static_cast<double>(d.x) - o.x;
  const double ty = static_cast<double>(d.y) - o.y;
  // A point more than four tolerances from the line gets false below, whatever the rounding;
  // say so without the square roots (every insertion asks this of the edge it found and of the
  // three edges of the bounding triangle).
  if (Moderate(x, o, d)) {
    const double area =
        tx * (static_cast<double>(x.y) - o.y) - ty * (static_cast<double>(x.x) - o.x);
    if (area * area > 16.0 * kTolerance * kTolerance * (tx * tx + ty * ty)) return false;
  }
  const double t1 = Distance(x, o);
  const double t2 = Distance(x, d);
  if (t1 < kTolerance || t2 < kTolerance) return true;
  const double t3 = Distance(o, d);
  if (t1 > t3 || t2 > t3) return false;  // beyond one end of the segment
  // The line through o and d with a unit normal (a, b): its value at x is x's distance.
  const double inverse = 1.0 / t3;
  const double a = ty * inverse;
  const double b = -tx * inverse;
  const double c = -(a * o.x + b * o.y);
  return std::fabs(a * x.x + b * x.y + c) < kTolerance;
}

bool OnEdge(const Point2& x, Edge* e) { return OnSegment(x, *e->Org(), *e->Dest()); }
