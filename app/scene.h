// DiscScene: the application object. It holds the discs, the window they are shown in, the
// bitmap they are drawn into and a font; every tick is one frame: clear, relax, fit, draw,
// present.
#pragma once

#include <cstdint>

#include "app/discs.h"
#include "core/scheduler.h"
#include "platform/types.h"

class kxFont;
class kxWindow;
class kxDrawBitmap;
class kxSurface;

class DiscScene : public kxApp, public DiscSet {
 public:
  // Registers the scene's callback, makes and shows the window, the font and the bitmap, and
  // sets up the discs. A piece whose memory was not available stays null.
  DiscScene();
  // The same, drawing into a window another program made (plAttachWindow) instead of a window
  // of its own; null: none could be had.
  explicit DiscScene(PlWindow foreign);
  // Destroys the font and the discs. The window and the bitmap are never released here: the
  // window deletes itself, and its drawable with it, when its system window is destroyed.
  ~DiscScene() override;
  // One frame: 0; 1 without a bitmap surface; otherwise the relaxation's failure code, with
  // nothing drawn or presented. While the bitmap has a size but no pixels (no memory for it
  // after a resize), no frame is made and the tick asks to be called again in kWaitMs: the lack
  // is said once on stderr, the scene looks each time whether a resize brought pixels, makes the
  // bitmap again every kWaitsPerRetry looks, and the frames go on from where they stopped once
  // it exists. While the scene is paused or nothing of its window can be seen, no frame either:
  // nothing is relaxed or drawn and the answer is kIdle, so the loop sleeps between its passes;
  // the animation goes on from the same frame afterwards (it counts frames, not time). A paused
  // picture is drawn again, from the same discs, when the window's size has changed.
  int32_t tick(float seconds) override;
  static constexpr int32_t kWaitMs = 100;
  static constexpr int32_t kWaitsPerRetry = 10;

  // The scheduler's "again in every pass, but let the pass sleep".
  static constexpr int32_t kIdle = -2;

  kxFont* font = nullptr;        // owned
  kxWindow* window = nullptr;    // the main window; not owned
  kxDrawBitmap* bitmap = nullptr;  // the window's drawable; not owned
  bool paused = false;           // Space in the window

 private:
  // The font, the bitmap attached to the window, the discs.
  void setUp();
  // Fits the discs as they are to the surface, draws and presents them.
  void drawDiscs(kxSurface& surface);
  int32_t awaitPixels(int32_t width, int32_t height);
  int32_t drawnWidth = -1, drawnHeight = -1;  // the surface's size at the last picture
  bool pixelsLacking = false;  // the lack was said and no frame was made since
  int32_t waits = 0;           // looks since the bitmap was last made anew
};
