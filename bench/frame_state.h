// The discs as they stand before a given frame of the program's own sequence at a given surface
// size, so that a benchmark can run that one frame, or one of its phases, again and again on the
// same input.
#pragma once

#include <vector>

#include "app/discs.h"
#include "bench/sizes.h"

struct FrameState {
  std::vector<Point2> positions;  // the live centres
  std::vector<float> radii;       // the live radii
  bool firstFrame;                // the relaxation's measuring flag
};

// The discs as the program sets them up, from the first generator constructed after the
// process-wide one. The first call must come before any other DiscSet or scene is made.
const DiscSet& programLayout();
// Gives the discs the program's layout, whatever generator they were seeded from.
void setUpLikeProgram(DiscSet& discs);
// The state before frame `frame` (1 is the first frame) at that size: the program's frames 1 to
// frame - 1 run from the set-up (relaxDiscs with the height, then the fit), computed once.
const FrameState& stateBefore(BenchSize size, int frame);
// Frame `frame`'s discs as drawn: the centres and radii in surface pixels after its relaxation and
// fit, and the colours.
struct DrawInput {
  std::vector<Point2> centres;
  std::vector<float> radii;
  std::vector<uint32_t> colours;
};
const DrawInput& drawInput(BenchSize size, int frame);
// The pixels drawDisc visits for a disc on a surface of that size: its clipped bounding box.
int64_t pixelsVisited(BenchSize size, Point2 centre, float radius);
// Puts a state back into discs set up with setUpLikeProgram: plain copies, no allocation.
void restore(DiscSet& discs, const FrameState& state);
