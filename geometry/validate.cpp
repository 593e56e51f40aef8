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

}  // namespace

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
  return count == live ? nullptr : "a live record is not reachable from startingEdge";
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
