// Structural checks of a quad-edge mesh and the Delaunay check, walking the edge pool's slots.
#include "geometry/validate.h"

#include <cstdlib>
#include <initializer_list>

#include "geometry/predicates.h"
#include "geometry/quadedge.h"

namespace {

// Scratch arrays come from the C heap, not the framework's: a check after an insertion then
// changes none of the framework heap's counts and meets none of the refusals a test sets.
struct ScratchStorage {
  static void* Allocate(size_t bytes) { return std::malloc(bytes); }
  static void Release(void* block) { std::free(block); }
};
template <typename T>
using Scratch = kxArray<T, ScratchStorage>;

// a + b as the rounded sum and its rounding error, exactly (Knuth's two-sum).
void TwoSum(double a, double b, double* sum, double* error) {
  *sum = a + b;
  const double bPart = *sum - a;
  const double aPart = *sum - bPart;
  *error = (a - aPart) + (b - bPart);
}

bool LiveRecordQuarter(DelaunayMesh& mesh, Edge* e) {
  if (!mesh.edges.Contains(e) || e->quarter < 0 || e->quarter > 3) return false;
  QuadEdge* record = e->Record();
  return record->state == 0 && &record->quarters[e->quarter] == e;
}

// The links of one quarter: its index, the steps within its record, a closed onext ring through
// live records only, and a dual ring that agrees with it.
const char* CheckLinks(DelaunayMesh& mesh, Edge* e, int i, uint32_t limit) {
  if (e->quarter != i) return "a quarter holds the wrong index";
  if (e->Rot()->Rot()->Rot()->Rot() != e || e->Sym()->Sym() != e || e->Rot()->InvRot() != e ||
      e->InvRot()->Rot() != e || e->Rot()->Rot() != e->Sym())
    return "Rot, InvRot and Sym do not agree";
  uint32_t steps = 0;
  Edge* f = e;
  do {
    if (!f->Onext() || !LiveRecordQuarter(mesh, f->Onext())) return "onext leaves the live records";
    f = f->Onext();
    if (++steps > limit) return "an onext ring does not close";
  } while (f != e);
  if (e->Onext()->Rot()->Onext()->Rot() != e) return "a ring and its dual ring disagree";
  return nullptr;
}

// Points and faces, once every link is known to stay within live records.
const char* CheckPoints(DelaunayMesh& mesh, Edge* e, int i) {
  if (i % 2 == 1) return e->data ? "a dual quarter carries a point" : nullptr;
  if (!e->data || mesh.points.IndexOf(e->data) < 0) return "an edge has no point of the mesh";
  if (e->Onext()->Org() != e->Org()) return "an onext ring mixes origins";
  for (Edge* f = e->Onext(); f != e; f = f->Onext())
    if (f->Dest() == e->Dest()) return "two edges join the same two vertices";
  Edge* next = e->Lnext();
  if (next == e || next->Lnext()->Lnext() != e) return "a face is not a triangle";
  return nullptr;
}

// The face left of e turns counter-clockwise, as every face must but the outside of the bounding
// triangle, the face of its corners 0, 2 and 1 in this order; e is a primal quarter of a valid
// subdivision of triangles.
bool LeftFaceTurnsAsItMust(DelaunayMesh& mesh, Edge* e) {
  const Point2* third = e->Lnext()->Dest();
  const int32_t o = mesh.points.IndexOf(e->Org());
  const int32_t d = mesh.points.IndexOf(e->Dest());
  const int32_t t = mesh.points.IndexOf(third);
  if (o < 3 && d == (o + 2) % 3 && t == (o + 1) % 3) return true;
  return ExactTriSign(*e->Org(), *e->Dest(), *third) > 0;
}

}  // namespace

const char* const kNotCounterClockwise = "a bounded face is not counter-clockwise";

// The six products of two floats that Tri(a, b, c) expands into are exact in double; their sum
// is kept as a sum of non-overlapping doubles, growing by one product at a time, whose largest
// part carries the sign (docs/mesh.md).
int ExactTriSign(const Point2& a, const Point2& b, const Point2& c) {
  const double products[6] = {
      static_cast<double>(b.x) * c.y,    -(static_cast<double>(b.x) * a.y),
      -(static_cast<double>(a.x) * c.y), -(static_cast<double>(b.y) * c.x),
      static_cast<double>(b.y) * a.x,    static_cast<double>(a.y) * c.x,
  };
  double parts[6];  // smallest first
  int count = 0;
  for (double q : products) {
    int kept = 0;
    for (int i = 0; i < count; ++i) {
      double error;
      TwoSum(q, parts[i], &q, &error);
      if (error != 0.0) parts[kept++] = error;
    }
    if (q != 0.0) parts[kept++] = q;
    count = kept;
  }
  return count == 0 ? 0 : parts[count - 1] > 0.0 ? 1 : -1;
}

const char* validate(DelaunayMesh& mesh) {
  const uint32_t vertices = mesh.points.LiveCount();
  const uint32_t live = mesh.edges.LiveCount();
  if (vertices < 3 || live != 3 * vertices - 6) return "live edges are not 3 * vertices - 6";
  if (!mesh.startingEdge || mesh.startingEdge->quarter != 0 ||
      !LiveRecordQuarter(mesh, mesh.startingEdge))
    return "startingEdge is not quarter 0 of a live record";

  const char* why = nullptr;
  uint32_t inUse = 0;
  Scratch<uint8_t> used;  // per vertex index
  if (!used.SetCount(vertices, 2)) return "out of memory while validating";
  for (uint32_t v = 0; v < vertices; ++v) used[v] = 0;
  mesh.ForEachRecord([&](QuadEdge* record) {
    if (why || record->state < 0) return;
    if (record->state != 0) {
      why = "a record's state is neither 0 nor -1";
      return;
    }
    ++inUse;
    for (int i = 0; i < 4 && !why; ++i) why = CheckLinks(mesh, &record->quarters[i], i, 4 * live);
  });
  mesh.ForEachRecord([&](QuadEdge* record) {
    if (why || record->state < 0) return;
    for (int i = 0; i < 4 && !why; ++i) why = CheckPoints(mesh, &record->quarters[i], i);
    for (int i = 0; i < 4 && !why; i += 2) {
      const int32_t v = mesh.points.IndexOf(record->quarters[i].data);  // CheckPoints found it
      if (v >= 0) used[static_cast<uint32_t>(v)] = 1;
    }
  });
  if (why) return why;
  if (inUse != live) return "the records in use are not the pool's live count";
  for (uint32_t v = 0; v < vertices; ++v)
    if (!used[v]) return "a vertex has no edge";

  // Every live record is reachable from startingEdge through onext links.
  Scratch<uint8_t> reached;  // per record slot
  Scratch<QuadEdge*> stack;
  uint32_t slots = 0;
  mesh.ForEachRecord([&](QuadEdge*) { ++slots; });
  if (!reached.SetCount(slots, 2)) return "out of memory while validating";
  for (uint32_t s = 0; s < slots; ++s) reached[s] = 0;
  uint32_t count = 0;
  auto visit = [&](QuadEdge* record) {
    uint8_t& mark = reached[static_cast<uint32_t>(mesh.edges.IndexOf(record))];
    if (mark) return true;
    mark = 1;
    ++count;
    return stack.Add(record) != nullptr;
  };
  if (!visit(mesh.startingEdge->Record())) return "out of memory while validating";
  while (stack.Count() != 0) {
    QuadEdge* record = stack[stack.Count() - 1];
    stack.RemoveAt(stack.Count() - 1);
    for (Edge& q : record->quarters)
      if (!visit(q.Onext()->Record())) return "out of memory while validating";
  }
  if (count != live) return "a live record is not reachable from startingEdge";

  // Last, so that a face turned the wrong way is reported only of an otherwise valid mesh.
  bool turning = true;
  mesh.ForEachRecord([&](QuadEdge* record) {
    if (!turning || record->state < 0) return;
    turning = LeftFaceTurnsAsItMust(mesh, &record->quarters[0]) &&
              LeftFaceTurnsAsItMust(mesh, &record->quarters[2]);
  });
  return turning ? nullptr : kNotCounterClockwise;
}

bool isDelaunay(DelaunayMesh& mesh) {
  bool delaunay = true;
  mesh.ForEachRecord([&](QuadEdge* record) {
    if (!delaunay || record->state < 0) return;
    for (Edge* e : {&record->quarters[0], &record->quarters[2]}) {
      const Point2& left = *e->Lnext()->Dest();
      const Point2& right = *e->Oprev()->Dest();
      if (RightOf(left, e->Sym()) && RightOf(right, e) &&
          InCircle(*e->Org(), right, *e->Dest(), left))
        delaunay = false;
    }
  });
  return delaunay;
}
