// The properties every run of insertions must keep, checked after each insertion: the point is
// rejected exactly when the bounding triangle cannot hold it, a duplicate exactly when it equals
// an accepted point, otherwise it becomes the next vertex; the mesh
// stays a valid subdivision with 3 * (n + 3) - 6 live edges for n vertices inserted and every
// face counter-clockwise, and it ends Delaunay, but for two named cases the plain predicates
// cannot decide (IndistinguishableBesideTheCorners, CrowdedBesideTheCorners).
// Shared by the randomised tests, the fixture tests and the fuzzer.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/point2.h"
#include "geometry/predicates.h"
#include "geometry/quadedge.h"
#include "geometry/validate.h"

// A run of insertions into a mesh on a bounding triangle.
struct InsertionCase {
  Point2 corners[3];
  std::vector<Point2> points;
  bool turnsClockwise = false;  // a known case where the plain predicates turn a face clockwise
};

// The program's bounding triangle for a surface of the given height in pixels.
inline void ProgramCorners(int32_t surfaceHeight, Point2 corners[3]) {
  corners[0] = {-10000.0f, -10000.0f};
  corners[1] = {10000.0f, static_cast<float>(surfaceHeight / 2.0)};
  corners[2] = {-10000.0f, 10000.0f};
}

inline std::string DescribePoint(const Point2& p) {
  char text[96];
  std::snprintf(text, sizeof text, "(%a, %a) = (%.9g, %.9g)", p.x, p.y, p.x, p.y);
  return text;
}

// The in-circle test works on the absolute coordinates in double precision, so far from the
// origin it rounds: a triangulation is Delaunay "within the precision of the test" when no edge
// fails the test by more than the test's own rounding error. For each live edge whose two
// triangles make a convex quadrilateral, the far corner d of one triangle and the triangle a,
// b, c on the other side are tested in long double relative to d (all but exact for float
// coordinates) against a generous bound on the rounding of the double-precision determinant.
// An edge that beats the bound is broken, unless a side of its quadrilateral is within it: the
// flips went by the rounded answer there, and where points a few float steps apart make a
// circle through two of them ill-conditioned, a wrong answer leaves the edge beyond failing by
// far (a named known case: fixtures/near-copies-round-an-in-circle-test.txt). Empty when
// Delaunay, otherwise the offending corners.
inline std::string NotDelaunayBeyondRounding(DelaunayMesh& mesh) {
  auto norm2 = [](const Point2& p) {
    return static_cast<double>(p.x) * p.x + static_cast<double>(p.y) * p.y;
  };
  auto triPermanent = [](const Point2& a, const Point2& b, const Point2& c) {
    return std::fabs((static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y)) +
           std::fabs((static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x));
  };
  enum Verdict { kPasses, kWithinRounding, kFails };
  std::map<const QuadEdge*, Verdict> verdicts;
  std::vector<std::pair<Edge*, std::string>> failing;
  mesh.ForEachRecord([&](QuadEdge* record) {
    if (record->state < 0) return;
    Edge* e = &record->quarters[0];
    const Point2& a = *e->Org();
    const Point2& b = *e->Oprev()->Dest();  // right of e
    const Point2& c = *e->Dest();
    const Point2& d = *e->Lnext()->Dest();  // left of e
    verdicts[record] = kPasses;
    if (!RightOf(b, e) || !RightOf(d, e->Sym())) return;  // a side of the bounding triangle
    // Only an edge whose quadrilateral is convex could be flipped, and fail.
    const bool convex = Tri(b, d, a) > 0.0 && Tri(d, b, c) > 0.0;
    using L = long double;
    const L adx = L(a.x) - d.x, ady = L(a.y) - d.y;
    const L bdx = L(b.x) - d.x, bdy = L(b.y) - d.y;
    const L cdx = L(c.x) - d.x, cdy = L(c.y) - d.y;
    const L alift = adx * adx + ady * ady, blift = bdx * bdx + bdy * bdy;
    const L clift = cdx * cdx + cdy * cdy;
    const L t1 = alift * (bdx * cdy - cdx * bdy), t2 = blift * (cdx * ady - adx * cdy);
    const L t3 = clift * (adx * bdy - bdx * ady);
    const L det = t1 + t2 + t3;
    const L ownError = 16 * std::numeric_limits<L>::epsilon() *
                       (alift * (std::fabs(bdx * cdy) + std::fabs(cdx * bdy)) +
                        blift * (std::fabs(cdx * ady) + std::fabs(adx * cdy)) +
                        clift * (std::fabs(adx * bdy) + std::fabs(bdx * ady)));
    const double testError = 16 * std::numeric_limits<double>::epsilon() *
                             (norm2(a) * triPermanent(b, c, d) + norm2(b) * triPermanent(a, c, d) +
                              norm2(c) * triPermanent(a, b, d) + norm2(d) * triPermanent(a, b, c));
    if (std::fabs(det) <= ownError + testError) {
      verdicts[record] = kWithinRounding;
    } else if (det > 0 && convex) {
      verdicts[record] = kFails;
      failing.push_back({e, DescribePoint(d) + " lies inside the circle through " +
                                DescribePoint(a) + ", " + DescribePoint(b) + ", " +
                                DescribePoint(c)});
    }
  });
  for (const auto& f : failing) {
    Edge* e = f.first;
    bool besideARoundedSide = false;
    for (Edge* side : {e->Lnext(), e->Lnext()->Lnext(), e->Sym()->Lnext(),
                       e->Sym()->Lnext()->Lnext()})
      besideARoundedSide = besideARoundedSide || verdicts[side->Record()] == kWithinRounding;
    if (!besideARoundedSide) return f.second;
  }
  return "";
}

// The largest coordinate of a corner: the scale of the rounding in every test with a corner.
inline double CornerScale(const InsertionCase& c) {
  double largest = 0.0;
  for (const Point2& corner : c.corners)
    largest = std::max({largest, std::fabs(static_cast<double>(corner.x)),
                        std::fabs(static_cast<double>(corner.y))});
  return largest;
}

// Whether `count` (2 or 3) of the vertices lie within `side` of each other in both coordinates.
inline bool Crowded(const std::vector<Point2>& v, double side, int count) {
  auto near = [&](size_t i, size_t j) {
    return std::fabs(static_cast<double>(v[i].x) - v[j].x) < side &&
           std::fabs(static_cast<double>(v[i].y) - v[j].y) < side;
  };
  for (size_t i = 0; i < v.size(); ++i)
    for (size_t j = i + 1; j < v.size(); ++j) {
      if (!near(i, j)) continue;
      if (count <= 2) return true;
      for (size_t k = j + 1; k < v.size(); ++k)
        if (near(i, k) && near(j, k)) return true;
    }
  return false;
}

// Two known cases where the plain predicates cannot decide and the checks they fail do not
// apply (both kept as named cases: the fuzzer's subnormal runs, degenerate_test's Tiny kind).
//
// Two vertices closer together than 2^-52 of a corner's largest coordinate (some 2e-12 beside
// corners at 1e4: a subnormal beside 0, points 1e-38 apart): subtracted from a corner they round
// alike, so an orientation test with a corner and both of them is decided by rounding, the walk
// can end in a triangle that does not hold the point, and a face can turn clockwise, or an edge
// fail the in-circle test. Every other property of the subdivision is still checked.
inline bool IndistinguishableBesideTheCorners(const InsertionCase& c,
                                              const std::vector<Point2>& vertices) {
  return Crowded(vertices, std::ldexp(CornerScale(c), -52), 2);
}
// Three vertices within 2^-40 of a corner's largest coordinate of each other (some 9e-9 beside
// corners at 1e4: clusters a few 1e-10 wide near the origin): the in-circle tests that take them
// with a corner are decided by rounding, the flips go by them, and the insertions after them
// start from a triangulation that is not Delaunay and need not end in one. The Delaunay check
// holds for every other run.
inline bool CrowdedBesideTheCorners(const InsertionCase& c, const std::vector<Point2>& vertices) {
  return Crowded(vertices, std::ldexp(CornerScale(c), -40), 3);
}

// Empty when every property held, otherwise what broke, and at which insertion.
inline std::string CheckInsertions(const InsertionCase& c) {
  DelaunayMesh mesh(c.corners[0], c.corners[1], c.corners[2]);
  if (!mesh.Built()) return "the bounding triangle was not built";
  if (const char* why = validate(mesh)) return std::string("bounding triangle: ") + why;

  // Accepted points by value (-0 and +0 are one point, as the insertion's equality has it).
  std::set<std::pair<float, float>> accepted;
  uint32_t vertices = 0;  // accepted points, copies accepted by rounding included
  std::vector<Point2> vertexPoints;
  bool turnedByRounding = false;  // a face turned clockwise in a known case
  auto key = [](const Point2& p) { return std::make_pair(p.x + 0.0f, p.y + 0.0f); };
  for (size_t step = 0; step < c.points.size(); ++step) {
    const Point2& x = c.points[step];
    auto fail = [&](const std::string& what) {
      return "insertion " + std::to_string(step) + " of " + DescribePoint(x) + ": " + what;
    };
    bool finite = std::isfinite(x.x) && std::isfinite(x.y);
    bool strictlyInside = finite;
    bool nearSide = false;
    for (int i = 0; i < 3 && finite; ++i) {
      const Point2& o = c.corners[i];
      const Point2& d = c.corners[(i + 1) % 3];
      if (!(Tri(x, o, d) > 0.0)) strictlyInside = false;
      if (OnSegment(x, o, d)) nearSide = true;
    }
    const bool holdable = strictlyInside && !nearSide;
    const bool duplicate = holdable && accepted.count(key(x)) != 0;
    const uint32_t verticesBefore = mesh.points.LiveCount();

    const SiteResult r = mesh.InsertSite(x);
    switch (r.outcome) {
      case SiteOutcome::OutOfMemory:
        return fail("out of memory with nothing refused");
      case SiteOutcome::Rejected:
        if (holdable) return fail("rejected a point strictly inside the bounding triangle");
        if (r.index != -1) return fail("a rejected point has an index");
        break;
      case SiteOutcome::Duplicate:
        if (!duplicate) return fail("taken for a duplicate of no accepted point");
        if (r.index != -1) return fail("a duplicate has an index");
        break;
      case SiteOutcome::Vertex: {
        if (!strictlyInside) return fail("accepted a point outside or on the bounding triangle");
        // Where the corners' rounding cannot tell two vertices apart, a walk can end in a
        // triangle away from an equal vertex (the known case above); nowhere else.
        if (duplicate && !IndistinguishableBesideTheCorners(c, vertexPoints))
          return fail("accepted a second copy of a vertex");
        if (r.index != static_cast<int32_t>(verticesBefore))
          return fail("the new vertex's index is not the next one");
        const Point2* stored = reinterpret_cast<const Point2*>(mesh.points.Chunks()[0]) + r.index;
        if (r.index < 4096 && !SamePoint(*stored, x)) return fail("the vertex holds other values");
        accepted.insert(key(x));
        vertexPoints.push_back(x);
        ++vertices;
        break;
      }
    }
    if (r.outcome != SiteOutcome::Vertex && mesh.points.LiveCount() != verticesBefore)
      return fail("a point that is no vertex changed the vertex count");
    if (mesh.points.LiveCount() != vertices + 3)
      return fail("the vertices are not the corners and the accepted points");
    if (const char* why = validate(mesh)) {
      // validate() checks the orientation last: any other answer is a broken subdivision.
      if (why != kNotCounterClockwise || !IndistinguishableBesideTheCorners(c, vertexPoints))
        return fail(why);
      turnedByRounding = true;
    }
  }
  if (turnedByRounding || IndistinguishableBesideTheCorners(c, vertexPoints) ||
      CrowdedBesideTheCorners(c, vertexPoints))
    return "";
  const std::string broken = NotDelaunayBeyondRounding(mesh);
  return broken.empty() ? "" : "the triangulation is not Delaunay: " + broken;
}

// A fixture file: '#' starts a comment; "height H" puts the bounding triangle on a surface H
// pixels high (512 when absent); "clockwise" marks a known case whose run the plain predicates
// turn a face clockwise for; every other line is a point "x y", each read by strtof (decimal,
// hexadecimal, nan, inf).
inline bool LoadFixture(const std::string& path, InsertionCase* c, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot open " + path;
    return false;
  }
  int32_t height = 512;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string a, b, extra;
    if (!(words >> a)) continue;
    if (a == "clockwise") {
      c->turnsClockwise = true;
      continue;
    }
    words >> b;
    if (a == "height" && !b.empty()) {
      height = std::atoi(b.c_str());
      continue;
    }
    char* endA = nullptr;
    char* endB = nullptr;
    const float x = std::strtof(a.c_str(), &endA);
    const float y = b.empty() ? 0.0f : std::strtof(b.c_str(), &endB);
    if (b.empty() || *endA != '\0' || *endB != '\0' || (words >> extra)) {
      *error = path + ":" + std::to_string(number) + ": not a point: " + line;
      return false;
    }
    c->points.push_back({x, y});
  }
  ProgramCorners(height, c->corners);
  return true;
}
