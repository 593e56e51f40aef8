// The contract tests on the SDL2 backend, in the X server the test's environment names.
#include "backend.h"

const BackendTraits kBackend = {"sdl", true, false, true, true};

// The SDL backend starts once per process; each test gives back what it made.
void resetBackend() {}
