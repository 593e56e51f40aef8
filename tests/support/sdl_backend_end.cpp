// Linked into the SDL2 backend's test programs: every run ends as the program does, with the
// backend shut down, so that the sanitizers' leak check sees what a real run leaves behind.
#include <gtest/gtest.h>

#include "platform/sdl/shutdown.h"

namespace {

class BackendEnd : public ::testing::Environment {
 public:
  void TearDown() override { sdlbackend::shutdown(); }
};

const ::testing::Environment* const backendEnd =
    ::testing::AddGlobalTestEnvironment(new BackendEnd);

}  // namespace
