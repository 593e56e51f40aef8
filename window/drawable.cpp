// The drawable a window shows, the bitmap-backed drawable, and presenting a surface in a window.
#include "window/drawable.h"

#include <new>

#include "core/mem.h"
#include "core/result.h"
#include "platform/types.h"
#include "platform/windows.h"
#include "window/window.h"

// The whole-area rectangle is a marker, not real coordinates, so it is replaced by the client
// rectangle before DrawTo sees it. The device context is released whatever DrawTo answers.
int32_t kxDrawable::Present(const kxRect& rect) {
  if (!window || !window->SystemWindow()) return kxNothingToDraw;
  const kxRect area = kxIsWholeArea(rect) ? window->ClientRect() : rect;
  PlDC dc = plGetDC(window->SystemWindow());
  const int32_t result = DrawTo(dc, area);
  plReleaseDC(window->SystemWindow(), dc);
  return result;
}

kxWindow* kxDrawable::GetWindow() { return window; }

void kxDrawable::SetWindow(kxWindow* window_) { window = window_; }

PlResult kxDrawable::HandleEvent(const kxEvent&) { return kxDefault; }

// CreateDrawBitmap builds the object in a block from kxAlloc, so it is ended the same way by hand:
// destructor first, then kxFree. The caller must drop its pointer, as SetDrawable and the window's
// end do.
void kxDrawBitmap::Destroy() {
  window = nullptr;
  surface.Release();
  this->~kxDrawBitmap();
  kxFree(this);
}

int32_t kxDrawBitmap::DrawTo(PlDC dc, const kxRect& rect) { return surface.Blit(dc, rect); }

int32_t kxDrawBitmap::Resize(const kxRect& rect) {
  return surface.Resize(rect.right - rect.left, rect.bottom - rect.top, true);
}

int32_t kxDrawBitmap::CopyFrom(const kxSurface& source) { return surface.CopyFrom(source, kxWholeArea); }

kxSurface* kxDrawBitmap::GetSurface() { return &surface; }

kxDrawBitmap* CreateDrawBitmap() {
  void* block = kxAlloc(sizeof(kxDrawBitmap));
  return block ? new (block) kxDrawBitmap() : nullptr;
}

int32_t PresentTo(kxSurface& surface, kxWindow* window, const kxRect& rect) {
  // A copy, because clipping narrows the rectangle in place while the caller's stays as given.
  kxRect area = rect;
  if (surface.ClipToSurface(area) != 0 || !window || !window->SystemWindow()) return kxOk;
  PlDC dc = plGetDC(window->SystemWindow());
  surface.Blit(dc, area);
  plReleaseDC(window->SystemWindow(), dc);
  return kxOk;
}
