// How orbwick-render meets signals. The first SIGINT or SIGTERM asks the run to stop after the
// frame being made, with every output finished. A second one, and every other signal that would
// end the tool (SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGALRM, a crash's SIGSEGV or SIGABRT, ...),
// removes the temporary files and then ends the tool by that signal as its default would, so a
// pipeline sees 141 after SIGPIPE. A signal ignored when the tool starts (nohup, a background
// job) stays ignored, and one another runtime handles (a sanitizer's) stays its. SIGXFSZ is
// ignored, so that a file over the size limit fails its write as a full disk does.
#pragma once

void catchSignals();

// The SIGINT or SIGTERM that asked the run to stop, or 0.
int stopSignal();

// "SIGINT" or "SIGTERM".
const char* stopSignalName(int signal);
