// The SDL2 backend's own tests run on SDL's offscreen driver and need no display or session bus:
// before any test, the caller's are forgotten. With DISPLAY naming a live X server and no bus,
// libdbus would try to start a bus for that display on SDL's behalf, and keep memory when it
// cannot; with the caller's bus, the tests would talk to the caller's session.
#include <cstdlib>
#include <initializer_list>

namespace {

[[maybe_unused]] const bool forgotten = [] {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
    unsetenv(name);
  return true;
}();

}  // namespace
