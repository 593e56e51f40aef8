// The scene's set-up, its frame and its tear-down.
#include "app/scene.h"

#include <cstdio>
#include <new>

#include "core/mem.h"
#include "core/rect.h"
#include "draw/font.h"
#include "draw/surface.h"
#include "platform/common/parallel.h"
#include "window/drawable.h"
#include "window/window.h"

namespace {
constexpr uint32_t kGround = 0xEEEEEEEEu;  // light grey, alpha 0xEE
}  // namespace

DiscScene::DiscScene() {
  if (void* block = kxAllocZero(sizeof(kxWindow)))
    window = new (block) kxWindow("Orbwick", 0, 0, 512, 512, false, false);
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
  // The ground is filled band by band with the discs, each band going into the window once
  // drawn, or at once when the step fails and nothing is drawn.
  if (const int32_t failed = relaxDiscs(surface->Height())) {
    surface->Fill(kGround, kxWholeArea);
    return failed;
  }
  fitToSurface(static_cast<float>(surface->Width()), static_cast<float>(surface->Height()));
  if (surface->Pixels()) {
    FrameDrawing frame{*surface, kGround, *this};
    DrawAndPresent(*surface, window, kxWholeArea, drawFrameRows, &frame);
  } else {
    PresentTo(*surface, window, kxWholeArea);  // no bitmap: nothing to draw into
  }
  return 0;
}
