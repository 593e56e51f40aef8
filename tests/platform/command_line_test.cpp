// The command line a process entry hands the program's entry: the arguments after the
// program's name, joined by single spaces, each kept whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/common/command_line.h"

namespace {

TEST(CommandLineTest, TheArgumentsAfterTheNameJoinedBySpaces) {
  const struct {
    std::vector<std::string> argv;
    const char* line;
  } cases[] = {
      {{"orbwick"}, ""},
      {{"orbwick", "--unpaced"}, "--unpaced"},
      {{"orbwick", "--seed", "7", "--unpaced"}, "--seed 7 --unpaced"},
      {{"orbwick", "", "x"}, " x"},
      {{"orbwick", "two words"}, "two words"},
  };
  for (const auto& c : cases) {
    std::vector<char*> argv;
    for (const std::string& a : c.argv) argv.push_back(const_cast<char*>(a.c_str()));
    EXPECT_EQ(plCommandLineOf(static_cast<int>(argv.size()), argv.data()), c.line) << c.line;
  }
}

}  // namespace
