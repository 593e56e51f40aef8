// The point sets every triangulation benchmark works on: n points uniform in [0, 50)², from a
// fixed seed, so that ours and the peers triangulate exactly the same coordinates.
#pragma once

#include <cstdint>
#include <vector>

#include "core/point2.h"

std::vector<Point2> benchPoints(uint32_t n);

// The point counts measured: the program's 250 and on up to where the walk dominates.
constexpr uint32_t kBenchPointCounts[] = {250, 1000, 10000, 100000};
