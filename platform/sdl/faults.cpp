// The fault seam's count and its chosen call, in the build for the fault tests only.
#include "platform/sdl/faults.h"

#ifdef ORB_SDL_FAULTS
#include <SDL.h>

namespace sdlbackend {
namespace {
uint64_t calls = 0;
uint64_t failing = 0;  // the number of the call to fail; 0 for none
const char* failed = nullptr;
}  // namespace

bool faultHere(const char* call) {
  if (++calls != failing) return false;
  failed = call;
  SDL_SetError("%s failed: a fault was injected for a test", call);
  return true;
}

void failCall(uint64_t call) {
  calls = 0;
  failing = call;
  failed = nullptr;
}

uint64_t faultableCalls() { return calls; }

const char* failedCall() { return failed; }

}  // namespace sdlbackend
#endif
