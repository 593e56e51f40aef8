// The fault seam of the SDL2 backend: every call into SDL, FreeType or fontconfig that can
// fail asks faultHere(its name) first and fails as that call would when it answers true. Only
// a build for the fault tests (ORB_SDL_FAULTS) has faults: they count the calls and fail the
// one chosen; everywhere else faultHere() is a constant false.
#pragma once

#include <cstdint>

namespace sdlbackend {

#ifdef ORB_SDL_FAULTS
bool faultHere(const char* call);
// From now on the call numbered `call` (counted from 1 from this point; 0 for none) fails, once.
void failCall(uint64_t call);
uint64_t faultableCalls();  // counted since failCall
const char* failedCall();   // the name of the call that failed, or null
#else
constexpr bool faultHere(const char*) { return false; }
#endif

}  // namespace sdlbackend
