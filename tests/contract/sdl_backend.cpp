// The driver contract on the SDL2 driver, on the display the test's environment names; the
// display is closed at the end, as the model closes it.
#include <gtest/gtest.h>

#include "backend.h"
#include "platform/driver.h"

const BackendTraits kBackend = {"sdl", false};

namespace {

class DisplayEnd : public ::testing::Environment {
 public:
  void TearDown() override { plLinkedDriver.close(); }
};

const ::testing::Environment* const displayEnd =
    ::testing::AddGlobalTestEnvironment(new DisplayEnd);

}  // namespace
