// The command line of a process entry's arguments (command_line.h).
#include "platform/common/command_line.h"

std::string plCommandLineOf(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}
