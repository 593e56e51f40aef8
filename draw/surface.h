// kxSurface: the off-screen 32-bit picture. It owns one top-down DIB section whose pixel memory
// the disc renderer writes directly, and fills, copies, resizes and draws it into a device context.
#pragma once

#include <cstdint>

#include "core/rect.h"
#include "platform/draw.h"
#include "platform/types.h"

class kxSurface {
 public:
  // Makes a width x height surface with its bitmap; none when either size is 0.
  kxSurface(int32_t width, int32_t height);
  ~kxSurface() { Release(); }
  kxSurface(const kxSurface&) = delete;
  kxSurface& operator=(const kxSurface&) = delete;

  // Drops this holder; the last one deletes the bitmap.
  void Release();
  // Sets every pixel of the rectangle (clipped to the surface) to value. Returns 0.
  int32_t Fill(uint32_t value, const kxRect& rect);
  // Copies the source's pixels that fall in the rectangle, placed by the origins. Returns 0.
  int32_t CopyFrom(const kxSurface& source, const kxRect& rect);
  // New size (above 32768 or negative: 0), keeping the top-left content if keep. Returns 0.
  int32_t Resize(int32_t width, int32_t height, bool keep);
  // Clips rect in place to the surface: 0, or 3 when nothing is left.
  int32_t ClipToSurface(kxRect& rect) const;
  // Clips rect in place to the surface, then to other: 0, or 3 when nothing is left.
  int32_t IntersectRects(kxRect& rect, const kxRect& other) const;
  // Draws the rectangle of the surface into the target. Returns 0.
  int32_t Blit(PlDC target, const kxRect& rect);
  // Before the pixels are written directly: the display may still be reading what was drawn
  // from them (X11 shows a bitmap's own memory); this returns once it has. Returns 0.
  int32_t BeginWriting();

  int32_t Width() const { return width; }
  int32_t Height() const { return height; }
  uint32_t* Pixels() const { return pixels; }
  PlGdiObject Bitmap() const { return bitmap; }
  // False when the last making of the bitmap failed for a non-zero size.
  bool Ok() const { return ok; }

 private:
  int32_t Make();
  void Swap(kxSurface& other);
  // Exchanges the rows of the rectangle end for end; the middle row of an odd count stays.
  void ReverseRows(const kxRect& rect);
  PlBitmapInfoHeader Header(int32_t rowsSign) const;

  int32_t* sharedCount;
  bool ok;
  int32_t width;
  int32_t height;
  int32_t originX;
  int32_t originY;
  uint32_t* pixels;
  PlGdiObject bitmap;
};
