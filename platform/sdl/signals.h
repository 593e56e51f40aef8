// The SDL2 driver's start: what the process entry sets up and checks before the program's entry
// runs.
#pragma once

#include <string>

namespace sdlbackend {

// SIGINT, SIGTERM and SIGHUP become the driver's quit event, which the model gives before any
// message; a signal ignored at start stays ignored.
void catchTerminationSignals();

// The program's checks before its entry runs: from now on a driver that shows nothing
// (SDL_VIDEODRIVER=dummy or offscreen) is refused even when chosen, and the limit of open files
// must leave enough to reach a display. False, with the reason, when the program cannot start.
bool readyToShow(std::string* problem);

}  // namespace sdlbackend
