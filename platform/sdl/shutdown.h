// The SDL2 backend's end: what the process entry calls after the program's entry returned.
#pragma once

namespace sdlbackend {

// Destroys the windows and drawing objects left, and stops SDL and the font engine.
void shutdown();

}  // namespace sdlbackend
