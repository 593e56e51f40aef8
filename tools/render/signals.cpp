// The tool's signal handler: a first stop request, or the temporaries removed and the signal
// given its default.
#include "tools/render/signals.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>

#include "tools/render/temporaries.h"

namespace {

std::atomic<int> gStop{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler sets the stop lock-free");

void onSignal(int signal) {
  const int saved = errno;
  int none = 0;
  if ((signal == SIGINT || signal == SIGTERM) && gStop.compare_exchange_strong(none, signal)) {
    errno = saved;
    return;
  }
  removeTemporaries();
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);  // ends the tool; a fault's signal would end it on return as well
  errno = saved;
}

}  // namespace

void catchSignals() {
  // Every signal whose default ends the process, but SIGKILL and SIGSTOP, which cannot be caught.
  static const int kEnding[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                                SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS};
  struct sigaction action = {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  auto catchOne = [&](int signal) {
    struct sigaction before;
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_DFL &&
        !(before.sa_flags & SA_SIGINFO))
      sigaction(signal, &action, nullptr);
  };
  for (int signal : kEnding) catchOne(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) catchOne(signal);
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

int stopSignal() { return gStop.load(); }

const char* stopSignalName(int signal) { return signal == SIGINT ? "SIGINT" : "SIGTERM"; }
