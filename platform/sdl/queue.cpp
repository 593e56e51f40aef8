// The thread's message queue on the SDL2 backend: SDL's events become the desktop system's
// messages. As on the desktop system, posted messages (and the window manager's: size changes and
// close requests) are taken before keyboard and mouse input, WM_QUIT and WM_PAINT when nothing
// else is waiting; a termination signal (SIGINT, SIGTERM, SIGHUP) is a quit request taken before
// anything else, so that the program ends at its next look at the queue however much waits. A
// program that cannot end by itself after the signal, because its display server has stopped (or
// has hung: nothing has moved for two seconds), is ended by the signal's default action, so that
// one signal always ends it; one that is still at work, or waits on a busy server, is left to end
// by itself. A write to a
// connection the display has closed fails like any other write and never ends the process by
// SIGPIPE: the connection's own error handling then says the display was lost.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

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

// Looks at the queue and steps of the shutdown: the program's sign of life after a signal. A
// program that waits on a display which still answers uses processor time as the answers come;
// one blocked on a display that has stopped uses none.
volatile sig_atomic_t progress = 0;
volatile sig_atomic_t progressChecked = 0;  // progress when the deadline was last set
volatile long long cpuChecked = 0;          // the process's processor time then, in microseconds
volatile sig_atomic_t idleLooks = 0;        // looks in a row that found no sign of life
volatile pid_t displayServer = 0;           // the local display server's process; 0: not known

// After a signal the program looks every 0.2 s: a stopped display server ends it at once (within
// the second a session manager waits before it kills outright); a hung one, which may only be
// busy (a large picture read back, a loaded machine), after two seconds without a sign of life.
constexpr long kLookUs = 200000;
constexpr long long kLiveCpuUs = 1000;  // processor time between looks that shows work going on
constexpr int kIdleLooksToEnd = 10;

long long cpuMicroseconds() {
  timespec now = {};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);  // safe in a signal handler
  return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// Whether the display server's process is stopped (by SIGSTOP, or in a debugger), from its state
// in /proc/<pid>/stat: the field after the parenthesised name. Only calls safe in a handler.
bool displayServerStopped() {
  const pid_t pid = displayServer;
  if (pid <= 0) return false;
  char path[32] = "/proc/";
  char digits[12];
  int count = 0;
  for (pid_t rest = pid; rest > 0 && count < 11; rest /= 10) digits[count++] = '0' + rest % 10;
  size_t at = 6;
  while (count > 0) path[at++] = digits[--count];
  for (const char* tail = "/stat"; *tail; ++tail) path[at++] = *tail;
  path[at] = '\0';
  const int fd = open(path, O_RDONLY);
  if (fd < 0) return false;
  char stat[512];
  const ssize_t length = read(fd, stat, sizeof stat);
  close(fd);
  for (ssize_t i = length - 1; i > 0; --i)
    if (stat[i] == ')') return i + 2 < length && (stat[i + 2] == 'T' || stat[i + 2] == 't');
  return false;
}

void setDeadline(long microseconds) {
  progressChecked = progress;
  cpuChecked = cpuMicroseconds();
  itimerval deadline = {};
  deadline.it_value.tv_usec = microseconds;
  setitimer(ITIMER_REAL, &deadline, nullptr);
}

extern "C" void onTerminationSignal(int number) {
  signalled = 1;
  if (firstSignal) return;
  firstSignal = number;
  setDeadline(kLookUs);
}

// The program has not ended: while it still can, the deadline moves on; once it cannot, the first
// signal's default action ends it, as a second signal would (its handler was reset when it came).
extern "C" void onSignalDeadline(int) {
  const bool live = progress != progressChecked || cpuMicroseconds() - cpuChecked >= kLiveCpuUs;
  idleLooks = live ? 0 : idleLooks + 1;
  if (!displayServerStopped() && idleLooks < kIdleLooksToEnd) {
    setDeadline(kLookUs);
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

void pump() {
  noteProgress();
  if (!videoStarted()) return;
  SDL_PumpEvents();
  endIfWaylandLost();
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) translate(e);
  destroyWindowsGone();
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

void noteProgress() { progress = progress + 1; }

void noteDisplayConnection(int fd) {
  ucred peer = {};
  socklen_t size = sizeof peer;
  // A display reached over a network has no process here: then only the two seconds count.
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.pid > 0)
    displayServer = peer.pid;
}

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

void plPostQuitMessage(int32_t exitCode) {
  quitPending = true;
  quitCode = exitCode;
}
