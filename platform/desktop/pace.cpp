// The present's schedule and its wait (pace.h).
#include "platform/desktop/pace.h"

#include <cmath>

void PlPresentPace::SetRate(double hz) {
  const double next = hz > 0 ? hz : kUnknownRateHz;
  if (next == rate) return;
  rate = next;
  started = false;
}

double PlPresentPace::Deadline(double now) {
  if (!started) {
    started = true;
    start = now;
    index = 0;
    return now;
  }
  const double next = start + static_cast<double>(index + 1) / rate;
  if (now < next) {
    ++index;
    return next;
  }
  // Late: the deadlines already passed are given up, the one just missed counts as this one's.
  const auto missed = static_cast<int64_t>(std::floor((now - start) * rate));
  index = missed > index ? missed : index + 1;
  return now;
}

void PlPresentPace::Wait(const PlPaceDriver& driver) {
  const double deadline = Deadline(driver.now(driver.context));
  for (;;) {
    if (driver.takeMessages(driver.context)) return;
    if (driver.now(driver.context) >= deadline) return;
    if (!driver.sleepUntil(deadline, driver.context)) return;
  }
}
