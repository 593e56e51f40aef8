// One relaxation step of the discs: triangulate the centres afresh, then let every disc shrink
// where it overlaps a Delaunay neighbour, grow toward its nearest neighbour when it overlaps
// none, and drift toward the neighbours it does not touch.
#include <cmath>
#include <cstring>

#include "app/discs.h"
#include "core/result.h"
#include "core/single.h"
#include "geometry/quadedge.h"

bool firstFrame = true;

namespace {

// The bounding triangle holds the discs' square [0, 50) x [0, 50) while its corner (10000, H)
// lies between these heights: above the highest its lower side passes above (50, 0), below the
// lowest its upper side below (50, 50), and the centres beyond take no site. At either limit
// the side passes 0.25 in y from that corner of the square.
constexpr float kHighestCorner = 9900.0f;  // half of 19800 pixels
constexpr float kLowestCorner = -9800.5f;

// Owns the neighbour table for one call, whichever way the call ends.
struct OwnedTable {
  NeighbourTable table;
  ~OwnedTable() { ReleaseNeighbourLists(table); }
};

}  // namespace

float boundingCornerHeight(int32_t surfaceHeight) {
  const float h = kxToSingle(surfaceHeight / 2.0);
  return h > kHighestCorner ? kHighestCorner : h < kLowestCorner ? kLowestCorner : h;
}

int32_t DiscSet::relaxDiscs(int32_t surfaceHeight) {
  if (!snapshotDiscs()) return kxOutOfMemory;
  const float h = boundingCornerHeight(surfaceHeight);
  DelaunayMesh mesh({-10000.0f, -10000.0f}, {10000.0f, h}, {-10000.0f, 10000.0f});
  if (!mesh.Built()) return kxOutOfMemory;
  kxArray<uint32_t> siteDisc;
  if (insertDiscs(mesh, siteDisc) != 0) return kxOutOfMemory;
  OwnedTable owned;
  if (const int32_t code = mesh.BuildNeighbourLists(owned.table)) return code;
  updateDiscs(owned.table, siteDisc);
  firstFrame = false;
  return kxOk;  // the table's lists go back, then the mesh is destroyed
}

bool DiscSet::snapshotDiscs() {
  // After the first frame the working copies already have the size and allocate nothing.
  workPositions.SetCount(positions.Count(), 2);
  workRadii.SetCount(radii.Count(), 2);
  if (workPositions.Count() != positions.Count() || workRadii.Count() != radii.Count())
    return false;
  if (positions.Count() != 0)
    std::memcpy(workPositions.Data(), positions.Data(), sizeof(Point2) * positions.Count());
  if (radii.Count() != 0)
    std::memcpy(workRadii.Data(), radii.Data(), sizeof(float) * radii.Count());
  return true;
}

int32_t DiscSet::insertDiscs(DelaunayMesh& mesh, kxArray<uint32_t>& siteDisc) const {
  // Only discs with a centre and a radius take part.
  uint32_t discs = discCount;
  if (discs > positions.Count()) discs = positions.Count();
  if (discs > radii.Count()) discs = radii.Count();
  // The disc of every site from 3 up, as the insertion reported it: a disc whose centre
  // duplicated an earlier one or was rejected has no site, so site k + 3 need not be disc k.
  if (discs != 0 && !siteDisc.SetCount(discs, 2)) return kxOutOfMemory;
  for (uint32_t i = 0; i < discs; ++i) {
    const SiteResult site = mesh.InsertSite(positions[i]);
    if (site.outcome == SiteOutcome::OutOfMemory) return kxOutOfMemory;
    if (site.outcome == SiteOutcome::Vertex) siteDisc[static_cast<uint32_t>(site.index) - 3] = i;
  }
  return kxOk;
}

void DiscSet::updateDiscs(const NeighbourTable& table, const kxArray<uint32_t>& siteDisc) {
  for (uint32_t s = 3; s < table.Count(); ++s) {
    const uint32_t i = siteDisc[s - 3];
    if (firstFrame) radii[i] = 0.0f;
    const NeighbourList* list = table[s];
    if (!list) continue;

    double sumX = 0.0;
    double sumY = 0.0;
    double best = 1e9f;  // half the distance to the nearest disc
    int64_t nearest = -1;
    bool overlapping = false;
    for (uint32_t j = 0; j < list->Count(); ++j) {
      const int32_t n = (*list)[j];
      if (n < 3) continue;  // a corner of the bounding triangle
      const uint32_t m = siteDisc[static_cast<uint32_t>(n) - 3];
      const float dx = workPositions[m].x - workPositions[i].x;
      const float dy = workPositions[m].y - workPositions[i].y;
      const double d = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
      if (!firstFrame) {
        const double reach = static_cast<double>(workRadii[m]) + workRadii[i];
        if (d < reach) {
          // Take a tenth of the overlap off this disc, never below zero.
          double shrink = (reach - d) * 0.1f;
          if (shrink > radii[i]) shrink = radii[i];
          radii[i] = kxToSingle(radii[i] - shrink);
          overlapping = true;
        } else {
          const double gap = d - reach;
          sumX += dx * gap;
          sumY += dy * gap;
        }
      }
      if (best > d * 0.5) {
        best = d * 0.5;
        nearest = m;
      }
    }
    if (nearest < 0) continue;  // only corners around it
    if (firstFrame) {
      radii[i] = kxToSingle(best * 5.0f);
      continue;
    }
    // The nearest disc's centre is the live one, already moved this frame when it came earlier.
    const uint32_t k = static_cast<uint32_t>(nearest);
    const double ex = static_cast<double>(positions[k].x) - workPositions[i].x;
    const double ey = static_cast<double>(positions[k].y) - workPositions[i].y;
    if (!overlapping) {
      const double gap = std::sqrt(ex * ex + ey * ey) -
                         (static_cast<double>(workRadii[k]) + workRadii[i]);
      radii[i] = kxToSingle(radii[i] + gap * 0.1f);
    }
    positions[i].x = kxToSingle(positions[i].x + sumX * 0.01f);
    positions[i].y = kxToSingle(positions[i].y + sumY * 0.01f);
  }
}
