// The thread's message queue on the SDL2 backend: SDL's events become the desktop system's
// messages, queued in order with the posted ones; WM_QUIT and WM_PAINT come when nothing else
// is waiting, as on the desktop system.
#include <deque>

#include "platform/sdl/internal.h"

namespace sdlbackend {
namespace {

std::deque<PlMessage>& messages() {
  static std::deque<PlMessage> queue;
  return queue;
}
bool quitPending = false;
int32_t quitCode = 0;

constexpr PlWParam kMouseLeft = 0x01, kMouseRight = 0x02, kMouseShift = 0x04, kMouseControl = 0x08,
                   kMouseMiddle = 0x10;

PlMessage stamped(PlWindow window, uint32_t message, PlWParam first, PlLParam second) {
  PlMessage m{window, message, first, second, SDL_GetTicks(), PlPoint{0, 0}};
  if (videoStarted()) SDL_GetGlobalMouseState(&m.point.x, &m.point.y);
  return m;
}

PlLParam packPoint(int32_t x, int32_t y) {
  return static_cast<PlLParam>((static_cast<uint32_t>(y & 0xFFFF) << 16) |
                               static_cast<uint32_t>(x & 0xFFFF));
}

PlWParam mouseKeys(uint32_t buttons) {
  PlWParam keys = 0;
  if (buttons & SDL_BUTTON_LMASK) keys |= kMouseLeft;
  if (buttons & SDL_BUTTON_RMASK) keys |= kMouseRight;
  if (buttons & SDL_BUTTON_MMASK) keys |= kMouseMiddle;
  SDL_Keymod mod = SDL_GetModState();
  if (mod & KMOD_SHIFT) keys |= kMouseShift;
  if (mod & KMOD_CTRL) keys |= kMouseControl;
  return keys;
}

// Every character of typed text as WM_CHAR in the ANSI code page; one it lacks becomes '?'.
void queueText(PlWindow window, const char* utf8) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p) {
    uint32_t cp = *p;
    int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
    if (extra) cp &= 0x3Fu >> extra;
    ++p;
    for (; extra > 0 && (*p & 0xC0) == 0x80; --extra, ++p) cp = (cp << 6) | (*p & 0x3F);
    int32_t byte = unicodeToAnsi(cp);
    queueMessage(window, PL_WM_CHAR, static_cast<PlWParam>(byte < 0 ? '?' : byte), 1);
  }
}

void translate(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:  // only from a signal: closing windows never quits by itself here
      plPostQuitMessage(0);
      break;
    case SDL_WINDOWEVENT: {
      Window* w = findWindowById(e.window.windowID);
      if (!w) break;
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) noteClientSize(w, false);
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED) invalidateClient(w);
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) queueMessage(w->handle, PL_WM_CLOSE, 0, 0);
      break;
    }
    case SDL_MOUSEMOTION:
      if (Window* w = findWindowById(e.motion.windowID))
        queueMessage(w->handle, PL_WM_MOUSEMOVE, mouseKeys(e.motion.state),
                     packPoint(e.motion.x, e.motion.y));
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (Window* w = findWindowById(e.key.windowID)) {
        uint32_t message;
        PlWParam key;
        PlLParam flags;
        keyMessage(e.key, &message, &key, &flags);
        queueMessage(w->handle, message, key, flags);
      }
      break;
    case SDL_TEXTINPUT:
      if (Window* w = findWindowById(e.text.windowID)) queueText(w->handle, e.text.text);
      break;
    default:
      break;
  }
}

void pump() {
  if (!videoStarted()) return;
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) translate(e);
}

bool admits(uint32_t message, uint32_t filterMin, uint32_t filterMax) {
  return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}

}  // namespace

void queueMessage(PlWindow window, uint32_t message, PlWParam first, PlLParam second) {
  messages().push_back(stamped(window, message, first, second));
}

void dropMessagesOf(PlWindow window) {
  std::deque<PlMessage>& q = messages();
  for (auto it = q.begin(); it != q.end();) it = it->window == window ? q.erase(it) : it + 1;
}

}  // namespace sdlbackend

using namespace sdlbackend;

bool plPeekMessage(PlMessage* out, PlWindow window, uint32_t filterMin, uint32_t filterMax,
                   uint32_t removeFlag) {
  pump();
  std::deque<PlMessage>& q = messages();
  for (auto it = q.begin(); it != q.end(); ++it) {
    if ((window && it->window != window) || !admits(it->message, filterMin, filterMax)) continue;
    *out = *it;
    if (removeFlag & PL_PM_REMOVE) q.erase(it);
    return true;
  }
  // A quit request is taken whatever the filter says.
  if (quitPending) {
    *out = stamped(nullptr, PL_WM_QUIT, static_cast<PlWParam>(quitCode), 0);
    if (removeFlag & PL_PM_REMOVE) quitPending = false;
    return true;
  }
  // WM_PAINT stays until the window has been painted (BeginPaint or the default procedure).
  if (admits(PL_WM_PAINT, filterMin, filterMax)) {
    if (Window* w = windowToPaint(window)) {
      *out = stamped(w->handle, PL_WM_PAINT, 0, 0);
      return true;
    }
  }
  return false;
}

bool plTranslateMessage(const PlMessage* message) {
  if (!message) return false;
  uint32_t m = message->message;
  if (m != PL_WM_KEYDOWN && m != PL_WM_KEYUP && m != PL_WM_SYSKEYDOWN) return false;
  if (m == PL_WM_KEYDOWN)
    if (uint32_t c = controlCharacter(message->first, static_cast<uint16_t>(SDL_GetModState())))
      queueMessage(message->window, PL_WM_CHAR, c, message->second);
  return true;
}

PlResult plDispatchMessage(const PlMessage* message) {
  if (!message || !message->window) return 0;
  Window* w = findWindow(message->window);
  if (!w) return 0;
  return w->procedure(message->window, message->message, message->first, message->second);
}

bool plPostMessage(PlWindow window, uint32_t message, PlWParam first, PlLParam second) {
  if (window && !findWindow(window)) {
    fail(PL_ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  queueMessage(window, message, first, second);
  return true;
}

void plPostQuitMessage(int32_t exitCode) {
  quitPending = true;
  quitCode = exitCode;
}
