// The SDL2 backend's start and end: what the process entry calls around the program's entry.
#pragma once

#include <string>

namespace sdlbackend {

// SIGINT, SIGTERM and SIGHUP become a quit request that the queue gives before any message;
// a signal ignored at start stays ignored.
void catchTerminationSignals();

// The program's checks before its entry runs: from now on a driver that shows nothing
// (SDL_VIDEODRIVER=dummy or offscreen) is refused even when chosen, and the limit of open files
// must leave enough to reach a display. False, with the reason, when the program cannot start.
bool readyToShow(std::string* problem);

// Destroys the windows and drawing objects left, and stops SDL and the font engine.
void shutdown();

}  // namespace sdlbackend
