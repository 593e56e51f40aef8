// The discs' set-up: 250 centres scattered over a 50 x 50 square, radii and colours, seven draws
// of the scene's generator per disc, and the hue-to-colour conversion the colours come from.
#include "app/discs.h"

#include <cmath>

#include "core/single.h"

uint32_t hsvToRgb(float h, float s, float v) {
  const double hh = std::fmod(static_cast<double>(h), 1.0);
  const int32_t sector = static_cast<int32_t>(hh * 6.0);
  const double f = hh * 6.0 - sector;
  const float p = kxToSingle(v * (1.0 - s));
  const float q = kxToSingle(v * (1.0 - f * s));
  const float t = kxToSingle(v * (1.0 - (1.0 - f) * s));
  float red, green, blue;
  switch (sector) {
    case 0: red = v, green = t, blue = p; break;
    case 1: red = q, green = v, blue = p; break;
    case 2: red = p, green = v, blue = t; break;
    case 3: red = p, green = q, blue = v; break;
    case 4: red = t, green = p, blue = v; break;
    default: red = v, green = p, blue = q; break;
  }
  // value x 255 in single precision, then to the nearest integer with ties to even.
  auto channel = [](float value) {
    return static_cast<uint32_t>(std::nearbyint(value * 255.0f));
  };
  return channel(red) << 16 | channel(green) << 8 | channel(blue);
}

// The members are destroyed in reverse declaration order, which gives back colours, workRadii,
// radii, workPositions and positions, in that order.
DiscSet::~DiscSet() = default;

void DiscSet::setUpDiscs() {
  discCount = 250;
  if (!positions.SetCount(discCount, 2) || !radii.SetCount(discCount, 2) ||
      !colours.SetCount(discCount, 2)) {
    // Without storage for every disc there are no discs at all.
    positions.Clear();
    radii.Clear();
    colours.Clear();
    discCount = 0;
    return;
  }
  for (uint32_t i = 0; i < discCount; ++i) {
    const float u1 = random.nextUnit();
    const float u2 = random.nextUnit();
    positions[i] = Point2{u2 * 50.0f, u1 * 50.0f};
    random.nextUnit();  // u3 and u4 are not used, but still advance the generator
    random.nextUnit();
    radii[i] = random.nextUnit();
    random.nextUnit();  // u6
    colours[i] = 0xFF000000u | hsvToRgb(random.nextUnit(), 0.5f, 0.7f);
  }
}
