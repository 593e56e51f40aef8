// The X11 specifics of the SDL2 backend: the screen DISPLAY names, and the connection's faults.
// SDL's XRandR set-up lists the outputs of every screen of a multi-screen server and puts a
// window on the first one it lists, whichever screen DISPLAY names; its plain Xlib set-up, used
// for such servers, shows the screen DISPLAY names. A lost connection ends the process at once
// with one line naming the display. A window destroyed by another client shows as requests on
// it failing with BadWindow or BadDrawable: those errors are taken as its end, and the window is
// then destroyed here as after a close, as is a window of another program that its owner
// destroyed (DestroyNotify). Whether a window is wholly covered comes as VisibilityNotify. Every
// other X error is left to SDL's handler, which reports it and ends the process.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <set>

#include "platform/sdl/internal.h"

namespace sdlbackend {
namespace {

XErrorHandler sdlErrorHandler = nullptr;
bool handlersSet = false;
// Copied when the handlers are set: with the connection gone its own record may not be read.
char displayName[256] = "";

std::set<unsigned long>& ourWindows() {
  static std::set<unsigned long> ids;
  return ids;
}
std::set<unsigned long>& goneWindows() {
  static std::set<unsigned long> ids;
  return ids;
}

int onError(Display* display, XErrorEvent* error) {
  if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
      ourWindows().count(error->resourceid)) {
    goneWindows().insert(error->resourceid);
    return 0;
  }
  return sdlErrorHandler ? sdlErrorHandler(display, error) : 0;
}

// Xlib ends the process when this returns; nothing can be closed cleanly without the server.
int onConnectionLost(Display*) {
  std::fprintf(stderr, "orbwick: lost the connection to the X display %s\n", displayName);
  std::fflush(stderr);
  _exit(1);
}

}  // namespace

namespace {
Display* probe = nullptr;  // honourX11Screen's connection, until SDL has its own
}  // namespace

void honourX11Screen() {
  const char* name = SDL_getenv("DISPLAY");
  if (!name || !*name || probe) return;
  probe = XOpenDisplay(nullptr);
  if (!probe) return;  // SDL then finds no X11 display either, and says so
  if (ScreenCount(probe) > 1) SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
}

void closeX11Probe() {
  if (probe) XCloseDisplay(probe);
  probe = nullptr;
}

unsigned long watchX11Window(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  ourWindows().insert(info.info.x11.window);
  // SDL does not ask for visibility changes; they come to this client as well as SDL's own
  // selection once added to it, and SDL hands them on as window-manager events.
  XWindowAttributes attributes;
  if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes))
    XSelectInput(info.info.x11.display, info.info.x11.window,
                 attributes.your_event_mask | VisibilityChangeMask);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  if (!handlersSet) {
    std::snprintf(displayName, sizeof displayName, "%s", DisplayString(info.info.x11.display));
    sdlErrorHandler = XSetErrorHandler(onError);
    XSetIOErrorHandler(onConnectionLost);
    noteDisplayConnection(ConnectionNumber(info.info.x11.display));
    handlersSet = true;
  }
  return info.info.x11.window;
}

void noteX11Event(const SDL_SysWMmsg& message) {
  if (message.subsystem != SDL_SYSWM_X11) return;
  const XEvent& event = message.msg.x11.event;
  // A window of another program that its owner destroyed ends as one destroyed by a request
  // that failed on it.
  if (event.type == DestroyNotify && ourWindows().count(event.xdestroywindow.window))
    goneWindows().insert(event.xdestroywindow.window);
  if (event.type != VisibilityNotify) return;
  noteObscured(event.xvisibility.window, event.xvisibility.state == VisibilityFullyObscured);
}

bool x11WindowGone(unsigned long id) { return id != 0 && goneWindows().count(id) != 0; }

void destroySdlWindow(SDL_Window* window, unsigned long id) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!x11WindowGone(id) || !SDL_GetWindowWMInfo(window, &info)) {
    SDL_DestroyWindow(window);
    return;
  }
  // SDL hides a window before destroying it and waits for the server's UnmapNotify, which never
  // comes for a window that is gone: the event is put in the queue here instead.
  Display* display = info.info.x11.display;
  XEvent unmap = {};
  unmap.xunmap.type = UnmapNotify;
  unmap.xunmap.display = display;
  unmap.xunmap.event = id;
  unmap.xunmap.window = id;
  XPutBackEvent(display, &unmap);
  SDL_DestroyWindow(window);
  // The requests on the gone window fail: their errors are taken now, while this file's handler
  // knows the window.
  XSync(display, False);
}

}  // namespace sdlbackend
