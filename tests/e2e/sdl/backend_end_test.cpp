// Every run of the SDL2 backend's tests ends as the program does: the backend is shut down, so
// that the sanitizers' leak check sees what a real run leaves behind (nothing).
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
