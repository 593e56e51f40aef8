// The driver contract on the SDL2 driver, on the display the test's environment names (X11 or
// Wayland); the display is closed at the end, as the model closes it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "backend.h"
#include "platform/driver.h"

const BackendTraits& backend() {
  static const BackendTraits x11 = {"sdl on X11", false, true};
  static const BackendTraits wayland = {"sdl on Wayland", true, false};
  const char* video = SDL_GetCurrentVideoDriver();
  return video && std::strcmp(video, "wayland") == 0 ? wayland : x11;
}

namespace {

class DisplayEnd : public ::testing::Environment {
 public:
  void TearDown() override { plLinkedDriver.close(); }
};

const ::testing::Environment* const displayEnd =
    ::testing::AddGlobalTestEnvironment(new DisplayEnd);

}  // namespace
