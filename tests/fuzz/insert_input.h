// How the insertion fuzzer turns an input into a run of insertions: the first byte picks the
// surface height (bits 0 to 2) and the kind of run: scattered points (bit 3); near-copies, points
// one to four float steps from earlier ones (bit 4); otherwise points mostly built from earlier
// points (copies, points on or near the segments between them, points near the triangle's
// sides), so that degenerate sets are found quickly.
// Shared by the libFuzzer harness and the bounded slice of it that the geometry tests run.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "geometry/insert_properties.h"

namespace insert_input {

constexpr size_t kMaxPoints = 400;

// Reads the input front to back; past its end every read answers 0.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool more() const { return at < size; }
  uint8_t byte() { return at < size ? data[at++] : 0; }
  uint32_t word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w |= static_cast<uint32_t>(byte()) << (8 * i);
    return w;
  }
  float bits() {
    const uint32_t w = word();
    float f;
    std::memcpy(&f, &w, sizeof f);
    return f;
  }
};

inline float Nudge(float v, int8_t ulps) {
  const float toward = ulps < 0 ? -std::numeric_limits<float>::infinity()
                                : std::numeric_limits<float>::infinity();
  for (int i = 0; i < std::abs(static_cast<int>(ulps)); ++i) v = std::nextafter(v, toward);
  return v;
}

constexpr float kSpecial[] = {0.0f,      -0.0f,     1e-45f,     1.17549435e-38f, 1e-30f, 1e-7f,
                              1e-6f,     0.5f,      1.0f,       49.999996f,      50.0f,  256.0f,
                              9999.999f, 10000.0f,  -10000.0f,  3.4028235e38f,
                              std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity()};
constexpr int32_t kHeights[] = {512, 0, 1, 2, 12000, 24000, -512, 100000};

inline void Structured(Reader& in, InsertionCase& c) {
  std::vector<Point2>& p = c.points;
  auto earlier = [&]() -> Point2 {
    return p.empty() ? Point2{25.0f, 25.0f} : p[in.byte() % p.size()];
  };
  while (in.more() && p.size() < kMaxPoints) {
    switch (in.byte() % 8) {
      case 0: {  // any bit patterns
        const float x = in.bits();
        p.push_back({x, in.bits()});
        break;
      }
      case 1: {  // a point of an integer grid, scaled by a power of two
        const float x = static_cast<int8_t>(in.byte());
        const float y = static_cast<int8_t>(in.byte());
        const int k = static_cast<int>(in.byte() % 17) - 8;
        p.push_back({std::ldexp(x, k), std::ldexp(y, k)});
        break;
      }
      case 2:  // a copy
        p.push_back(earlier());
        break;
      case 3: {  // on the segment between two earlier points, nudged by a few ulps
        const Point2 a = earlier();
        const Point2 b = earlier();
        const float t = static_cast<float>(in.byte()) / 256.0f;
        const int8_t ux = static_cast<int8_t>(in.byte());
        const int8_t uy = static_cast<int8_t>(in.byte());
        p.push_back({Nudge(a.x + t * (b.x - a.x), ux % 4), Nudge(a.y + t * (b.y - a.y), uy % 4)});
        break;
      }
      case 4: {  // within a few 1e-7 of an earlier point
        const Point2 a = earlier();
        const float dx = static_cast<int8_t>(in.byte()) * 1e-7f;
        const float dy = static_cast<int8_t>(in.byte()) * 1e-7f;
        p.push_back({a.x + dx, a.y + dy});
        break;
      }
      case 5: {  // scattered over the discs' square
        const uint32_t w = in.word();
        p.push_back({static_cast<float>(w & 0xFFFF) * (50.0f / 65536.0f),
                     static_cast<float>(w >> 16) * (50.0f / 65536.0f)});
        break;
      }
      case 6: {  // near a side of the bounding triangle, inside or out
        const int side = in.byte() % 3;
        const Point2& o = c.corners[side];
        const Point2& d = c.corners[(side + 1) % 3];
        const double t = in.byte() / 255.0;
        const double off = static_cast<int8_t>(in.byte()) * 1e-7;
        const double ex = static_cast<double>(d.x) - o.x;
        const double ey = static_cast<double>(d.y) - o.y;
        const double length = std::sqrt(ex * ex + ey * ey);
        p.push_back({static_cast<float>(o.x + t * ex - off * ey / length),
                     static_cast<float>(o.y + t * ey + off * ex / length)});
        break;
      }
      default: {  // special values, in either coordinate
        const size_t n = sizeof kSpecial / sizeof kSpecial[0];
        const float x = kSpecial[in.byte() % n] * ((in.byte() & 1) ? -1.0f : 1.0f);
        const float y = kSpecial[in.byte() % n] * ((in.byte() & 1) ? -1.0f : 1.0f);
        p.push_back({x, y});
      }
    }
  }
}

// Scattered points in a box no smaller than 1 x 1 inside the triangle.
inline void Generic(Reader& in, InsertionCase& c) {
  uint64_t state = 0;
  for (int i = 0; i < 8; ++i) state = state << 8 | in.byte();
  const size_t n = 3 + in.byte() % 250;
  const float boxes[] = {1.0f, 50.0f, 1000.0f, 4000.0f};
  const float box = boxes[in.byte() % 4];
  const float left = -9000.0f + 8000.0f * (in.byte() / 255.0f);
  const float bottom = -4000.0f * (in.byte() / 255.0f);
  auto unit = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<float>(state >> 40) * (1.0f / 16777216.0f);
  };
  for (size_t i = 0; i < n; ++i) {
    const float x = left + box * unit();
    c.points.push_back({x, bottom + box * unit()});
  }
}

// Scattered points over part of the discs' square, then copies of earlier points (scattered
// ones or earlier copies) moved by one to four float steps in x, in y or in both, each put
// among the earlier points: every one is a point of its own, to be given its own vertex.
inline void NearCopies(Reader& in, InsertionCase& c) {
  uint64_t state = 0;
  for (int i = 0; i < 8; ++i) state = state << 8 | in.byte();
  auto unit = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<float>(state >> 40) * (1.0f / 16777216.0f);
  };
  // The square itself, the part of it where float steps are below the tolerance, and less.
  const float boxes[] = {50.0f, 12.0f, 1.0f};
  const float box = boxes[in.byte() % 3];
  const size_t n = 1 + in.byte() % 250;
  std::vector<Point2>& p = c.points;
  for (size_t i = 0; i < n; ++i) {
    const float x = box * unit();
    p.push_back({x, box * unit()});
  }
  const int8_t steps[] = {-4, -3, -2, -1, 1, 2, 3, 4};
  while (in.more() && p.size() < kMaxPoints) {
    const uint8_t how = in.byte();
    const Point2 from = p[in.byte() % p.size()];
    const int8_t sx = (how >> 6) == 1 ? 0 : steps[how & 7];
    const int8_t sy = (how >> 6) == 0 ? 0 : steps[(how >> 3) & 7];
    p.insert(p.begin() + static_cast<long>(in.byte() % (p.size() + 1)),
             Point2{Nudge(from.x, sx), Nudge(from.y, sy)});
  }
}

// The run of insertions an input stands for, and the surface height it puts the triangle on.
inline InsertionCase Decode(const uint8_t* data, size_t size, int32_t* height) {
  Reader in{data, size};
  const uint8_t head = in.byte();
  InsertionCase c;
  *height = kHeights[head & 7];
  ProgramCorners(*height, c.corners);
  if (head & 8)
    Generic(in, c);
  else if (head & 16)
    NearCopies(in, c);
  else
    Structured(in, c);
  return c;
}
}  // namespace insert_input
