// The shell on the SDL2 backend: the message box, on one line of stderr and through SDL where a
// box can be shown, the tray, which this desktop does not have, and the common controls.
#include <cstdio>
#include <string>

#include "platform/sdl/faults.h"
#include "platform/sdl/internal.h"

namespace {

constexpr uint32_t kIconMask = 0xF0, kIconError = 0x10, kIconWarning = 0x30;
constexpr int32_t kOk = 1;
constexpr uint32_t kCommonControlsInitSize = 8;

}  // namespace

using namespace sdlbackend;

int32_t plMessageBox(PlWindow owner, const char* text, const char* caption, uint32_t style) {
  const char* body = text ? text : "";
  const char* title = caption ? caption : "Error";  // the desktop system's default caption
  uint32_t icon = style & kIconMask;
  uint32_t flags = icon == kIconError     ? SDL_MESSAGEBOX_ERROR
                   : icon == kIconWarning ? SDL_MESSAGEBOX_WARNING
                                          : SDL_MESSAGEBOX_INFORMATION;
  // The text goes to stderr first, on one line: it stays in the terminal or the session's log
  // after the box is gone, and is all there is when no box can be shown.
  std::string line = std::string(title) + ": " + body;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  std::string problem;
  Window* parent = findWindow(owner);
  if (startVideo(&problem) && !faultHere("SDL_ShowSimpleMessageBox"))
    SDL_ShowSimpleMessageBox(flags, title, body, parent ? parent->sdl : nullptr);
  return kOk;
}

// There is no notification area: no request finds or makes an icon.
bool plShellNotifyIcon(uint32_t, const PlNotifyIconData*) { return false; }

bool plInitCommonControls(const PlCommonControlsInit* init) {
  return init && init->size == kCommonControlsInitSize;
}
