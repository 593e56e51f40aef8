// The properties every run of insertions must keep, checked after each insertion: the point is
// rejected exactly when the bounding triangle cannot hold it, a duplicate only when it equals an
// accepted point (and always, for generic input), otherwise it becomes the next vertex; the mesh
// stays a valid subdivision with 3 * (n + 3) - 6 live edges for n vertices inserted; for generic
// input it ends Delaunay.
// Shared by the randomised tests, the fixture tests and the fuzzer.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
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
  bool generic = false;  // no cocircular or near-degenerate points: the result must be Delaunay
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

// Empty when every property held, otherwise what broke, and at which insertion.
inline std::string CheckInsertions(const InsertionCase& c) {
  DelaunayMesh mesh(c.corners[0], c.corners[1], c.corners[2]);
  if (!mesh.Built()) return "the bounding triangle was not built";
  if (const char* why = validate(mesh)) return std::string("bounding triangle: ") + why;

  // Accepted points by value (-0 and +0 are one point, as the insertion's equality has it).
  std::set<std::pair<float, float>> accepted;
  uint32_t vertices = 0;  // accepted points, copies accepted by rounding included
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
        // Points far closer together than the tolerance are joined as if on an edge and can
        // leave triangles that overlap by rounding; a walk may then end in a triangle away from
        // an equal vertex. Only generic input must never give a second vertex for one point.
        if (duplicate && c.generic) return fail("accepted a second copy of a vertex");
        if (r.index != static_cast<int32_t>(verticesBefore))
          return fail("the new vertex's index is not the next one");
        const Point2* stored = reinterpret_cast<const Point2*>(mesh.points.Chunks()[0]) + r.index;
        if (r.index < 4096 && !SamePoint(*stored, x)) return fail("the vertex holds other values");
        accepted.insert(key(x));
        ++vertices;
        break;
      }
    }
    if (r.outcome != SiteOutcome::Vertex && mesh.points.LiveCount() != verticesBefore)
      return fail("a point that is no vertex changed the vertex count");
    if (mesh.points.LiveCount() != vertices + 3)
      return fail("the vertices are not the corners and the accepted points");
    if (const char* why = validate(mesh)) return fail(why);
  }
  if (c.generic && !isDelaunay(mesh)) return "the triangulation of generic points is not Delaunay";
  return "";
}

// A fixture file: '#' starts a comment; "height H" puts the bounding triangle on a surface H
// pixels high (512 when absent); "generic" asks for the Delaunay check; every other line is a
// point "x y", each read by strtof (decimal, hexadecimal, nan, inf).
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
    if (a == "generic") {
      c->generic = true;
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
