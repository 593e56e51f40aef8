// The SDL2 backend's start and end: what the process entry calls around the program's entry.
#pragma once

namespace sdlbackend {

// SIGINT, SIGTERM and SIGHUP become a quit request that the queue gives before any message;
// a signal ignored at start stays ignored.
void catchTerminationSignals();

// Destroys the windows and drawing objects left, and stops SDL and the font engine.
void shutdown();

}  // namespace sdlbackend
