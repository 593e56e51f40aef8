// Stopwatch: counter readings kept as doubles and scaled by a seconds-per-tick value that is
// worked out from the counter's frequency the first time any timer needs it.
#include "core/timer.h"

#include "platform/time.h"

namespace {
double secondsPerTick = 0.0;  // 0 until first needed; every writer stores the same value
}  // namespace

double kxTimer::SecondsPerTick() {
  if (secondsPerTick != 0.0) return secondsPerTick;
  secondsPerTick = 1.0 / static_cast<double>(plQueryFrequency());
  return secondsPerTick;
}

int32_t kxTimer::Start() {
  start = static_cast<double>(plQueryCounter());
  return 1;  // the counter is always there
}

double kxTimer::Elapsed() const {
  const double now = static_cast<double>(plQueryCounter());  // read first, before the lookup
  return SecondsPerTick() * (now - start);
}
