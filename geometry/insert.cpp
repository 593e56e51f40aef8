// Point location and incremental Delaunay insertion: walk to the triangle that holds the point,
// join the point to its corners, then flip the edges that fail the in-circle test.
#include <cmath>
#include <initializer_list>
#include <utility>

#include "core/assert.h"
#include "geometry/predicates.h"
#include "geometry/quadedge.h"
#include "geometry/validate.h"

namespace {
bool IsEndpoint(const Point2& x, Edge* e) {
  return SamePoint(x, *e->Org()) || SamePoint(x, *e->Dest());
}
// The walk stops at e: x is in the triangle left of e, or on e.
bool Holds(const Point2& x, Edge* e) {
  return !RightOf(x, e) && RightOf(x, e->Onext()) && RightOf(x, e->Dprev());
}
// Some edge out of the origin of `from` ends at v.
bool Joined(Edge* from, const Point2* v) {
  Edge* f = from;
  do {
    if (f->Dest() == v) return true;
    f = f->Onext();
  } while (f != from);
  return false;
}
// x lies left of both far sides of the triangle right of e: joining x to that triangle's far
// corner, by removing e or by swapping it, makes counter-clockwise triangles only.
bool LeftOfTheFarSides(const Point2& x, Edge* e) {
  const Point2& far = *e->PrimalOprev()->Dest();
  return RightOf(x, far, *e->Org()) && RightOf(x, *e->Dest(), far);
}
// Removing e and joining x to the four corners of the quadrilateral left behind gives what the
// flips would give: the triangles turn counter-clockwise, and x lies on e or inside the circle
// of the triangle right of e, so that the edges from x are Delaunay (docs/mesh.md).
bool SpansTheFarTriangle(const Point2& x, Edge* e) {
  if (!LeftOfTheFarSides(x, e)) return false;
  const Point2& o = *e->Org();
  const Point2& d = *e->Dest();
  return Tri(o, d, x) == 0.0 || InCircle(o, *e->PrimalOprev()->Dest(), d, x);
}
constexpr SiteResult kOutOfMemory = {SiteOutcome::OutOfMemory, -1};
}  // namespace

// Strictly inside the bounding triangle and off its edges: the walk never leaves the triangle,
// and no bounding edge is ever taken for the edge a point lies on.
bool DelaunayMesh::Inside(const Point2& x) const {
  // Nearly every point lies well within the triangle, where the answer is known.
  if (x.x > coreLeft && x.x < coreRight && x.y > coreTop && x.y < coreBottom) return true;
  if (!std::isfinite(x.x) || !std::isfinite(x.y)) return false;
  for (const Side& side : sides)
    if (!(Tri(x, side.o, side.d) > 0.0) || OnSide(x, side)) return false;
  return true;
}

Edge* DelaunayMesh::Locate(const Point2& x) {
  if (!Inside(x)) return nullptr;
  // A walk through a triangulation enters each triangle at most once, and there are fewer
  // triangles than edges; a longer walk is going round in circles on rounding errors.
  uint32_t steps = edges.LiveCount();
  if (steps == 0) return LocateByScan(x);
  KX_ASSERT(startingEdge && startingEdge->quarter == 0 && startingEdge->Record()->state == 0);
  Edge* e = startingEdge;
  const Point2* o = e->Org();
  const Point2* d = e->Dest();
  if (SamePoint(x, *o) || SamePoint(x, *d)) return e;
  if (RightOf(x, *o, *d)) {
    e = e->Sym();
    std::swap(o, d);
    if (--steps == 0) return LocateByScan(x);
  }
  // From here x is never right of e, and each step brings one new corner t, the only one that
  // can equal x; RightOf's offsets from x are worked out once per corner (docs/mesh.md).
  const double xx = x.x, xy = x.y;
  double ox = o->x - xx, oy = o->y - xy, dx = d->x - xx, dy = d->y - xy;
  for (;;) {
    Edge* next = e->Onext();
    const Point2* t = next->Dest();
    double tx = t->x - xx, ty = t->y - xy;
    if (!(tx * oy - ty * ox > 0.0)) {  // x is not right of o -> t
      dx = tx;
      dy = ty;
    } else {
      next = e->PrimalDprev();
      t = next->Org();
      tx = t->x - xx;
      ty = t->y - xy;
      if (dx * ty - dy * tx > 0.0) return e;  // x is right of t -> d as well
      ox = tx;
      oy = ty;
    }
    e = next;
    if (--steps == 0) return LocateByScan(x);
    if (SamePoint(x, *t)) return e;
  }
}

Edge* DelaunayMesh::LocateByScan(const Point2& x) {
  if (!Inside(x)) return nullptr;
  Edge* found = nullptr;
  ForEachRecord([&](QuadEdge* record) {
    if (found || record->state < 0) return;
    for (Edge* e : {&record->quarters[0], &record->quarters[2]}) {
      if (IsEndpoint(x, e) || Holds(x, e)) {
        found = e;
        return;
      }
    }
  });
  return found;
}

SiteResult DelaunayMesh::InsertSite(const Point2& x) {
  Edge* e = Locate(x);
  if (!e) return {SiteOutcome::Rejected, -1};
  if (IsEndpoint(x, e)) return {SiteOutcome::Duplicate, -1};
  // Near an end of e, x can lie within the tolerance of e and yet not span the far triangle; it
  // then goes into the triangle that holds it like any other point (docs/mesh.md).
  if (OnEdge(x, e) && SpansTheFarTriangle(x, e)) {
    // Remove the edge x lies on; e then bounds the quadrilateral of its two triangles.
    e = e->PrimalOprev();
    DeleteEdge(e->Onext());
  }
  Edge* base = MakeEdge();
  if (!base) return kOutOfMemory;
  Point2* p = static_cast<Point2*>(points.Alloc());
  if (!p) {
    DeleteEdge(base);  // still isolated: nothing else refers to it
    return kOutOfMemory;
  }
  *p = x;
  base->Org() = e->Org();
  base->Dest() = p;
  SplicePrimal(base, e);
  startingEdge = base;
  // Join p to every other corner of the face that holds it.
  do {
    base = Connect(e, base->Sym());
    if (!base) return kOutOfMemory;  // the mesh is a valid subdivision, only not triangulated
    e = base->PrimalOprev();
  } while (e->Lnext() != startingEdge);
  // Flip the suspect edges round p until each passes the in-circle test; no flip turns a
  // triangle clockwise or joins p to a vertex it is already joined to, so the loop ends
  // (docs/mesh.md).
  for (;;) {
    Edge* t = e->PrimalOprev();
    if (RightOf(*t->Dest(), e) && InCircle(*e->Org(), *t->Dest(), *e->Dest(), x) &&
        LeftOfTheFarSides(x, e) && !Joined(startingEdge->Sym(), t->Dest())) {
      Swap(e);
      e = e->PrimalOprev();
    } else if (e->Onext() == startingEdge) {
      break;
    } else {
      e = e->Onext()->Lprev();
    }
  }
#if defined(KX_CHECK_MESH) && KX_CHECK_MESH
  // Debug builds check the whole mesh after every new vertex.
  if (const char* why = validate(*this)) kxAssertFailed(why, __FILE__, __LINE__);
#endif
  return {SiteOutcome::Vertex, points.IndexOf(p)};
}
