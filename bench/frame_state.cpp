// The program's frame sequence, run headlessly to reach the state before a measured frame.
#include "bench/frame_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "platform/platform.h"

// Replays the program's relax-and-fit frames without a window and caches the results, so a
// benchmark can start from a chosen frame. One layout is built first and copied into the sets used
// here, which makes their own random set-up irrelevant. stateBefore runs the frames before the
// requested one, and drawInput takes that state one frame further. The global firstFrame belongs
// to the state and is saved and restored with it.
const DiscSet& programLayout() {
  static const DiscSet* layout = [] {
    // The program's scene generator is seeded from rand() values 751 to 1500, right after the
    // process-wide generator took the first 750.
    if (plRandCalls() != 750) {
      std::fprintf(stderr, "bench: rand() was used before the discs were set up (%llu values)\n",
                   static_cast<unsigned long long>(plRandCalls()));
      std::abort();
    }
    DiscSet* discs = new DiscSet;
    discs->setUpDiscs();
    return discs;
  }();
  return *layout;
}

void setUpLikeProgram(DiscSet& discs) {
  const DiscSet& layout = programLayout();
  discs.positions = layout.positions;
  discs.radii = layout.radii;
  discs.colours = layout.colours;
  discs.discCount = layout.discCount;
}

const FrameState& stateBefore(BenchSize size, int frame) {
  static std::map<std::pair<int, int>, FrameState> cache;
  // Width and height share one int, unique while the height stays below 65536: 512 by 512 gives
  // 33554944.
  auto key = std::make_pair(size.width * 65536 + size.height, frame);
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  DiscSet discs;
  setUpLikeProgram(discs);
  // The flag is global and may be left over from another replay, so it is set again here.
  firstFrame = true;
  // Frame 1 runs no steps and yields the layout itself; frame 50 runs 49.
  for (int f = 1; f < frame; ++f) {
    if (discs.relaxDiscs(size.height) != 0) {
      std::fprintf(stderr, "bench: frame %d failed\n", f);
      std::abort();
    }
    discs.fitToSurface(static_cast<float>(size.width), static_cast<float>(size.height));
  }
  FrameState& state = cache[key];
  state.positions.assign(discs.positions.Data(), discs.positions.Data() + discs.positions.Count());
  state.radii.assign(discs.radii.Data(), discs.radii.Data() + discs.radii.Count());
  state.firstFrame = firstFrame;
  return state;
}

// Copies as many elements as the state holds without checking for room, so the discs must already
// have that many.
void restore(DiscSet& discs, const FrameState& state) {
  std::memcpy(discs.positions.Data(), state.positions.data(), sizeof(Point2) * state.positions.size());
  std::memcpy(discs.radii.Data(), state.radii.data(), sizeof(float) * state.radii.size());
  firstFrame = state.firstFrame;
}

const DrawInput& drawInput(BenchSize size, int frame) {
  static std::map<std::pair<int, int>, DrawInput> cache;
  auto key = std::make_pair(size.width * 65536 + size.height, frame);
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  DiscSet discs;
  setUpLikeProgram(discs);
  // This also puts firstFrame back, which stateBefore leaves untouched when its result is cached.
  restore(discs, stateBefore(size, frame));
  if (discs.relaxDiscs(size.height) != 0) std::abort();
  discs.fitToSurface(static_cast<float>(size.width), static_cast<float>(size.height));
  DrawInput& input = cache[key];
  input.centres.assign(discs.workPositions.Data(), discs.workPositions.Data() + discs.discCount);
  input.radii.assign(discs.workRadii.Data(), discs.workRadii.Data() + discs.discCount);
  input.colours.assign(discs.colours.Data(), discs.colours.Data() + discs.discCount);
  return input;
}

int64_t pixelsVisited(BenchSize size, Point2 centre, float radius) {
  // The renderer's floor of a value in 16.16 fixed point, clamped like its box.
  auto floorOf = [](double v) { return static_cast<int64_t>(std::floor(std::nearbyint(v * 65536.0) / 65536.0)); };
  const double cx = centre.x;
  const double cy = centre.y;
  const double r = radius;
  // On a large enough surface, a disc at (10, 10) with radius 3 spans 7 up to but excluding 14
  // each way: 49 pixels.
  const int64_t x0 = std::max<int64_t>(0, floorOf(cx - r));
  const int64_t x1 = std::min<int64_t>(size.width, floorOf(r + cx + 1.9999));
  const int64_t y0 = std::max<int64_t>(0, floorOf(cy - r));
  const int64_t y1 = std::min<int64_t>(size.height, floorOf(r + cy + 1.9999));
  // Beyond a corner both extents can be negative, and their product would count as positive.
  if (x1 <= x0 || y1 <= y0) return 0;
  return (x1 - x0) * (y1 - y0);
}
