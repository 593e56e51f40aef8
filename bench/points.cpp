// Uniform benchmark points from a splitmix64 stream with a fixed seed (independent of the C
// runtime generator, which the frame benchmarks need untouched).
#include "bench/points.h"

std::vector<Point2> benchPoints(uint32_t n) {
  uint64_t state = 0x0BB0'0BB0'2024'0001ull;
  auto next = [&state] {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  };
  // 24 random bits scaled to [0, 50); the largest rounds to just below 50, never to 50.
  auto unit = [&next] { return static_cast<float>(next() >> 40) * (50.0f / 16777216.0f); };
  std::vector<Point2> points(n);
  for (Point2& p : points) {
    p.x = unit();
    p.y = unit();
  }
  return points;
}
