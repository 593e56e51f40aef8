// What a window shows: kxDrawable, the abstract drawable a window owns and paints, resizes and
// hands events to, and kxDrawBitmap, the drawable backed by a 32-bit pixel surface. Also the
// surface's drawing into a window, which needs the window and so lives here.
#pragma once

#include <cstdint>

#include "core/base.h"
#include "core/rect.h"
#include "draw/surface.h"
#include "platform/types.h"
#include "window/event.h"

class kxWindow;

class kxDrawable : public kxBase {
 public:
  // Draws the rectangle (the whole-area rectangle: the client area) into the attached window:
  // what DrawTo answered, or 3 without a window or system window.
  virtual int32_t Present(const kxRect& rect);
  // Detaches and frees the drawable; called by the window that owns it.
  virtual void Destroy() = 0;
  virtual kxWindow* GetWindow();
  virtual void SetWindow(kxWindow* window);
  // Messages nobody else took; kxDefault.
  virtual PlResult HandleEvent(const kxEvent& event);
  virtual int32_t DrawTo(PlDC dc, const kxRect& rect) = 0;
  virtual int32_t Resize(const kxRect& rect) = 0;

 protected:
  kxWindow* window = nullptr;  // not owned; null when detached
};

class kxDrawBitmap final : public kxDrawable {
 public:
  void Destroy() override;
  int32_t DrawTo(PlDC dc, const kxRect& rect) override;  // the surface's Blit
  int32_t Resize(const kxRect& rect) override;           // to the rectangle's size, keeping content
  virtual int32_t CopyFrom(const kxSurface& source);
  virtual kxSurface* GetSurface();

 private:
  friend kxDrawBitmap* CreateDrawBitmap();
  kxDrawBitmap() : surface(1, 1) {}
  ~kxDrawBitmap() = default;

  kxSurface surface;
};

// A new drawable bitmap with a 1 x 1 surface and no window, on the framework allocator; null
// when memory ran out.
kxDrawBitmap* CreateDrawBitmap();

// Draws the rectangle of the surface (clipped to it) into the window's system window; nothing
// without one. Returns 0.
int32_t PresentTo(kxSurface& surface, kxWindow* window, const kxRect& rect);
