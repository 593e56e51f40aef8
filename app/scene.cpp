// The scene's set-up, its frame and its tear-down.
#include "app/scene.h"

#include <cstdio>
#include <new>

#include "app/scene_window.h"
#include "core/mem.h"
#include "core/rect.h"
#include "draw/font.h"
#include "draw/surface.h"
#include "platform/common/parallel.h"
#include "platform/windows.h"
#include "window/drawable.h"
#include "window/window.h"

namespace {
constexpr uint32_t kGround = 0xEEEEEEEEu;  // light grey, alpha 0xEE
// While no frame is made the tick waits for the next message up to this long, so the loop
// wakes a few times a second instead of after every 1 ms sleep.
constexpr uint32_t kIdleWaitMs = 100;
}  // namespace

DiscScene::DiscScene() {
  if (void* block = kxAllocZero(sizeof(SceneWindow))) window = new (block) SceneWindow(this);
  setUp();
}

DiscScene::DiscScene(PlWindow foreign) {
  if (void* block = kxAllocZero(sizeof(SceneWindow)))
    window = new (block) SceneWindow(this, foreign);
  setUp();
}

void DiscScene::setUp() {
  if (void* block = kxAlloc(sizeof(kxFont))) font = new (block) kxFont("Arial", 7, 1.4f, 400, 0);
  bitmap = CreateDrawBitmap();
  if (bitmap && window) window->SetDrawable(bitmap, true);
  setUpDiscs();
}

DiscScene::~DiscScene() {
  if (font) {
    font->~kxFont();
    kxFree(font);
    font = nullptr;
  }
}

int32_t DiscScene::awaitPixels(int32_t width, int32_t height) {
  if (!pixelsLacking) {
    std::fprintf(stderr,
                 "orbwick: no memory for a %dx%d picture; waiting for a smaller window\n",
                 static_cast<int>(width), static_cast<int>(height));
    std::fflush(stderr);
    pixelsLacking = true;
    waits = 0;
    return kWaitMs;
  }
  if (++waits < kWaitsPerRetry) return kWaitMs;
  waits = 0;
  // A resize to the size the bitmap has already does nothing: through no size, to make it anew.
  bitmap->Resize(kxRect{0, 0, 0, 0});
  bitmap->Resize(kxRect{0, 0, width, height});
  return bitmap->GetSurface()->Pixels() ? 0 : kWaitMs;
}

int32_t DiscScene::tick(float) {
  kxSurface* surface = bitmap ? bitmap->GetSurface() : nullptr;
  if (!surface) return 1;
  // A bitmap that could not be made is no frame to spend a core on.
  if (!surface->Pixels() && surface->Width() > 0 && surface->Height() > 0)
    if (const int32_t wait = awaitPixels(surface->Width(), surface->Height())) return wait;
  pixelsLacking = false;
  const bool hidden = window && plIsWindowHidden(window->SystemWindow());
  if (paused || hidden) {
    if (!hidden && (surface->Width() != drawnWidth || surface->Height() != drawnHeight))
      drawDiscs(*surface);
    plWaitMessage(kIdleWaitMs);
    return kIdle;
  }
  // The ground is filled band by band with the discs, each band going into the window once
  // drawn, or at once when the step fails and nothing is drawn.
  if (const int32_t failed = relaxDiscs(surface->Height())) {
    surface->Fill(kGround, kxWholeArea);
    return failed;
  }
  drawDiscs(*surface);
  return 0;
}

void DiscScene::drawDiscs(kxSurface& surface) {
  fitToSurface(static_cast<float>(surface.Width()), static_cast<float>(surface.Height()));
  drawnWidth = surface.Width();
  drawnHeight = surface.Height();
  if (surface.Pixels()) {
    FrameDrawing frame{surface, kGround, *this};
    DrawAndPresent(surface, window, kxWholeArea, drawFrameRows, &frame);
  } else {
    PresentTo(surface, window, kxWholeArea);  // no bitmap: nothing to draw into
  }
}
