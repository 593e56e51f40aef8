// The quad-edge subdivision that holds the Delaunay triangulation of one frame: directed edges
// grouped four to a record, their navigation, the editing primitives, point insertion and the
// read-back of every vertex's neighbours.
#pragma once

#include <cstdint>

#include "core/array.h"
#include "core/assert.h"
#include "core/point2.h"
#include "core/pool.h"

struct QuadEdge;

// One directed edge, a quarter of its record. Quarters 0 and 2 are the edge and its reverse and
// carry their origin point; the dual quarters 1 and 3 carry none.
struct Edge {
  int8_t quarter;  // 0 to 3, this quarter's position in its record
  Edge* onext;     // next edge counter-clockwise around the origin
  Point2* data;    // the origin point

  // The quarters of one record lie next to each other, so these are steps within the record.
  Edge* Rot() { return quarter < 3 ? this + 1 : this - 3; }
  Edge* InvRot() { return quarter > 0 ? this - 1 : this + 3; }
  Edge* Sym() { return quarter < 2 ? this + 2 : this - 2; }
  Edge* Onext() { return onext; }
  Edge* Oprev() { return Rot()->Onext()->Rot(); }
  Edge* Lnext() { return InvRot()->Onext()->Rot(); }
  Edge* Lprev() { return Onext()->Sym(); }
  Edge* Dprev() { return InvRot()->Onext()->InvRot(); }
  // Oprev and Dprev of a primal edge (quarter 0 or 2), reading one quarter index fewer
  // (docs/mesh.md says why they agree).
  Edge* PrimalOprev() {
    KX_ASSERT(quarter % 2 == 0);
    return (this + 1)->onext->Rot();
  }
  Edge* PrimalDprev() {
    KX_ASSERT(quarter % 2 == 0);
    return InvRot()->onext - 1;
  }
  Point2*& Org() { return data; }
  Point2*& Dest() { return Sym()->data; }
  QuadEdge* Record();
};

// One undirected edge: its four quarters, then whether it is part of the mesh.
struct QuadEdge {
  Edge quarters[4];
  int32_t state;  // 0 while in the mesh, -1 once DeleteEdge released it
};

inline QuadEdge* Edge::Record() { return reinterpret_cast<QuadEdge*>(this - quarter); }

// What became of a point given to InsertSite.
enum class SiteOutcome : int8_t {
  Vertex,       // it is a new vertex, with the dense index in SiteResult::index
  Duplicate,    // it equals an existing vertex and takes no index
  Rejected,     // outside or on the bounding triangle, not finite, or in no triangle
  OutOfMemory,  // the mesh could not grow; the frame must be abandoned
};
struct SiteResult {
  SiteOutcome outcome;
  int32_t index;  // the vertex index for Vertex, otherwise -1
};

// Per vertex: null or the list of the vertices joined to it. The lists are allocated with
// kxAllocZero and their elements come from the general heap.
using NeighbourList = kxArray<int32_t>;
using NeighbourTable = kxArray<NeighbourList*>;

// Gives back every list of the table (its elements, then the list object) and the table's storage.
void ReleaseNeighbourLists(NeighbourTable& table);

class DelaunayMesh {
 public:
  // A side of the bounding triangle, from corner o to corner d, with what the on-segment test
  // needs of the side alone worked out once (geometry/predicates.h makes and reads it).
  struct Side {
    Point2 o, d;
    double tx, ty;  // d - o
    double far;     // (twice the area of o, d, x) squared beyond which x is plainly off the line
    bool moderate;  // o and d are small enough for that shortcut to hold
  };

  // The mesh starts as the triangle a, b, c (counter-clockwise), whose corners take the vertex
  // indices 0, 1 and 2. Built() is false when memory ran out on the way.
  DelaunayMesh(const Point2& a, const Point2& b, const Point2& c);
  ~DelaunayMesh();  // clears the points, then the edges
  DelaunayMesh(const DelaunayMesh&) = delete;
  DelaunayMesh& operator=(const DelaunayMesh&) = delete;
  bool Built() const { return startingEdge != nullptr; }

  Edge* MakeEdge();  // quarter 0 of a new isolated record; null when out of memory
  static void Splice(Edge* a, Edge* b);
  // The edits below take primal edges (quarter 0 or 2).
  void DeleteEdge(Edge* e);
  Edge* Connect(Edge* a, Edge* b);  // null when out of memory; nothing is linked then
  static void Swap(Edge* e);

  // An edge of the triangle that holds x, with x not right of it, or an edge with x as an
  // endpoint; null for a point the mesh cannot hold (see SiteOutcome::Rejected).
  Edge* Locate(const Point2& x);
  // The same answer found by testing every triangle; what Locate falls back to when its walk
  // runs longer than any walk through a triangulation can.
  Edge* LocateByScan(const Point2& x);
  SiteResult InsertSite(const Point2& x);

  // Fills the empty table with one entry per vertex: 0, or 4 when memory ran out (the entries
  // filled so far stay in the table and belong to the caller either way).
  int32_t BuildNeighbourLists(NeighbourTable& table);

  // Calls f(record) for every slot of the edge pool in pool order, released slots included.
  template <typename F>
  void ForEachRecord(F f) const {
    const kxArray<char*>& chunks = edges.Chunks();
    for (uint32_t k = 0; k < chunks.Count(); ++k) {
      const uint32_t slots = edges.SlotsIn(k);
      for (uint32_t j = 0; j < slots; ++j)
        f(reinterpret_cast<QuadEdge*>(chunks[k] + static_cast<size_t>(j) * sizeof(QuadEdge)));
    }
  }

  Edge* startingEdge = nullptr;  // where the next walk starts: quarter 0 of a live record
  kxPool edges;                  // QuadEdge records
  kxPool points;                 // Point2 vertices, never released

 private:
  static void SplicePrimal(Edge* a, Edge* b);  // Splice of two primal edges
  void SetCore();  // works out the core square from the sides
  bool Inside(const Point2& x) const;
  Side sides[3];  // the bounding triangle, for rejecting points before the walk
  // A square well within the triangle whose points the full test accepts whatever the
  // rounding; empty when the triangle gives no such square (see SetCore).
  double coreLeft = 0.0, coreRight = 0.0, coreTop = 0.0, coreBottom = 0.0;
};
