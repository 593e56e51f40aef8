// The quad-edge mesh: its construction on the bounding triangle, the two primitives MakeEdge and
// Splice, and the edits built from them. Records and points live in the mesh's two pools.
#include "geometry/quadedge.h"

#include <algorithm>
#include <cmath>

#include "geometry/predicates.h"

namespace {
constexpr uint32_t kRecordsPerChunk = 4096;
constexpr uint32_t kPointChunk = 0x8000;  // 4096 points
static_assert(sizeof(Point2) >= kxPool::kMinElementSize, "a point holds the free-list link");
}  // namespace

DelaunayMesh::DelaunayMesh(const Point2& a, const Point2& b, const Point2& c)
    : sides{PrepareSide(a, b), PrepareSide(b, c), PrepareSide(c, a)} {
  SetCore();
  edges.Init(sizeof(QuadEdge), kRecordsPerChunk * sizeof(QuadEdge));
  points.Init(sizeof(Point2), kPointChunk);
  Point2* p[3];
  for (int i = 0; i < 3; ++i) {
    p[i] = static_cast<Point2*>(points.Alloc());
    if (!p[i]) return;  // not built: startingEdge stays null
    *p[i] = sides[i].o;
  }
  Edge* ea = MakeEdge();
  if (!ea) return;
  ea->Org() = p[0];
  ea->Dest() = p[1];
  Edge* eb = MakeEdge();
  if (!eb) return;
  Splice(ea->Sym(), eb);
  eb->Org() = p[1];
  eb->Dest() = p[2];
  Edge* ec = MakeEdge();
  if (!ec) return;
  Splice(eb->Sym(), ec);
  ec->Org() = p[2];
  ec->Dest() = p[0];
  Splice(ec->Sym(), ea);
  startingEdge = ea;
}

// A square about the origin (or else the incentre) whose points the full inside test accepts
// whatever the rounding; left empty when the triangle gives none (the bounds: docs/mesh.md).
void DelaunayMesh::SetCore() {
  double length[3];
  for (int i = 0; i < 3; ++i) {
    if (!sides[i].moderate) return;  // also excludes a corner that is not finite
    length[i] = std::hypot(sides[i].tx, sides[i].ty);
  }
  const double twiceArea = Tri(sides[0].o, sides[1].o, sides[2].o);
  if (!(twiceArea > 0.0)) return;
  const double perimeter = length[0] + length[1] + length[2];
  const Point2 origin{0.0f, 0.0f};
  bool originInside = true;
  for (const Side& side : sides) originInside = originInside && Tri(origin, side.o, side.d) > 0.0;
  double px = 0.0, py = 0.0;
  if (!originInside) {  // the incentre: each corner weighted by the side opposite it
    for (int i = 0; i < 3; ++i) {
      px += sides[i].o.x * length[(i + 1) % 3];
      py += sides[i].o.y * length[(i + 1) % 3];
    }
    px /= perimeter;
    py /= perimeter;
  }
  double h = INFINITY;  // the centre's distance to the nearest side's line
  for (int i = 0; i < 3; ++i) {
    const Side& side = sides[i];
    h = std::min(h, std::fabs(side.tx * (py - side.o.y) - side.ty * (px - side.o.x)) / length[i]);
  }
  const double margin = 0.29 * h;
  const double r = twiceArea / perimeter;
  const double longest = std::max({length[0], length[1], length[2]});
  if (!(margin > 1e-3 && 2.0 * r * margin > 1e-12 * longest * longest)) return;
  coreLeft = px - h / 2;
  coreRight = px + h / 2;
  coreTop = py - h / 2;
  coreBottom = py + h / 2;
}

DelaunayMesh::~DelaunayMesh() {
  points.Clear();
  edges.Clear();
}

Edge* DelaunayMesh::MakeEdge() {
  QuadEdge* record = static_cast<QuadEdge*>(edges.Alloc());
  if (!record) return nullptr;
  Edge* q = record->quarters;
  for (int i = 0; i < 4; ++i) {
    q[i].quarter = static_cast<int8_t>(i);
    q[i].data = nullptr;
  }
  record->state = 0;
  // Two distinct endpoints with no other edge; the same face on both sides.
  q[0].onext = &q[0];
  q[1].onext = &q[3];
  q[2].onext = &q[2];
  q[3].onext = &q[1];
  return &q[0];
}

namespace {
// Exchanges the rings after a and b, and after alpha and beta, the duals that Splice pairs
// with them (worked out before anything changes).
inline void ExchangeRings(Edge* a, Edge* b, Edge* alpha, Edge* beta) {
  Edge* t = a->onext;
  a->onext = b->onext;
  b->onext = t;
  t = alpha->onext;
  alpha->onext = beta->onext;
  beta->onext = t;
}
}  // namespace

void DelaunayMesh::Splice(Edge* a, Edge* b) {
  ExchangeRings(a, b, a->Onext()->Rot(), b->Onext()->Rot());
}

// The Onext of a primal edge is primal, and its Rot the next quarter.
void DelaunayMesh::SplicePrimal(Edge* a, Edge* b) {
  KX_ASSERT(a->quarter % 2 == 0 && b->quarter % 2 == 0);
  ExchangeRings(a, b, a->onext + 1, b->onext + 1);
}

void DelaunayMesh::DeleteEdge(Edge* e) {
  KX_ASSERT(e->Record()->state == 0);  // in the mesh, not released already
  SplicePrimal(e, e->PrimalOprev());
  SplicePrimal(e->Sym(), e->Sym()->PrimalOprev());
  QuadEdge* record = e->Record();
  record->state = -1;
  edges.Release(record);  // the free-list link overwrites the record's first bytes, not state
}

Edge* DelaunayMesh::Connect(Edge* a, Edge* b) {
  Edge* e = MakeEdge();
  if (!e) return nullptr;
  SplicePrimal(e, a->Lnext());
  SplicePrimal(e->Sym(), b);
  e->Org() = a->Dest();
  e->Dest() = b->Org();
  return e;
}

void DelaunayMesh::Swap(Edge* e) {
  Edge* a = e->PrimalOprev();
  Edge* b = e->Sym()->PrimalOprev();
  SplicePrimal(e, a);
  SplicePrimal(e->Sym(), b);
  SplicePrimal(e, a->Lnext());
  SplicePrimal(e->Sym(), b->Lnext());
  e->Org() = a->Dest();
  e->Dest() = b->Dest();
}
