// kxTimer: a stopwatch over the platform's high-resolution counter, reading elapsed seconds.
#pragma once

#include <cstdint>

class kxTimer {
 public:
  kxTimer() { Start(); }

  int32_t Start();         // (re)starts at the present reading; non-zero on success
  double Elapsed() const;  // seconds since the last Start; does not restart

  // Seconds per counter tick, read from the counter's frequency once per process.
  static double SecondsPerTick();

 private:
  double start;
};
