// The scene's window and its keys.
#include "app/scene_window.h"

#include "app/scene.h"
#include "platform/windows.h"

namespace {
constexpr PlWParam kVkSpace = 0x20, kVkF11 = 0x7A;
// Bit 30 of a key message: the key was down before, so this press is the keyboard's repeat.
constexpr uint32_t kRepeatBit = 1u << 30;
}  // namespace

SceneWindow::SceneWindow(DiscScene* scene_)
    : kxWindow("Orbwick", 0, 0, 512, 512, false, false), scene(scene_) {}

SceneWindow::SceneWindow(DiscScene* scene_, PlWindow foreign) : kxWindow(foreign), scene(scene_) {}

PlResult SceneWindow::HandleEvent(const kxEvent& event) {
  // A held key toggles once, not at the keyboard's repeat rate.
  if (event.message != PL_WM_KEYDOWN || (static_cast<uint32_t>(event.second) & kRepeatBit))
    return kxDefault;
  if (event.first == kVkSpace) {
    scene->paused = !scene->paused;
    return kxHandled;
  }
  if (event.first == kVkF11) {
    SetFullscreen(!fullscreen);
    return kxHandled;
  }
  return kxDefault;
}

bool SceneWindow::SetFullscreen(bool on) {
  // Another program's window keeps the size its owner gives it.
  if (!SystemWindow() || Wrapping() || !plSetWindowFullscreen(SystemWindow(), on)) return false;
  fullscreen = on;
  return true;
}
