// The scene's set-up, its frame and its tear-down.
#include "app/scene.h"

#include <cstdio>
#include <new>

#include "app/scene_window.h"
#include "core/mem.h"
#include "core/rect.h"
#include "core/result.h"
#include "draw/font.h"
#include "draw/surface.h"
#include "platform/windows.h"
#include "window/drawable.h"
#include "window/window.h"

namespace {
constexpr uint32_t kGround = 0xEEEEEEEEu;  // light grey, alpha 0xEE
// What the tick answers is the scheduler's delay in milliseconds: without a surface the scene
// asks again in 1 ms; a complete frame asks again at the next pass.
constexpr int32_t kNoSurfaceDelayMs = 1;
constexpr int32_t kNextPass = 0;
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
  if (!surface) return kNoSurfaceDelayMs;
  // A bitmap that could not be made is no frame to spend a core on.
  if (!surface->Pixels() && surface->Width() > 0 && surface->Height() > 0)
    if (const int32_t wait = awaitPixels(surface->Width(), surface->Height())) return wait;
  pixelsLacking = false;
  const bool hidden = window && plIsWindowHidden(window->SystemWindow());
  if (paused || hidden) {
    if (!hidden && (surface->Width() != drawnWidth || surface->Height() != drawnHeight)) {
      surface->BeginWriting();
      drawDiscs(*surface);
    }
    plWaitMessage(kIdleWaitMs);
    return kIdle;
  }
  // The whole frame is drawn, the ground row by row with the discs, and then presented once;
  // when the step fails, the ground alone is filled and nothing is presented. The writes wait
  // for the display to have read the last frame, which the relaxation leaves it time to do.
  const int32_t failed = relaxDiscs(surface->Height());
  surface->BeginWriting();
  if (failed) {
    surface->Fill(kGround, kxWholeArea);
    return failed;  // kxOutOfMemory, which the scheduler reads as "again in 4 ms"
  }
  drawDiscs(*surface);
  return kNextPass;
}

void DiscScene::drawDiscs(kxSurface& surface) {
  fitToSurface(static_cast<float>(surface.Width()), static_cast<float>(surface.Height()));
  drawnWidth = surface.Width();
  drawnHeight = surface.Height();
  if (surface.Pixels()) drawFrame(surface, kGround, *this);
  PresentTo(surface, window, kxWholeArea);
}
