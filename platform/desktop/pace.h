// The pace of a window's presents where the display keeps none itself: one present per refresh
// on an absolute schedule, deadline k = start + k / rate, so that no rounding of a period
// drifts (60 Hz is not 17 ms), and the wait for the next deadline, which goes on taking the
// window's messages and ends early when one must be handled at once. Written once for every
// driver: the model feeds it the display's rate, the driver's clock and the driver's wait for
// events.
#pragma once

#include <cstdint>

// What the wait runs on: all three are called with `context`.
struct PlPaceDriver {
  double (*now)(void* context);  // the clock, in seconds
  // Takes the messages that have come into the queue; true when one must be handled at once
  // (a close, a size change, a quit request, a termination signal) or the display asks for the
  // picture now.
  bool (*takeMessages)(void* context);
  // Sleeps until `deadline` at most, or until something comes for the queue: true when
  // something came, false when nothing did in the time (or the display is one on which nothing
  // can come, which never waits).
  bool (*sleepUntil)(double deadline, void* context);
  void* context;
};

class PlPresentPace {
 public:
  static constexpr double kUnknownRateHz = 60.0;  // where the display tells no rate

  // The display's refresh rate; 0 or less when it is not known. A changed rate starts a new
  // schedule at the next present.
  void SetRate(double hz);
  double Rate() const { return rate; }
  // The deadline that a present made at `now` waits for. The first present starts the
  // schedule and waits for nothing; a present at or after its deadline shows at once, and the
  // schedule goes on from the deadline it missed, so a late frame is not followed by a burst.
  double Deadline(double now);
  // Before a present: waits for its deadline while taking the window's messages, and returns
  // early when a message must be handled at once.
  void Wait(const PlPaceDriver& driver);

 private:
  double rate = kUnknownRateHz;
  double start = 0;
  int64_t index = 0;  // of the deadline the last present waited for
  bool started = false;
};
