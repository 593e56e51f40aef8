// The SDL2 driver's events: SDL's window, key, text and mouse events as the desktop's, the
// windows another client destroyed, and a termination signal (SIGINT, SIGTERM, SIGHUP) as the
// quit event, which comes before anything else.
#include <signal.h>

#include <cstring>

#include "platform/sdl/internal.h"
#include "platform/sdl/signals.h"

namespace sdlbackend {
namespace {

volatile sig_atomic_t signalled = 0;

extern "C" void onTerminationSignal(int) { signalled = 1; }

uint32_t buttonsOf(uint32_t state) {
  return ((state & SDL_BUTTON_LMASK) ? 1u : 0u) | ((state & SDL_BUTTON_RMASK) ? 2u : 0u) |
         ((state & SDL_BUTTON_MMASK) ? 4u : 0u);
}

PlEvent eventFor(PlEventKind kind, PlWindow window) {
  PlEvent e{};
  e.kind = kind;
  e.window = window;
  return e;
}

// The desktop's event for SDL's, false for one the desktop has none for.
bool translate(const SDL_Event& s, PlEvent* out) {
  switch (s.type) {
    case SDL_QUIT:  // SDL's own request: closing windows never quits by itself here
      *out = eventFor(PlEventKind::Quit, nullptr);
      return true;
    case SDL_WINDOWEVENT: {
      const PlWindow w = windowById(s.window.windowID);
      if (!w) return false;
      if (s.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        *out = eventFor(PlEventKind::Size, w);
      } else if (s.window.event == SDL_WINDOWEVENT_EXPOSED) {
        *out = eventFor(PlEventKind::Paint, w);
        out->rect = PlRect{0, 0, 1 << 30, 1 << 30};  // the whole client
      } else if (s.window.event == SDL_WINDOWEVENT_CLOSE) {
        *out = eventFor(PlEventKind::Close, w);
      } else {
        return false;
      }
      return true;
    }
    case SDL_MOUSEMOTION: {
      const PlWindow w = windowById(s.motion.windowID);
      if (!w) return false;
      *out = eventFor(PlEventKind::Mouse, w);
      out->x = s.motion.x;
      out->y = s.motion.y;
      out->buttons = buttonsOf(s.motion.state);
      const SDL_Keymod mod = SDL_GetModState();
      out->shift = (mod & KMOD_SHIFT) != 0;
      out->control = (mod & KMOD_CTRL) != 0;
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const PlWindow w = windowById(s.key.windowID);
      if (!w) return false;
      *out = eventFor(PlEventKind::Key, w);
      out->key = virtualKeyOf(s.key.keysym.sym);
      out->down = s.type == SDL_KEYDOWN;
      out->repeat = s.key.repeat != 0;
      out->alt = (s.key.keysym.mod & KMOD_ALT) != 0;
      out->control = (SDL_GetModState() & KMOD_CTRL) != 0;
      out->shift = (s.key.keysym.mod & KMOD_SHIFT) != 0;
      return true;
    }
    case SDL_TEXTINPUT: {
      const PlWindow w = windowById(s.text.windowID);
      if (!w) return false;
      *out = eventFor(PlEventKind::Text, w);
      std::memcpy(out->text, s.text.text, sizeof out->text);
      out->text[sizeof out->text - 1] = 0;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

bool nextEvent(PlEvent* event, uint32_t timeoutMs) {
  const uint32_t start = SDL_GetTicks();
  for (;;) {
    if (signalled) {
      signalled = 0;
      *event = eventFor(PlEventKind::Quit, nullptr);
      return true;
    }
    if (!videoStarted()) return false;
    SDL_PumpEvents();
    SDL_Event s;
    while (SDL_PeepEvents(&s, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
      if (translate(s, event)) return true;
    PlWindow gone = nullptr;
    if (nextGoneWindow(&gone)) {
      *event = eventFor(PlEventKind::Gone, gone);
      return true;
    }
    const uint32_t waited = SDL_GetTicks() - start;
    if (waited >= timeoutMs) return false;
    if (SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutMs - waited)) == 0) return false;
  }
}

void catchTerminationSignals() {
  for (int number : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal ignored from the start (nohup, a script's background job) stays ignored.
    struct sigaction before = {};
    if (sigaction(number, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
    struct sigaction handler = {};
    handler.sa_handler = onTerminationSignal;
    sigemptyset(&handler.sa_mask);
    // A second signal ends the process at once, should the first find it unable to end.
    handler.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(number, &handler, nullptr);
  }
}

}  // namespace sdlbackend
