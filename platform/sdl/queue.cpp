// The thread's message queue on the SDL2 backend: SDL's events become the desktop system's
// messages. As on the desktop system, posted messages (and the window manager's: size changes and
// close requests) are taken before keyboard and mouse input, WM_QUIT and WM_PAINT when nothing
// else is waiting; a termination signal (SIGINT, SIGTERM, SIGHUP) is a quit request taken before
// anything else, so that the program ends at its next look at the queue however much waits. A
// program that stops coming to its queue after the signal (blocked on a display that no longer
// answers) is ended by the signal's default action within a second, so that one signal always
// ends it; one that is still at work, however slow, is left to end by itself. A write to a
// connection the display has closed fails like any other write and never ends the process by
// SIGPIPE: the connection's own error handling then says the display was lost.
#include <poll.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cmath>
#include <deque>

#include "platform/sdl/internal.h"
#include "platform/sdl/shutdown.h"

namespace sdlbackend {
namespace {

std::deque<PlMessage>& posted() {
  static std::deque<PlMessage> queue;
  return queue;
}
std::deque<PlMessage>& input() {
  static std::deque<PlMessage> queue;
  return queue;
}
bool quitPending = false;
int32_t quitCode = 0;
volatile sig_atomic_t signalled = 0;

// Input beyond this many waiting messages is refused, as by a full queue: a flood faster than
// the program takes its messages then holds memory level.
constexpr size_t kInputLimit = 10000;

volatile sig_atomic_t firstSignal = 0;  // the number of the first termination signal; 0: none

// Looks at the queue and steps of the shutdown: the program's sign of life after a signal.
volatile sig_atomic_t progress = 0;
volatile sig_atomic_t progressChecked = 0;  // progress when the deadline was last set

// Within the second a session manager waits before it kills outright: the first look after half
// a second, then every quarter of a second while the program still gets on.
constexpr long kSignalGraceUs = 500000;
constexpr long kRecheckUs = 250000;

void setDeadline(long microseconds) {
  progressChecked = progress;
  itimerval deadline = {};
  deadline.it_value.tv_usec = microseconds;
  setitimer(ITIMER_REAL, &deadline, nullptr);
}

extern "C" void onTerminationSignal(int number) {
  signalled = 1;
  if (firstSignal) return;
  firstSignal = number;
  setDeadline(kSignalGraceUs);
}

// The program has not ended: while it still comes to its queue or gets on with its shutdown the
// deadline moves on; once it has stopped, the first signal's default action ends it, as a second
// signal would (its handler was reset when it came).
extern "C" void onSignalDeadline(int) {
  if (progress != progressChecked) {
    setDeadline(kRecheckUs);
    return;
  }
  static const char line[] = "orbwick: the display does not answer; ending without closing\n";
  ssize_t written = write(STDERR_FILENO, line, sizeof line - 1);
  (void)written;  // nothing more can be done about a failed line
  signal(firstSignal, SIG_DFL);
  raise(firstSignal);
}

extern "C" void onBrokenPipe(int) {}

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

void queueInput(PlWindow window, uint32_t message, PlWParam first, PlLParam second) {
  if (input().size() < kInputLimit) input().push_back(stamped(window, message, first, second));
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
    queueInput(window, PL_WM_CHAR, static_cast<PlWParam>(byte < 0 ? '?' : byte), 1);
  }
}

void translate(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:  // SDL's own request: closing windows never quits by itself here
      endIfWaylandLost();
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
    case SDL_SYSWMEVENT:
      if (e.syswm.msg) noteX11Event(*e.syswm.msg);
      break;
    case SDL_MOUSEMOTION:
      if (Window* w = findWindowById(e.motion.windowID))
        queueInput(w->handle, PL_WM_MOUSEMOVE, mouseKeys(e.motion.state),
                   packPoint(e.motion.x, e.motion.y));
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (Window* w = findWindowById(e.key.windowID)) {
        uint32_t message;
        PlWParam key;
        PlLParam flags;
        keyMessage(e.key, &message, &key, &flags);
        queueInput(w->handle, message, key, flags);
      }
      break;
    case SDL_TEXTINPUT:
      if (Window* w = findWindowById(e.text.windowID)) queueText(w->handle, e.text.text);
      break;
    default:
      break;
  }
}

// SDL's events into the queue. Windows that other clients destroyed are destroyed only by
// pump(), at the program's look at its queue: the waits inside a present or a tick take events
// as well, while the window and its drawable are in use, and only note that one is gone.
void takeEvents() {
  noteProgress();
  if (!videoStarted()) return;
  SDL_PumpEvents();
  endIfWaylandLost();
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) translate(e);
}

void pump() {
  takeEvents();
  if (videoStarted()) destroyWindowsGone();
}

bool admits(uint32_t message, uint32_t filterMin, uint32_t filterMax) {
  return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}

// The first message of the queue for the window (null: any) that the filter admits.
bool take(std::deque<PlMessage>& q, PlMessage* out, PlWindow window, uint32_t filterMin,
          uint32_t filterMax, uint32_t removeFlag) {
  for (auto it = q.begin(); it != q.end(); ++it) {
    if ((window && it->window != window) || !admits(it->message, filterMin, filterMax)) continue;
    *out = *it;
    if (removeFlag & PL_PM_REMOVE) q.erase(it);
    return true;
  }
  return false;
}

}  // namespace

void queueMessage(PlWindow window, uint32_t message, PlWParam first, PlLParam second) {
  posted().push_back(stamped(window, message, first, second));
}

void dropMessagesOf(PlWindow window) {
  for (std::deque<PlMessage>* q : {&posted(), &input()})
    for (auto it = q->begin(); it != q->end();) it = it->window == window ? q->erase(it) : it + 1;
}

bool takeUrgentMessages() {
  takeEvents();
  return signalled || quitPending || !posted().empty() || anyWindowGone();
}

void sleepForMessages(double deadline) {
  // The signals stay blocked from the look at the flag until the sleep begins, which unblocks
  // them: one that comes in between ends the sleep instead of being missed.
  sigset_t termination, before;
  sigemptyset(&termination);
  for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&termination, number);
  pthread_sigmask(SIG_BLOCK, &termination, &before);
  const double left =
      deadline - static_cast<double>(SDL_GetPerformanceCounter()) /
                     static_cast<double>(SDL_GetPerformanceFrequency());
  if (!signalled && left > 0) {
    const double whole = std::floor(left);
    const timespec wait{static_cast<time_t>(whole), static_cast<long>((left - whole) * 1e9)};
    pollfd connection{x11ConnectionFd() >= 0 ? x11ConnectionFd() : waylandConnectionFd(), POLLIN,
                      0};
    ppoll(&connection, connection.fd >= 0 ? 1 : 0, &wait, &before);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void noteProgress() { progress = progress + 1; }

void endSignalDeadline() {
  const itimerval none = {};
  setitimer(ITIMER_REAL, &none, nullptr);
}

void catchTerminationSignals() {
  struct sigaction deadline = {};
  deadline.sa_handler = onSignalDeadline;
  sigemptyset(&deadline.sa_mask);
  sigaction(SIGALRM, &deadline, nullptr);
  // Caught rather than ignored, so that programs started from here get the default again.
  struct sigaction pipe = {};
  pipe.sa_handler = onBrokenPipe;
  sigemptyset(&pipe.sa_mask);
  pipe.sa_flags = SA_RESTART;
  sigaction(SIGPIPE, &pipe, nullptr);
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

using namespace sdlbackend;

bool plPeekMessage(PlMessage* out, PlWindow window, uint32_t filterMin, uint32_t filterMax,
                   uint32_t removeFlag) {
  pump();
  // A quit request is taken whatever the filter says; a signal's before any message.
  if (signalled) {
    *out = stamped(nullptr, PL_WM_QUIT, 0, 0);
    if (removeFlag & PL_PM_REMOVE) signalled = 0;
    return true;
  }
  if (take(posted(), out, window, filterMin, filterMax, removeFlag) ||
      take(input(), out, window, filterMin, filterMax, removeFlag))
    return true;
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

bool plWaitMessage(uint32_t timeoutMs) {
  const auto now = [] {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
  };
  const double deadline = now() + timeoutMs / 1000.0;
  for (;;) {
    takeEvents();
    if (signalled || quitPending || !posted().empty() || !input().empty() ||
        windowToPaint(nullptr) || anyWindowGone())
      return true;
    if (now() >= deadline) return false;
    sleepForMessages(deadline);
  }
}

void plPostQuitMessage(int32_t exitCode) {
  quitPending = true;
  quitCode = exitCode;
}
