// The scene's window: a kxWindow captioned "Orbwick" whose keys the scene takes: Space pauses
// and resumes the animation, F11 switches fullscreen on and off. Every other message is the
// window's own.
#pragma once

#include "window/window.h"

class DiscScene;

class SceneWindow : public kxWindow {
 public:
  // The scene's own window, at the screen origin with an outer size of 512 x 512, shown.
  explicit SceneWindow(DiscScene* scene);
  // A window another program made (plAttachWindow), which the scene draws into.
  SceneWindow(DiscScene* scene, PlWindow foreign);

  PlResult HandleEvent(const kxEvent& event) override;
  // Covers the window's screen, or puts it back; false when the display refused.
  bool SetFullscreen(bool on);
  bool Fullscreen() const { return fullscreen; }

 private:
  DiscScene* scene;
  bool fullscreen = false;
};
