// The set-up pieces of drawing one disc, open to tests on their own: the fixed-point floor
// and the disc's radii in 1/256 pixel² with the rim's coverage ramp.
#pragma once

#include <cstdint>

// v rounded to 16 fractional bits (ties to even), then rounded down to an integer; exact for
// |v| < 2^35, so values beyond ±32768 do not wrap.
int64_t fixedFloor(double v);

struct DiscRim {
  int64_t outer;  // 256 r²: pixels with a squared corner distance below it are drawn
  int64_t inner;  // 256 (r − 2)², 0 when r < 1: at or below it the colour is solid
  int32_t ramp;   // 65536 / (outer − inner), 0 when there is no rim
};
DiscRim discRim(float radius);
