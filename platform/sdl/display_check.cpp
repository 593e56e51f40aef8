// Why SDL found no display to show a window on, in the user's terms: the display DISPLAY or
// WAYLAND_DISPLAY names and what stands in its way, found by connecting to it as SDL's drivers
// would (no server there, a name that is not a display's, a screen SDL cannot draw on, no file
// descriptor left). Also the program's own refusals before it starts: a driver that shows
// nothing, and a limit of open files too low to reach a display at all.
#include <X11/Xlib.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/sdl/internal.h"
#include "platform/sdl/signals.h"

namespace sdlbackend {
namespace {

bool onScreenOnly = false;
std::string refusal;  // why the program may not start; empty when it may

// The display's connection, the session bus and the font configuration with the files each
// opens on the way: with fewer free, libdbus aborts the process or SDL finds no display.
constexpr int kDescriptorsNeeded = 8;

const char* variable(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// Connects a local stream socket to `path` (a leading '@': the abstract name); errno on failure.
bool reachSocket(const std::string& path, int* error) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = errno;
    return false;
  }
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  const size_t length = std::min(path.size(), sizeof address.sun_path - 1);
  std::memcpy(address.sun_path, path.data(), length);
  socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length);
  if (path[0] == '@') {
    address.sun_path[0] = '\0';
  } else {
    size += 1;  // the terminating zero of a path
  }
  const bool reached = connect(fd, reinterpret_cast<sockaddr*>(&address), size) == 0;
  *error = reached ? 0 : errno;
  close(fd);
  return reached;
}

std::string x11Reason(const char* name, const std::string& sdlError) {
  const std::string shown = std::string("the X display ") + name;
  char* host = nullptr;
  int number = 0, screen = 0;
  if (!xcb_parse_display(name, &host, &number, &screen))
    return std::string("DISPLAY=") + name + " names no X display (such as :0 or host:0.0)";
  const bool local = !host || !*host || std::strcmp(host, "unix") == 0;
  std::free(host);
  if (local) {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    int abstractError = 0, fileError = 0;
    if (!reachSocket("@" + path, &abstractError) && !reachSocket(path, &fileError)) {
      if (fileError == ENOENT || fileError == ECONNREFUSED)
        return "no X server runs on " + shown + " (nothing answers at " + path + ")";
      return "cannot connect to " + shown + " at " + path + ": " + std::strerror(fileError);
    }
  }
  int connectedScreen = 0;
  xcb_connection_t* connection = xcb_connect(name, &connectedScreen);
  const int failure = xcb_connection_has_error(connection);
  xcb_disconnect(connection);
  if (failure == XCB_CONN_CLOSED_INVALID_SCREEN)
    return shown + " has no screen " + std::to_string(screen);
  if (failure == XCB_CONN_ERROR)
    return local ? "the X server of " + shown + " refused the connection"
                 : "no X server answers on " + shown;
  if (failure) return "cannot connect to " + shown + " (XCB error " + std::to_string(failure) + ")";
  if (Display* display = XOpenDisplay(name)) {
    const int depth = DefaultDepth(display, DefaultScreen(display));
    XCloseDisplay(display);
    if (depth < 8)
      return shown + " has a screen of " + std::to_string(depth) +
             (depth == 1 ? " bit" : " bits") +
             " a pixel, which SDL cannot draw on (it needs 8 bits or more)";
  }
  return "SDL could not start on " + shown + ": " + sdlError;
}

std::string waylandReason(const char* name, const std::string& sdlError) {
  const std::string shown = std::string("the Wayland display ") + name;
  std::string path = name;
  if (name[0] != '/') {
    const char* runtime = variable("XDG_RUNTIME_DIR");
    if (!runtime) return shown + " cannot be found: XDG_RUNTIME_DIR is not set";
    path = std::string(runtime) + "/" + name;
  }
  int error = 0;
  if (!reachSocket(path, &error)) {
    if (error == ENOENT || error == ECONNREFUSED)
      return "no Wayland compositor runs on " + shown + " (nothing answers at " + path + ")";
    return "cannot connect to " + shown + " at " + path + ": " + std::strerror(error);
  }
  return "SDL could not start on " + shown + ": " + sdlError;
}

}  // namespace

bool waylandReachable() {
  const char* name = variable("WAYLAND_DISPLAY");
  // libwayland says on stderr itself what it misses to find a relative name.
  return name && (name[0] == '/' || variable("XDG_RUNTIME_DIR"));
}

bool invisibleDriver(const char* name) {
  return std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0 ||
         std::strcmp(name, "evdev") == 0;
}

bool refusedStart(std::string* problem) {
  const char* chosen = variable("SDL_VIDEODRIVER");
  if (onScreenOnly && refusal.empty() && chosen && invisibleDriver(chosen))
    refusal = std::string("SDL_VIDEODRIVER=") + chosen +
              " shows no picture on any screen; unset it, or choose x11 or wayland.";
  if (refusal.empty()) return false;
  *problem = refusal;
  return true;
}

std::string noDisplayReason(const std::string& sdlError, const char* chosen) {
  if (chosen && std::strcmp(chosen, "x11") != 0 && std::strcmp(chosen, "wayland") != 0)
    return "SDL: " + sdlError + ".";
  const char* x11 = chosen && std::strcmp(chosen, "wayland") == 0 ? nullptr : variable("DISPLAY");
  const char* wayland = chosen && std::strcmp(chosen, "x11") == 0 ? nullptr : variable("WAYLAND_DISPLAY");
  if (!x11 && !wayland)
    return chosen ? std::string("SDL_VIDEODRIVER=") + chosen + ", but " +
                        (std::strcmp(chosen, "x11") == 0 ? "DISPLAY" : "WAYLAND_DISPLAY") +
                        " is not set."
                  : "Neither DISPLAY nor WAYLAND_DISPLAY is set: there is no X11 or Wayland "
                    "display to show a window on.";
  std::string reason;
  if (x11) reason = x11Reason(x11, sdlError);
  if (wayland) reason += (reason.empty() ? "" : "; and ") + waylandReason(wayland, sdlError);
  reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
  return reason + ".";
}

bool readyToShow(std::string* problem) {
  onScreenOnly = true;
  if (refusedStart(problem)) return false;
  int opened[kDescriptorsNeeded];
  int count = 0;
  while (count < kDescriptorsNeeded &&
         (opened[count] = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0)
    ++count;
  const int error = errno;
  for (int i = 0; i < count; ++i) close(opened[i]);
  if (count == kDescriptorsNeeded) return true;
  const char* display = variable("DISPLAY") ? variable("DISPLAY") : variable("WAYLAND_DISPLAY");
  refusal = std::string("Too few files can be opened to reach ") +
            (display ? std::string("the display ") + display : std::string("a display")) +
            ": room for " + std::to_string(count) + " more, " +
            std::to_string(kDescriptorsNeeded) + " needed (" +
            (error == EMFILE ? "raise ulimit -n" : std::strerror(error)) + ").";
  *problem = refusal;
  return false;
}

}  // namespace sdlbackend
