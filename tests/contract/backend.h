// What the driver contract needs to know of the driver it runs against: the ways in which the
// drivers, and the displays a driver shows on, differ on purpose.
#pragma once

struct BackendTraits {
  const char* name;
  // Whether every window's frame is the same fixed size. The headless driver's is, and so is the
  // frame the SDL driver estimates on Wayland, where a client is never told its frame; on X11
  // the window manager decides, and may give none.
  bool fixedFrame;
  // Whether a window goes where it is put on the screen. A Wayland compositor places windows
  // itself and tells no client where they are.
  bool placed;
};

// The traits of the driver on the display it has opened.
const BackendTraits& backend();
