// libFuzzer harness for insertion into the mesh: the input is decoded into a bounding triangle
// and a run of points, mostly built from earlier points (copies, points on or near the segments
// between them, points near the triangle's sides) so that degenerate sets are found quickly; the
// properties of geometry/insert_properties.h are checked after every insertion. An input whose
// first byte has bit 3 set instead seeds scattered points.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "geometry/insert_properties.h"

namespace {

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

float Nudge(float v, int8_t ulps) {
  const float toward = ulps < 0 ? -std::numeric_limits<float>::infinity()
                                : std::numeric_limits<float>::infinity();
  for (int i = 0; i < std::abs(static_cast<int>(ulps)); ++i) v = std::nextafter(v, toward);
  return v;
}

const float kSpecial[] = {0.0f,     -0.0f,    1e-45f,     1.17549435e-38f, 1e-30f, 1e-7f,
                          1e-6f,    0.5f,     1.0f,       49.999996f,      50.0f,  256.0f,
                          9999.999f, 10000.0f, -10000.0f, 3.4028235e38f,
                          std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity()};
const int32_t kHeights[] = {512, 0, 1, 2, 12000, 24000, -512, 100000};

void Structured(Reader& in, InsertionCase& c) {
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
void Generic(Reader& in, InsertionCase& c) {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const uint8_t head = in.byte();
  InsertionCase c;
  ProgramCorners(kHeights[head & 7], c.corners);
  if (head & 8)
    Generic(in, c);
  else
    Structured(in, c);
  const std::string broken = CheckInsertions(c);
  if (!broken.empty()) {
    std::fprintf(stderr, "height %d\n", kHeights[head & 7]);
    for (const Point2& q : c.points) std::fprintf(stderr, "%a %a\n", q.x, q.y);
    std::fprintf(stderr, "broken: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
