// DiscScene: the application object. It holds the discs, the window they are shown in, the
// bitmap they are drawn into and a font; every tick is one frame: clear, relax, fit, draw,
// present.
#pragma once

#include <cstdint>

#include "app/discs.h"
#include "core/scheduler.h"

class kxFont;
class kxWindow;
class kxDrawBitmap;

class DiscScene : public kxApp, public DiscSet {
 public:
  // Registers the scene's callback, makes and shows the window, the font and the bitmap, and
  // sets up the discs. A piece whose memory was not available stays null.
  DiscScene();
  // Destroys the font and the discs. The window and the bitmap are never released here: the
  // window deletes itself, and its drawable with it, when its system window is destroyed.
  ~DiscScene() override;
  // One frame: 0; 1 without a bitmap surface; otherwise the relaxation's failure code, with
  // nothing drawn or presented. While the bitmap has a size but no pixels (no memory for it
  // after a resize), no frame is made and the tick asks to be called again in kWaitMs: the lack
  // is said once on stderr, the scene looks each time whether a resize brought pixels, makes the
  // bitmap again every kWaitsPerRetry looks, and the frames go on from where they stopped once
  // it exists.
  int32_t tick(float seconds) override;
  static constexpr int32_t kWaitMs = 100;
  static constexpr int32_t kWaitsPerRetry = 10;

  kxFont* font = nullptr;        // owned
  kxWindow* window = nullptr;    // the main window; not owned
  kxDrawBitmap* bitmap = nullptr;  // the window's drawable; not owned

 private:
  int32_t awaitPixels(int32_t width, int32_t height);
  bool pixelsLacking = false;  // the lack was said and no frame was made since
  int32_t waits = 0;           // looks since the bitmap was last made anew
};
