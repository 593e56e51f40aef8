// The on-segment tests against their plain form (distances, then the normalised line, always with
// the square roots), with and without the answer near either end: points at every scale of
// distance from segments short and long, on and beyond their ends, at small, ordinary and huge
// coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "geometry/predicates.h"

namespace {

bool plainOnSegment(const Point2& x, const Point2& o, const Point2& d, bool nearAnEnd) {
  auto distance = [](const Point2& p, const Point2& q) {
    const double dx = static_cast<double>(p.x) - q.x;
    const double dy = static_cast<double>(p.y) - q.y;
    return std::sqrt(dx * dx + dy * dy);
  };
  const double t1 = distance(x, o), t2 = distance(x, d);
  if (nearAnEnd && (t1 < 1e-6 || t2 < 1e-6)) return true;
  const double t3 = distance(o, d);
  if (t1 > t3 || t2 > t3) return false;
  const double inverse = 1.0 / t3;
  const double a = (static_cast<double>(d.y) - o.y) * inverse;
  const double b = -(static_cast<double>(d.x) - o.x) * inverse;
  const double c = -(a * o.x + b * o.y);
  return std::fabs(a * x.x + b * x.y + c) < 1e-6;
}

struct Case {
  Point2 x, o, d;
};

// Segments of every length at small, ordinary and huge coordinates; points along them (a little
// beyond either end) and off them by 1e-9 to 1e-2.
std::vector<Case> cases() {
  std::mt19937_64 gen(31u);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<Case> out;
  for (double scale : {1e-3, 1.0, 50.0, 1e4, 9e5, 3e6, 1e12}) {
    for (int k = 0; k < 20000; ++k) {
      const double angle = 6.283185307179586 * unit(gen);
      const double length = scale * std::pow(10.0, -4.0 * unit(gen));
      Case c;
      c.o = {static_cast<float>(scale * (2 * unit(gen) - 1)),
             static_cast<float>(scale * (2 * unit(gen) - 1))};
      c.d = {static_cast<float>(c.o.x + length * std::cos(angle)),
             static_cast<float>(c.o.y + length * std::sin(angle))};
      const double along = 1.2 * unit(gen) - 0.1;
      const double off = (unit(gen) < 0.5 ? -1 : 1) * std::pow(10.0, -9.0 + 7.0 * unit(gen));
      c.x = {static_cast<float>(c.o.x + along * (c.d.x - c.o.x) - off * std::sin(angle)),
             static_cast<float>(c.o.y + along * (c.d.y - c.o.y) + off * std::cos(angle))};
      out.push_back(c);
    }
  }
  return out;
}

TEST(OnSegmentTest, AgreesWithThePlainTestEverywhere) {
  int on = 0, between = 0;
  for (const Case& c : cases()) {
    const bool expected = plainOnSegment(c.x, c.o, c.d, true);
    const bool expectedBetween = plainOnSegment(c.x, c.o, c.d, false);
    on += expected;
    between += expectedBetween;
    ASSERT_EQ(OnSegment(c.x, c.o, c.d), expected)
        << std::hexfloat << "x " << c.x.x << "," << c.x.y << " o " << c.o.x << "," << c.o.y
        << " d " << c.d.x << "," << c.d.y;
    ASSERT_EQ(OnSegmentBetweenEnds(c.x, c.o, c.d), expectedBetween)
        << std::hexfloat << "x " << c.x.x << "," << c.x.y << " o " << c.o.x << "," << c.o.y
        << " d " << c.d.x << "," << c.d.y;
  }
  EXPECT_GT(between, 1000);  // the cases reach both answers
  EXPECT_GT(on - between, 100);  // and points near an end that only the first test takes
}

}  // namespace
