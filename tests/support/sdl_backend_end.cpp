// Linked into the SDL2 driver's test programs: every run ends as the program does, with the
// desktop model ended and the display closed, so that the sanitizers' leak check sees what a
// real run leaves behind.
#include <gtest/gtest.h>

#include "platform/entry.h"

namespace {

class BackendEnd : public ::testing::Environment {
 public:
  void TearDown() override { plShutdown(); }
};

const ::testing::Environment* const backendEnd =
    ::testing::AddGlobalTestEnvironment(new BackendEnd);

}  // namespace
