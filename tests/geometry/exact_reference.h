// Exact signs from GMP's rationals, to check a mesh without trusting any floating-point
// arithmetic: every float is a rational, and so is every sum and product of floats.
#pragma once

#include <gmp.h>

#include <string>

#include "core/point2.h"
#include "geometry/insert_properties.h"
#include "geometry/quadedge.h"

// One rational, freed with its scope.
struct Rational {
  mpq_t q;
  Rational() { mpq_init(q); }
  explicit Rational(float f) {
    mpq_init(q);
    mpq_set_d(q, f);  // exact: a float is a double is a rational
  }
  ~Rational() { mpq_clear(q); }
  Rational(const Rational&) = delete;
  Rational& operator=(const Rational&) = delete;
};

// The sign of Tri(a, b, c) = (b - a) x (c - a), exactly: 1, 0 or -1.
inline int RationalTriSign(const Point2& a, const Point2& b, const Point2& c) {
  const Rational ax(a.x), ay(a.y), bx(b.x), by(b.y), cx(c.x), cy(c.y);
  Rational u, v, left, right;
  mpq_sub(u.q, bx.q, ax.q);
  mpq_sub(v.q, cy.q, ay.q);
  mpq_mul(left.q, u.q, v.q);
  mpq_sub(u.q, by.q, ay.q);
  mpq_sub(v.q, cx.q, ax.q);
  mpq_mul(right.q, u.q, v.q);
  return mpq_cmp(left.q, right.q) > 0 ? 1 : mpq_cmp(left.q, right.q) < 0 ? -1 : 0;
}

// The first face, other than the outside of the bounding triangle (its corners 0, 2, 1), whose
// corners do not turn counter-clockwise by the exact sign; empty when there is none.
inline std::string FaceNotCounterClockwise(DelaunayMesh& mesh) {
  std::string found;
  mesh.ForEachRecord([&](QuadEdge* record) {
    if (!found.empty() || record->state < 0) return;
    for (Edge* e : {&record->quarters[0], &record->quarters[2]}) {
      const int32_t o = mesh.points.IndexOf(e->Org());
      const int32_t d = mesh.points.IndexOf(e->Dest());
      const int32_t t = mesh.points.IndexOf(e->Lnext()->Dest());
      if (o < 3 && d == (o + 2) % 3 && t == (o + 1) % 3) continue;
      if (found.empty() && RationalTriSign(*e->Org(), *e->Dest(), *e->Lnext()->Dest()) <= 0)
        found = "the face " + DescribePoint(*e->Org()) + ", " + DescribePoint(*e->Dest()) + ", " +
                DescribePoint(*e->Lnext()->Dest()) + " does not turn counter-clockwise";
    }
  });
  return found;
}
