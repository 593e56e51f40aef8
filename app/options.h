// The command line of orbwick: the pace, the window to draw in, another layout, and the texts
// that answer --help and --version. Parsed in full before anything is made.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/seed.h"

struct ProgramOptions {
  bool help = false;
  bool version = false;
  bool unpaced = false;     // present every frame at once instead of once per refresh
  bool fullscreen = false;  // start in fullscreen
  bool root = false;        // draw on the root window (or the one XSCREENSAVER_WINDOW names)
  bool windowIdGiven = false;
  uint64_t windowId = 0;  // --window-id: the X11 window of another program to draw into
  SeedChoice seed;
};

// Reads the command line (the arguments after the program's name, separated by spaces) into
// options. False, with a one-line reason in `problem` (without the program's name), for an
// unknown option, a missing or bad value, a repeated option or options that contradict.
bool parseProgramOptions(const char* commandLine, ProgramOptions* options, char* problem,
                         size_t problemSize);

extern const char* const kProgramUsage;
