// The SDL2 driver's events: SDL's window, key, text and mouse events as the desktop's, the
// windows another client destroyed, the compositor's frame callbacks, and a termination signal
// (SIGINT, SIGTERM, SIGHUP) as the quit event, which comes before anything else. A wait for
// events sleeps in ppoll on the display's connection with the termination signals let in only
// there, so that a signal which comes as it begins ends it all the same. A program that cannot
// end by itself after the signal, because its display server has stopped (or has hung: nothing
// has moved for two seconds), is ended by the signal's default action, so that one signal always
// ends it; one that is still at work, or waits on a busy server, is left to end by itself. A
// write to a connection the display has closed fails like any other write and never ends the
// process by SIGPIPE: the connection's own error handling then says the display was lost.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <SDL_syswm.h>

#include <cstring>

#include "platform/sdl/internal.h"
#include "platform/sdl/signals.h"

namespace sdlbackend {
namespace {

volatile sig_atomic_t signalled = 0;
volatile sig_atomic_t firstSignal = 0;  // the number of the first termination signal; 0: none

// Looks at the events and steps of the shutdown: the program's sign of life after a signal. A
// program that waits on a display which still answers uses processor time as the answers come;
// one blocked on a display that has stopped uses none.
volatile sig_atomic_t progress = 0;
volatile sig_atomic_t progressChecked = 0;  // progress when the deadline was last set
volatile long long cpuChecked = 0;          // the process's processor time then, in microseconds
volatile long long serverTicksChecked = -1;  // the display server's processor time then; -1: none
volatile sig_atomic_t idleLooks = 0;        // looks in a row that found no sign of life
volatile pid_t displayServer = 0;           // the local display server's process; 0: not known
int displayConnection = -1;                 // the connection's file descriptor; -1: none yet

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

// The display server's process as /proc/<pid>/stat tells it: whether it is stopped (by SIGSTOP,
// or in a debugger: the state after the parenthesised name) and the processor time it has used
// (user and system, in clock ticks: the 11th and 12th fields after the state). Only calls safe in
// a handler. False when the process is not known or cannot be read.
bool readDisplayServer(bool* stopped, long long* ticks) {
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
  ssize_t i = length - 1;
  while (i > 0 && stat[i] != ')') --i;
  if (i <= 0 || i + 2 >= length) return false;
  *stopped = stat[i + 2] == 'T' || stat[i + 2] == 't';
  // The fields from the state on (index 0), one space apart; utime is index 11, stime 12.
  long long sum = 0, field = 0;
  int index = 0;
  for (ssize_t k = i + 2; k < length && index <= 12; ++k) {
    if (stat[k] == ' ') {
      if (index == 11 || index == 12) sum += field;
      ++index;
      field = 0;
    } else if (stat[k] >= '0' && stat[k] <= '9') {
      field = field * 10 + (stat[k] - '0');
    }
  }
  *ticks = sum;
  return index > 12;
}

void setDeadline(long microseconds) {
  progressChecked = progress;
  cpuChecked = cpuMicroseconds();
  bool stopped = false;
  long long ticks = -1;
  serverTicksChecked = readDisplayServer(&stopped, &ticks) ? ticks : -1;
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
  // A server at work (its processor time moves) is busy, perhaps with the program's own requests
  // or on a loaded machine, not hung: the program waiting on it is alive too.
  bool stopped = false;
  long long ticks = -1;
  const bool known = readDisplayServer(&stopped, &ticks);
  const bool serverWorked = known && serverTicksChecked >= 0 && ticks != serverTicksChecked;
  const bool live = progress != progressChecked || cpuMicroseconds() - cpuChecked >= kLiveCpuUs ||
                    (serverWorked && !stopped);
  idleLooks = live ? 0 : idleLooks + 1;
  if (!stopped && idleLooks < kIdleLooksToEnd) {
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

int64_t nanosecondsNow() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// Sleeps up to `nanoseconds`, or until the display's connection has something to read or a
// termination signal comes. The signals stay blocked from the look at the flag until the sleep
// begins, which lets them in: one that comes in between ends the sleep instead of being missed.
void sleepForEvents(int64_t nanoseconds) {
  sigset_t termination, before;
  sigemptyset(&termination);
  for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&termination, number);
  pthread_sigmask(SIG_BLOCK, &termination, &before);
  if (!signalled) {
    const timespec wait{static_cast<time_t>(nanoseconds / 1000000000),
                        static_cast<long>(nanoseconds % 1000000000)};
    pollfd connection{displayConnection, POLLIN, 0};
    ppoll(&connection, displayConnection >= 0 ? 1 : 0, &wait, &before);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// The desktop's event for SDL's, false for one the desktop has none for.
bool translate(const SDL_Event& s, PlEvent* out) {
  // The X server's own: visibility, the end of another program's window.
  if (s.type == SDL_SYSWMEVENT) {
    if (s.syswm.msg) noteX11Event(*s.syswm.msg);
    return false;
  }
  if (s.type == SDL_QUIT) {  // SDL's own request: closing windows never quits by itself here
    endIfWaylandLost();
    *out = eventFor(PlEventKind::Quit, nullptr);
    return true;
  }
  // The rest are a window's: SDL's window, key, text and mouse events name it in the same place.
  const PlWindow w = windowById(s.window.windowID);
  if (!w) return false;
  switch (s.type) {
    case SDL_WINDOWEVENT:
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
    case SDL_MOUSEMOTION: {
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
    case SDL_KEYUP:
      *out = eventFor(PlEventKind::Key, w);
      out->key = virtualKeyOf(s.key.keysym.sym);
      out->down = s.type == SDL_KEYDOWN;
      out->repeat = s.key.repeat != 0;
      out->alt = (s.key.keysym.mod & KMOD_ALT) != 0;
      out->control = (SDL_GetModState() & KMOD_CTRL) != 0;
      out->shift = (s.key.keysym.mod & KMOD_SHIFT) != 0;
      return true;
    case SDL_TEXTINPUT:
      *out = eventFor(PlEventKind::Text, w);
      std::memcpy(out->text, s.text.text, sizeof out->text);
      out->text[sizeof out->text - 1] = 0;
      return true;
    default:
      return false;
  }
}

}  // namespace

bool nextEvent(PlEvent* event, uint32_t timeoutMs) {
  noteProgress();
  const int64_t end = nanosecondsNow() + int64_t{timeoutMs} * 1000000;
  for (;;) {
    if (signalled) {
      signalled = 0;
      *event = eventFor(PlEventKind::Quit, nullptr);
      return true;
    }
    if (!videoStarted()) return false;
    SDL_PumpEvents();
    endIfWaylandLost();
    SDL_Event s;
    while (SDL_PeepEvents(&s, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
      if (translate(s, event)) return true;
    PlWindow gone = nullptr;
    if (nextGoneWindow(&gone)) {
      *event = eventFor(PlEventKind::Gone, gone);
      return true;
    }
    SDL_Window* framed = nullptr;
    while (nextWaylandFrame(&framed))
      if (const PlWindow w = windowById(SDL_GetWindowID(framed))) {
        *event = eventFor(PlEventKind::Frame, w);
        return true;
      }
    const int64_t left = end - nanosecondsNow();
    if (left <= 0) return false;
    sleepForEvents(left);
  }
}

void noteProgress() { progress = progress + 1; }

void noteDisplayConnection(int fd) {
  displayConnection = fd;
  if (fd < 0) displayServer = 0;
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
