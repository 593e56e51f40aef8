// The two references the frame's cost is measured against, each timed on its own as the least
// of several runs: filling and copying a frame's pixels, and CGAL's Delaunay triangulation of
// the program's number of points.
#pragma once

#include <cstddef>
#include <cstdint>

// The least wall time in nanoseconds of `runs` fills of `words` 32-bit words with one word,
// each followed by a copy of them into a second buffer.
double leastFillAndCopyNs(size_t words, int runs);

// The least wall time in nanoseconds of `runs` constructions of CGAL's Delaunay_triangulation_2
// (exact predicates, inexact constructions) from n uniform points in [0, 50)² inserted as one
// range (with its spatial sort), destruction included; negative where CGAL is not installed.
double leastCgalTriangulationNs(uint32_t n, int runs);
