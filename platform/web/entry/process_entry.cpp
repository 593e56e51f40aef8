// The process entry of the web driver: hands the program's entry its instance handle and its
// command line (the arguments the page gives: its query options as the program's own), and
// ends the desktop model when the entry returns. Once the program's main loop has started, the
// page's display refresh runs it and the entry does not return.
#include <string>

#include "platform/common/command_line.h"
#include "platform/entry.h"

namespace {
char module;  // its address is this program's instance handle
}  // namespace

int main(int argc, char** argv) {
  std::string commandLine = plCommandLineOf(argc, argv);
  const int result = WinMain(reinterpret_cast<PlInstance>(&module), nullptr, &commandLine[0], 1);
  plShutdown();
  return result;
}
