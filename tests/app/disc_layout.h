// Discs as plain records for the tests: placing them into a disc set and reading them back.
#pragma once

#include <vector>

#include "app/discs.h"

struct Disc {
  Point2 centre;
  float radius;
};

inline void Place(DiscSet& set, const std::vector<Disc>& discs) {
  set.discCount = static_cast<uint32_t>(discs.size());
  set.positions.SetCount(set.discCount, 2);
  set.radii.SetCount(set.discCount, 2);
  for (uint32_t i = 0; i < set.discCount; ++i) {
    set.positions[i] = discs[i].centre;
    set.radii[i] = discs[i].radius;
  }
}

inline std::vector<Disc> Read(const DiscSet& set) {
  std::vector<Disc> discs;
  for (uint32_t i = 0; i < set.positions.Count(); ++i)
    discs.push_back({set.positions[i], set.radii[i]});
  return discs;
}
