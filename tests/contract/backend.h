// What the contract tests need to know of the backend they run against: a fresh start before
// each test, and the few ways in which the backends differ on purpose.
#pragma once

#include <cstdint>

struct BackendTraits {
  const char* name;
  // Whether DIB sections of more than 2 GiB are refused. The SDL backend keeps the 32-bit
  // desktop system's limit; the headless one makes them, since orbwick-render draws surfaces of
  // up to 32768 x 32768 pixels (4 GiB).
  bool refusesDibsOver2GiB;
  // Whether every window's frame is the same fixed size. The headless backend's is; on a real
  // desktop the window manager decides, and may give none.
  bool fixedFrame;
  // Whether posting to a window that is gone is refused. The headless queue takes messages for
  // any handle, so that tests can post without making windows.
  bool refusesPostsToDeadWindows;
  // Whether the quit request is handed out whatever the filter, once the posted messages are
  // taken, as the desktop system does. The headless queue keeps it in order with the others.
  bool quitIgnoresTheFilter;
};

extern const BackendTraits kBackend;

// Puts the backend into its state at start, as far as the backend allows.
void resetBackend();
