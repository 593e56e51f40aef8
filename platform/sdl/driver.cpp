// The SDL2 driver's table, and what it does itself: the display opened and closed, its depth,
// the monotonic clock and sleeping, and the message box, on one line of stderr and through SDL
// where a box can be shown.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/sdl/faults.h"
#include "platform/sdl/internal.h"
#include "platform/sdl/shared_images.h"

namespace sdlbackend {
namespace {

constexpr uint32_t kIconMask = 0xF0, kIconError = 0x10, kIconWarning = 0x30;
// The 32-bit desktop system's limit on a bitmap, which the conversions' int pitches keep too.
constexpr int64_t kLargestBitmap = 0x7FFFFFFF;

bool open(std::string* problem) { return startVideo(problem); }

// Windows of other programs are drawn into on X11 only: a Wayland client has no way to them.
PlDisplayInfo display() {
  int refresh = 0;
  SDL_DisplayMode mode;
  if (videoStarted() && SDL_GetCurrentDisplayMode(0, &mode) == 0) refresh = mode.refresh_rate;
  const char* driver = videoStarted() ? SDL_GetCurrentVideoDriver() : nullptr;
  return PlDisplayInfo{screenDepth(), refresh, kLargestBitmap,
                       driver && std::strcmp(driver, "x11") == 0};
}

void* newPixels(int32_t width, int32_t height, uint32_t** pixels) {
  return newSharedPixels(width, height, pixels);
}
void freePixels(void* shared) { freeSharedPixels(shared); }
void settle() { settleShared(); }

int64_t nanoseconds() {
  static const double nsPerTick = 1e9 / static_cast<double>(SDL_GetPerformanceFrequency());
  return static_cast<int64_t>(static_cast<double>(SDL_GetPerformanceCounter()) * nsPerTick);
}

void sleep(uint32_t milliseconds) { SDL_Delay(milliseconds); }

void messageBox(PlWindow owner, const char* text, const char* caption, uint32_t style) {
  const uint32_t icon = style & kIconMask;
  const uint32_t flags = icon == kIconError     ? SDL_MESSAGEBOX_ERROR
                         : icon == kIconWarning ? SDL_MESSAGEBOX_WARNING
                                                : SDL_MESSAGEBOX_INFORMATION;
  // The text goes to stderr first, on one line: it stays in the terminal or the session's log
  // after the box is gone, and is all there is when no box can be shown.
  std::string line = std::string(caption) + ": " + text;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  std::string problem;
  if (startVideo(&problem) && !faultHere("SDL_ShowSimpleMessageBox"))
    SDL_ShowSimpleMessageBox(flags, caption, text, sdlWindowOf(owner));
}

// A desktop program owns its loop: the model runs the passes, waiting in nextEvent and sleep.
bool takeLoop(bool (*)(void*), void*) { return false; }

}  // namespace
}  // namespace sdlbackend

using namespace sdlbackend;

extern const PlDriver plLinkedDriver = {
    "sdl",       open,  stopVideo, display,   createWindow, destroyWindow, showWindow,
    placeWindow, frame, nextEvent, present,   newPixels,    freePixels,    settle,
    nanoseconds, sleep, openFace,  closeFace, glyph,        kerningPairs,  messageBox,
    takeLoop,
};
