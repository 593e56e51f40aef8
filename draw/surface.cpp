// kxSurface: making, filling, copying, resizing and drawing the 32-bit off-screen picture.
#include "draw/surface.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/fill.h"
#include "core/heap.h"
#include "core/result.h"
#include "platform/draw.h"
#include "platform/windows.h"

namespace {

// Position in pixels, not bytes, of column x in row y: (2, 3) at width 10 gives 32. Rows have no
// padding at 32 bits a pixel, so with x 0 and y a row count it also gives the number of pixels in
// that many rows.
size_t index(int32_t x, int32_t y, int32_t width) {
  return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
}

}  // namespace

kxSurface::kxSurface(int32_t width_, int32_t height_)
    : sharedCount(nullptr),
      ok(false),
      width(width_),
      height(height_),
      originX(0),
      originY(0),
      pixels(nullptr),
      bitmap(nullptr) {
  // Runs after the pointers are null, so a failed Make leaves pixels null, which the drawing
  // methods test. A surface of zero width or height counts as ok although it has no bitmap.
  ok = Make() == 0;
}

// rowsSign is -1 for rows stored top-down and 1 for bottom-up; only the sign of the height tells
// the system which.
PlBitmapInfoHeader kxSurface::Header(int32_t rowsSign) const {
  PlBitmapInfoHeader header = {};
  header.size = 40;
  header.width = width;
  header.height = rowsSign * height;
  header.planes = 1;
  header.bitCount = 32;
  header.compression = PL_BI_RGB;
  return header;
}

int32_t kxSurface::Make() {
  sharedCount = static_cast<int32_t*>(kxHeapAlloc(sizeof(int32_t)));
  // Without a count no holder could ever delete the bitmap, so none is made.
  if (!sharedCount) return kxOutOfMemory;
  *sharedCount = 1;
  if (width == 0 || height == 0) return kxOk;
  const PlBitmapInfoHeader header = Header(-1);  // negative height: rows top-down
  PlDC screen = plGetDC(nullptr);
  void* bits = nullptr;
  bitmap = plCreateDIBSection(screen, &header, PL_DIB_RGB_COLORS, &bits, nullptr, 0);
  plReleaseDC(nullptr, screen);
  if (!bitmap) return kxOutOfMemory;
  pixels = static_cast<uint32_t*>(bits);
  return kxOk;
}

// The last holder frees the count and the bitmap. The pixel memory belongs to the bitmap and goes
// with it, so pixels must not outlive this call.
void kxSurface::Release() {
  if (!sharedCount) return;
  if (--*sharedCount > 0) return;
  kxHeapFree(sharedCount);
  sharedCount = nullptr;
  if (bitmap) plDeleteObject(bitmap);
  bitmap = nullptr;
  pixels = nullptr;
}

// Narrows rect in place. The whole-area test comes first because clamping four -1 values would
// leave an empty rectangle. At width 100, columns -5 to 120 become 0 to 100.
int32_t kxSurface::ClipToSurface(kxRect& rect) const {
  if (kxIsWholeArea(rect)) {
    rect = kxRect{0, 0, width, height};
  } else {
    rect.left = std::max(rect.left, 0);
    rect.top = std::max(rect.top, 0);
    rect.right = std::min(rect.right, width);
    rect.bottom = std::min(rect.bottom, height);
  }
  return kxIsEmpty(rect) ? kxNothingToDraw : kxOk;
}

// A whole-area other is refused here, not expanded; only rect may use that form.
int32_t kxSurface::IntersectRects(kxRect& rect, const kxRect& other) const {
  if (kxIsWholeArea(other)) return kxNothingToDraw;
  if (ClipToSurface(rect) != 0) return kxNothingToDraw;
  rect.left = std::max(rect.left, other.left);
  rect.top = std::max(rect.top, other.top);
  rect.right = std::min(rect.right, other.right);
  rect.bottom = std::min(rect.bottom, other.bottom);
  return kxIsEmpty(rect) ? kxNothingToDraw : kxOk;
}

int32_t kxSurface::Fill(uint32_t value, const kxRect& rect) {
  if (!pixels) return kxOk;  // no bitmap: nothing to write to
  if (kxIsWholeArea(rect)) {
    kxFillWords(pixels, index(0, height, width), value);
    return kxOk;
  }
  kxRect r = rect;
  if (ClipToSurface(r) != 0) return kxOk;
  if (r.left == 0 && r.right == width) {  // whole rows lie one after another
    // At width 10, rows 2 to 5 become one run of 30 pixels starting at pixel 20.
    kxFillWords(pixels + index(0, r.top, width), index(0, r.bottom - r.top, width), value);
    return kxOk;
  }
  for (int32_t y = r.top; y < r.bottom; ++y)
    kxFillWords(pixels + index(r.left, y, width), static_cast<size_t>(r.right - r.left), value);
  return kxOk;
}

// rect is in this surface's own pixels. With the source's origin at column 5, column 7 here is
// read from source column 2.
int32_t kxSurface::CopyFrom(const kxSurface& source, const kxRect& rect) {
  if (!pixels || !source.pixels) return kxOk;
  // The source covers its own size, placed at its origin.
  const kxRect occupied = {source.originX, source.originY, source.originX + source.width,
                           source.originY + source.height};
  kxRect r = rect;
  if (IntersectRects(r, occupied) != 0) return kxOk;
  const size_t bytes = static_cast<size_t>(r.right - r.left) * sizeof(uint32_t);
  for (int32_t y = r.top; y < r.bottom; ++y)
    std::memmove(pixels + index(r.left, y, width),
                 source.pixels + index(r.left - source.originX, y - source.originY, source.width),
                 bytes);
  return kxOk;
}

int32_t kxSurface::Resize(int32_t newWidth, int32_t newHeight, bool keep) {
  // The unsigned cast turns negative sizes into huge ones, so one comparison catches both: -1
  // becomes 0, while 32768 is still accepted.
  if (static_cast<uint32_t>(newWidth) > 32768u) newWidth = 0;
  if (static_cast<uint32_t>(newHeight) > 32768u) newHeight = 0;
  if (newWidth == width && newHeight == height) return kxOk;
  kxSurface fresh(newWidth, newHeight);
  if (keep) {
    fresh.originX = originX;
    fresh.originY = originY;
    if (newWidth != 0 && newHeight != 0) fresh.CopyFrom(*this, kxWholeArea);
  }
  // The copy has to come before this, while this object still holds the old pixels.
  Swap(fresh);
  fresh.Release();  // now the holder of the old bitmap
  return kxOk;
}

// Reference counts stay as they are, since each bitmap keeps the same number of holders. A member
// left out here would end up paired with the wrong bitmap.
void kxSurface::Swap(kxSurface& other) {
  std::swap(sharedCount, other.sharedCount);
  std::swap(ok, other.ok);
  std::swap(width, other.width);
  std::swap(height, other.height);
  std::swap(originX, other.originX);
  std::swap(originY, other.originY);
  std::swap(pixels, other.pixels);
  std::swap(bitmap, other.bitmap);
}

// Swaps rows from both ends inward, so a second call restores the picture. For rows 2 to 7 it
// swaps 2 with 6 and 3 with 5, and row 4 stays. The rectangle must already be clipped and pixels
// non-null.
void kxSurface::ReverseRows(const kxRect& rect) {
  for (int32_t i = 0; rect.top + i < rect.bottom - 1 - i; ++i) {
    uint32_t* upper = pixels + index(rect.left, rect.top + i, width);
    uint32_t* lower = pixels + index(rect.left, rect.bottom - 1 - i, width);
    std::swap_ranges(upper, upper + (rect.right - rect.left), lower);
  }
}

// GDI may queue drawing calls; flushing finishes them before the caller touches the pixel memory
// directly.
int32_t kxSurface::BeginWriting() {
  plGdiFlush();
  return kxOk;
}

int32_t kxSurface::Blit(PlDC target, const kxRect& rect) {
  kxRect r = rect;
  // No bitmap was made, or nothing of the rectangle is left: nothing to draw from.
  PlDC memory = ClipToSurface(r) == 0 && pixels ? plCreateCompatibleDC(nullptr) : nullptr;
  if (!memory) return kxOk;
  const PlGdiObject kept = plSelectObject(memory, bitmap);
  const int32_t w = r.right - r.left;
  const int32_t h = r.bottom - r.top;
  if (plGetDeviceCaps(memory, PL_BITSPIXEL) > 8) {
    plBitBlt(target, r.left + originX, r.top + originY, w, h, memory, r.left, r.top, PL_SRCCOPY);
  } else {
    // Palette displays take bottom-up rows: turn the rectangle over, draw it, turn it back.
    ReverseRows(r);
    PlDrawDib drawDib = plDrawDibOpen();
    if (drawDib) {
      const PlBitmapInfoHeader header = Header(1);
      plDrawDibDraw(drawDib, target, r.left, r.top, w, h, &header, pixels, r.left, r.top, w, h,
                    PL_DDF_SAME_HDC);
      plDrawDibClose(drawDib);
    }
    // Needed even when DrawDib did not open, because the rows were already turned over in the
    // surface's own pixels.
    ReverseRows(r);
  }
  // The bitmap must leave the memory context before that context is deleted.
  plSelectObject(memory, kept);
  plDeleteDC(memory);
  return kxOk;
}
