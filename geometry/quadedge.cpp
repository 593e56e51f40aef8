// The quad-edge mesh: its construction on the bounding triangle, the two primitives MakeEdge and
// Splice, and the edits built from them. Records and points live in the mesh's two pools.
#include "geometry/quadedge.h"

#include "geometry/predicates.h"

namespace {
constexpr uint32_t kRecordsPerChunk = 4096;
constexpr uint32_t kPointChunk = 0x8000;  // 4096 points
static_assert(sizeof(Point2) >= kxPool::kMinElementSize, "a point holds the free-list link");
}  // namespace

DelaunayMesh::DelaunayMesh(const Point2& a, const Point2& b, const Point2& c)
    : sides{PrepareSide(a, b), PrepareSide(b, c), PrepareSide(c, a)} {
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
  ExchangeRings(a, b, a->onext + 1, b->onext + 1);
}

void DelaunayMesh::DeleteEdge(Edge* e) {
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
