// The command line as the program's entry takes it from a process entry's arguments.
#pragma once

#include <string>

// The arguments after the program's name, joined by single spaces.
std::string plCommandLineOf(int argc, char** argv);
