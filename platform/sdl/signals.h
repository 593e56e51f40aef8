// The SDL2 driver's termination signals: what the process entry sets up before the program's
// entry runs.
#pragma once

namespace sdlbackend {

// SIGINT, SIGTERM and SIGHUP become the driver's quit event, which the model gives before any
// message; a signal ignored at start stays ignored.
void catchTerminationSignals();

}  // namespace sdlbackend
