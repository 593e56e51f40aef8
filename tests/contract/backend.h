// What the driver contract needs to know of the driver it runs against: the ways in which the
// drivers differ on purpose.
#pragma once

struct BackendTraits {
  const char* name;
  // Whether every window's frame is the same fixed size. The headless driver's is; on a real
  // desktop the window manager decides, and may give none.
  bool fixedFrame;
};

extern const BackendTraits kBackend;
