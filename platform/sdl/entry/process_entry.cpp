// The process entry of the SDL2 driver: catches the termination signals, refuses to start where
// no picture could be shown (a driver that shows nothing, too few files to reach a display), hands
// the program's entry its instance handle and its command line (the arguments after the
// program's name), then ends the desktop model, which closes the display.
#include <string>

#include "platform/common/command_line.h"
#include "platform/entry.h"
#include "platform/sdl/signals.h"
#include "platform/windows.h"

namespace {
char module;  // its address is this process's instance handle
}  // namespace

int main(int argc, char** argv) {
  std::string commandLine = plCommandLineOf(argc, argv);
  sdlbackend::catchTerminationSignals();
  std::string refusal;
  if (!sdlbackend::readyToShow(&refusal)) {
    plMessageBox(nullptr, refusal.c_str(), "Error", PL_MB_ICONINFORMATION);
    plShutdown();
    return 1;
  }
  int result = WinMain(reinterpret_cast<PlInstance>(&module), nullptr, &commandLine[0], 1);
  plShutdown();
  return result;
}
