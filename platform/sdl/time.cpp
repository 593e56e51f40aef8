// Time on the SDL2 backend: SDL's high-resolution counter and its sleep.
#include "platform/sdl/internal.h"

int64_t plQueryCounter() { return static_cast<int64_t>(SDL_GetPerformanceCounter()); }

int64_t plQueryFrequency() { return static_cast<int64_t>(SDL_GetPerformanceFrequency()); }

void plSleep(uint32_t milliseconds) { SDL_Delay(milliseconds); }
