// The least the drawing of a frame can cost, its bound: the ground filled, each covered pixel
// written once and each rim pixel blended, the rims packed in whole vectors as wide as the
// kernels'. It works share by share as the drawing does, so that both meet the same caches;
// the covered runs and the rim pixels of frame K come from the pixel rule beforehand.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/render.h"
#include "bench/frame_state.h"
#include "bench/process_time.h"
#include "bench/sizes.h"
#include "platform/common/parallel.h"

namespace {

struct Run {
  int32_t row, x, count;
};

// One share of rows: its covered runs and how many rim pixels its discs blend.
struct Share {
  int32_t top, bottom;
  std::vector<Run> runs;
  int64_t rims = 0;
};

std::vector<Share> sharesOf(BenchSize size, const DrawInput& input) {
  const int32_t w = size.width, h = size.height;
  std::vector<uint8_t> covered(static_cast<size_t>(w) * h);
  std::vector<int64_t> rimsOnRow(static_cast<size_t>(h));
  for (size_t i = 0; i < input.centres.size(); ++i) {
    const double cx = input.centres[i].x, cy = input.centres[i].y, r = input.radii[i];
    const DiscRim rim = discRim(input.radii[i]);
    const int64_t x0 = std::max<int64_t>(0, fixedFloor(cx - r));
    const int64_t x1 = std::min<int64_t>(w, fixedFloor(r + cx + 1.9999));
    const int64_t y0 = std::max<int64_t>(0, fixedFloor(cy - r));
    const int64_t y1 = std::min<int64_t>(h, fixedFloor(r + cy + 1.9999));
    for (int64_t y = y0; y < y1; ++y) {
      const int64_t dy = static_cast<int64_t>((cy - y) * 16);
      int64_t dx = static_cast<int64_t>((x0 - cx) * 16);
      for (int64_t x = x0; x < x1; ++x, dx += 16) {
        const int64_t d2 = dx * dx + dy * dy;
        if (d2 >= rim.outer) continue;
        covered[static_cast<size_t>(y * w + x)] = 1;
        if (d2 > rim.inner && rim.ramp != 0) ++rimsOnRow[static_cast<size_t>(y)];
      }
    }
  }
  std::vector<Share> shares;
  const int32_t rows = plRowsPerShare(h, w);
  for (int32_t top = 0; top < h; top += rows) {
    Share s{top, std::min(h, top + rows), {}, 0};
    for (int32_t y = s.top; y < s.bottom; ++y) {
      s.rims += rimsOnRow[static_cast<size_t>(y)];
      const uint8_t* line = &covered[static_cast<size_t>(y) * w];
      for (int32_t x = 0; x < w;) {
        if (!line[x]) {
          ++x;
          continue;
        }
        const int32_t from = x;
        while (x < w && line[x]) ++x;
        s.runs.push_back({y, from, x - from});
      }
    }
    shares.push_back(std::move(s));
  }
  return shares;
}

// The vector-wide steps of the bound: whole vectors of one word, and the blend of the rim's
// pixel rule (the coverage, the alpha weight, two channels per 16-bit multiplication).
constexpr int64_t kRimBlock = 1024;  // words, in the first-level cache

constexpr int32_t kLanes = 4;  // the kernels' 16-byte vectors
typedef uint32_t Lanes __attribute__((vector_size(4 * kLanes)));
typedef uint16_t Halves __attribute__((vector_size(4 * kLanes)));

void fill(uint32_t* at, int32_t count, const Lanes& v) {
  if (count < kLanes) {
    for (int32_t k = 0; k < count; ++k) at[k] = 0xFF4080C0u;
    return;
  }
  for (int32_t k = 0; k + kLanes < count; k += kLanes) std::memcpy(at + k, &v, sizeof v);
  std::memcpy(at + count - kLanes, &v, sizeof v);
}

void blend(uint32_t* at, const Lanes& d2, const Lanes& colour) {
  Lanes dst;
  std::memcpy(&dst, at, sizeof dst);
  const Lanes c = reinterpret_cast<Lanes>(reinterpret_cast<Halves>(6400u - d2) *
                                          reinterpret_cast<Halves>(Lanes{} + 16u)) >> 8;
  const Lanes a = reinterpret_cast<Lanes>(reinterpret_cast<Halves>(c) *
                                          reinterpret_cast<Halves>(colour >> 24)) >> 8;
  const Lanes weight = 256u - a;
  const Halves wt = reinterpret_cast<Halves>(weight | (weight << 16));
  const Halves cc = reinterpret_cast<Halves>(c | (c << 16));
  const Halves redBlue = reinterpret_cast<Halves>(colour & 0x00FF00FFu);
  const Halves alphaGreen = reinterpret_cast<Halves>((colour >> 8) & 0x00FF00FFu);
  const Lanes rb = ((reinterpret_cast<Lanes>(reinterpret_cast<Halves>(dst & 0x00FF00FFu) * wt) +
                     reinterpret_cast<Lanes>(redBlue * cc)) >> 8) & 0x00FF00FFu;
  const Lanes ag =
      (reinterpret_cast<Lanes>(reinterpret_cast<Halves>((dst >> 8) & 0x00FF00FFu) * wt) &
       0xFF00FF00u) + (reinterpret_cast<Lanes>(alphaGreen * cc) & 0xFF00FF00u);
  const Lanes out = rb + ag;
  std::memcpy(at, &out, sizeof out);
}

// The share's ground and its covered runs, then its rim pixels packed in whole vectors,
// blended in a small block of their own, so that no part waits on another's writes.
void share(uint32_t* pixels, int32_t width, const Share& s, uint32_t ground, uint32_t* rimBlock) {
  std::memset(pixels + static_cast<size_t>(s.top) * width, static_cast<int>(ground & 0xFFu),
              static_cast<size_t>(s.bottom - s.top) * width * sizeof(uint32_t));
  const Lanes colour = Lanes{} + 0xFF4080C0u;
  for (const Run& r : s.runs)
    fill(pixels + static_cast<size_t>(r.row) * width + r.x, r.count, colour);
  Lanes d2 = {};
  for (int32_t k = 0; k < kLanes; ++k) d2[k] = 2400u + 400u * static_cast<uint32_t>(k);
  for (int64_t k = 0; k + kLanes <= s.rims; k += kLanes)
    blend(rimBlock + (k & (kRimBlock - 1)), d2, colour);
}

void bound(benchmark::State& state, BenchSize size, int frame) {
  const std::vector<Share> shares = sharesOf(size, drawInput(size, frame));
  std::vector<uint32_t> pixels(static_cast<size_t>(size.width) * size.height);
  std::vector<uint32_t> rimBlock(kRimBlock + 8);
  int64_t covered = 0, rims = 0;
  for (const Share& s : shares) {
    rims += s.rims;
    for (const Run& r : s.runs) covered += r.count;
  }
  ProcessTime cpu(state);
  for (auto _ : state) {
    for (const Share& s : shares) share(pixels.data(), size.width, s, 0xEEEEEEEEu, rimBlock.data());
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.counters["covered_px"] = static_cast<double>(covered);
  state.counters["rim_px"] = static_cast<double>(rims);
}

const bool registered = [] {
  for (BenchSize size : kBenchSizes)
    for (int frame : kBenchFrames)
      benchmark::RegisterBenchmark(
          ("frame/bound/" + sizeName(size) + "/" + std::to_string(frame)).c_str(), bound, size,
          frame);
  return true;
}();

}  // namespace
