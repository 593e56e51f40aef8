// Drawing objects of the desktop model: device contexts (screen, window, memory), 32-bit DIB
// sections whose pixel memory the caller writes directly, fonts and the stock objects, the
// selection rules, block transfers between bitmaps and into windows (the driver presents those),
// the palette-display path's contexts, and the display's depth.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "platform/common/pixel_memory.h"
#include "platform/desktop/inspect.h"
#include "platform/desktop/internal.h"
#include "platform/draw.h"
#include "platform/text.h"
#include "platform/windows.h"

namespace desktop {
namespace {

constexpr uint32_t kBitmapInfoSize = 40;
constexpr int32_t kOpaque = 2;  // background mode of a new device context

enum class Kind { Bitmap, Font, Brush };

// A DIB section: pixel words in memory, rows top-down or bottom-up as the header said.
struct Bitmap {
  int32_t width = 0, height = 0;
  bool topDown = true;
  uint32_t* bits = nullptr;
  void* shared = nullptr;  // the driver's, when it gave the memory
  PlDC selectedIn = nullptr;
};
struct Font {
  PlFace face = nullptr;
  bool pairsRead = false;
  std::vector<PlKerningPair> pairs;
};

enum class DcKind { Screen, Window, Memory };
struct Dc {
  DcKind kind;
  PlWindow window;          // DcKind::Window only
  PlGdiObject selected[3];  // by Kind
  int32_t backgroundMode;
};

// Handles are numbers handed out once, so a deleted handle is never mistaken for a live one.
uintptr_t nextHandle = 0x40000000;
std::map<PlGdiObject, Bitmap> bitmaps;
std::map<PlGdiObject, Font> fonts;
std::map<PlDC, Dc> dcs;
std::set<PlDrawDib> drawDibs;

// What a new device context holds before anything is selected into it: a bitmap without
// pixels, the system font (no outlines) and the white brush. They are never deleted.
const PlGdiObject kStock[3] = {reinterpret_cast<PlGdiObject>(uintptr_t{0x7E00}),
                               reinterpret_cast<PlGdiObject>(uintptr_t{0x7E01}),
                               reinterpret_cast<PlGdiObject>(uintptr_t{0x7F02})};

template <typename Handle>
Handle newHandle() {
  nextHandle += 0x10;
  return reinterpret_cast<Handle>(nextHandle);
}

Dc* findDc(PlDC dc) {
  auto it = dcs.find(dc);
  return it == dcs.end() ? nullptr : &it->second;
}
Bitmap* findBitmap(PlGdiObject object) {
  auto it = bitmaps.find(object);
  return it == bitmaps.end() ? nullptr : &it->second;
}
Font* findFont(PlGdiObject object) {
  auto it = fonts.find(object);
  return it == fonts.end() ? nullptr : &it->second;
}
int stockKind(PlGdiObject object) {
  for (int k = 0; k < 3; ++k)
    if (kStock[k] == object) return k;
  return -1;
}

PlDC addDc(DcKind kind, PlWindow window) {
  const PlDC dc = newHandle<PlDC>();
  dcs[dc] = Dc{kind, window, {kStock[0], kStock[1], kStock[2]}, kOpaque};
  return dc;
}

void freeBitmap(const Bitmap& b) {
  if (b.shared)
    plDriver().freePixels(b.shared);
  else
    plPixelsFree(b.bits, static_cast<size_t>(b.width) * static_cast<size_t>(b.height) * 4);
}

void closeFont(const Font& f) {
  if (f.face) plDriver().closeFace(f.face);
}

// The rows of a bitmap as a picture, row 0 at the top.
PlPicture pictureOf(const uint32_t* bits, int32_t width, int32_t height, bool topDown,
                    void* shared) {
  if (topDown) return PlPicture{bits, width, width, height, shared};
  return PlPicture{bits + static_cast<ptrdiff_t>(height - 1) * width, -width, width, height,
                   shared};
}

const Bitmap* selectedBitmap(const Dc& dc) { return findBitmap(dc.selected[0]); }

// A width x height block from (sx, sy) of a picture of sw x sh to (dx, dy) of a target of
// tw x th, clipped to both: false when nothing is left.
bool clipBlock(int32_t& sx, int32_t& sy, int32_t& dx, int32_t& dy, int32_t& width, int32_t& height,
               int32_t sw, int32_t sh, int32_t tw, int32_t th) {
  auto clip = [](int32_t& s, int32_t& d, int32_t& n, int32_t sLimit, int32_t dLimit) {
    const int64_t shift = std::max<int64_t>({0, -int64_t{s}, -int64_t{d}});
    s = static_cast<int32_t>(s + shift);
    d = static_cast<int32_t>(d + shift);
    n = static_cast<int32_t>(
        std::min<int64_t>({int64_t{n} - shift, int64_t{sLimit} - s, int64_t{dLimit} - d}));
  };
  clip(sx, dx, width, sw, tw);
  clip(sy, dy, height, sh, th);
  return width > 0 && height > 0;
}

// Copies a block of a picture into the target DC: a bitmap's memory, or the driver shows it in
// a window. False when the target draws nothing.
bool drawBlock(PlDC target, int32_t x, int32_t y, int32_t width, int32_t height,
               const PlPicture& from, int32_t sx, int32_t sy) {
  Dc* to = findDc(target);
  if (!to) return false;
  if (to->kind == DcKind::Window) {
    Window* w = findWindow(to->window);
    if (!w) return false;
    awaitRefresh(w);
    const PlFrame f = plDriver().frame(w->handle);
    if (!clipBlock(sx, sy, x, y, width, height, from.width, from.height, f.clientWidth,
                   f.clientHeight))
      return true;
    return plDriver().present(w->handle, from, PlRect{sx, sy, sx + width, sy + height}, x, y);
  }
  if (to->kind != DcKind::Memory) return false;  // the screen itself takes no pictures
  const Bitmap* b = selectedBitmap(*to);
  if (!b || !b->bits) return true;  // the stock bitmap has no pixels: nothing lands
  if (!clipBlock(sx, sy, x, y, width, height, from.width, from.height, b->width, b->height))
    return true;
  const PlPicture into = pictureOf(b->bits, b->width, b->height, b->topDown, nullptr);
  // Rows within one bitmap may overlap: the block then goes through a copy of its own.
  std::vector<uint32_t> held;
  const uint32_t* rows = from.top + static_cast<ptrdiff_t>(sy) * from.pitch + sx;
  ptrdiff_t pitch = from.pitch;
  const uint32_t* lowest = std::min(from.top, from.top + (from.height - 1) * from.pitch);
  const uint32_t* end = std::max(from.top, from.top + (from.height - 1) * from.pitch) + from.width;
  const uint32_t* memory = b->bits;
  if (lowest < memory + static_cast<size_t>(b->width) * static_cast<size_t>(b->height) &&
      memory < end) {
    held.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t j = 0; j < height; ++j)
      std::memcpy(&held[static_cast<size_t>(j) * width], rows + j * pitch,
                  sizeof(uint32_t) * static_cast<size_t>(width));
    rows = held.data();
    pitch = width;
  }
  for (int32_t j = 0; j < height; ++j)
    std::memmove(const_cast<uint32_t*>(into.top) + static_cast<ptrdiff_t>(y + j) * into.pitch + x,
                 rows + j * pitch, sizeof(uint32_t) * static_cast<size_t>(width));
  return true;
}

bool validDib(const PlBitmapInfoHeader* info) {
  return info && info->size >= kBitmapInfoSize && info->width > 0 && info->height != 0 &&
         info->planes == 1 && info->bitCount == 32 && info->compression == PL_BI_RGB;
}

}  // namespace

PlDC makeWindowDc(PlWindow window) { return addDc(DcKind::Window, window); }

void releaseWindowDc(PlDC dc) {
  const Dc* d = findDc(dc);
  if (d && d->kind == DcKind::Window) dcs.erase(dc);
}

void forgetObjects() {
  for (auto& entry : bitmaps) freeBitmap(entry.second);
  for (auto& entry : fonts) closeFont(entry.second);
  bitmaps.clear();
  fonts.clear();
  dcs.clear();
  drawDibs.clear();
}

int32_t liveObjects() { return static_cast<int32_t>(bitmaps.size() + fonts.size()); }
int32_t liveContexts() { return static_cast<int32_t>(dcs.size()); }

PlFace faceOf(PlDC dc) {
  const Dc* d = findDc(dc);
  const Font* f = d ? findFont(d->selected[1]) : nullptr;
  return f ? f->face : nullptr;
}

const std::vector<PlKerningPair>* pairsOf(PlDC dc) {
  const Dc* d = findDc(dc);
  Font* f = d ? findFont(d->selected[1]) : nullptr;
  if (!f) return nullptr;
  if (!f->pairsRead) {
    plDriver().kerningPairs(f->face, &f->pairs);
    f->pairsRead = true;
  }
  return &f->pairs;
}

PlGdiObject addFont(PlFace face) {
  const PlGdiObject handle = newHandle<PlGdiObject>();
  fonts[handle].face = face;
  return handle;
}

bool setBackgroundMode(PlDC dc, int32_t* mode) {
  Dc* d = findDc(dc);
  if (!d) return false;
  std::swap(d->backgroundMode, *mode);
  return true;
}

}  // namespace desktop

using namespace desktop;

PlDC plGetDC(PlWindow window) {
  if (!window) return addDc(DcKind::Screen, nullptr);
  if (!findWindow(window)) {
    fail(PL_ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return makeWindowDc(window);
}

int32_t plReleaseDC(PlWindow window, PlDC dc) {
  const Dc* d = findDc(dc);
  if (!d || d->kind == DcKind::Memory || d->window != window) return 0;
  dcs.erase(dc);
  return 1;
}

PlGdiObject plGetStockWhiteBrush() { return kStock[2]; }

PlGdiObject plCreateDIBSection(PlDC dc, const PlBitmapInfoHeader* info, uint32_t usage, void** bits,
                               void* section, uint32_t) {
  if (bits) *bits = nullptr;
  if (dc && !findDc(dc)) {
    fail(PL_ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Only what the framework asks for: 32-bit uncompressed rows in process memory.
  if (!validDib(info) || usage != PL_DIB_RGB_COLORS || section) {
    fail(PL_ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const int64_t rows = info->height < 0 ? -int64_t{info->height} : int64_t{info->height};
  // Below 2^31 rows of below 2^31 pixels: the byte count fits in 64 bits.
  const int64_t bytes = rows * info->width * 4;
  const int64_t largest = plDriver().display().largestBitmap;
  if (largest > 0 && bytes > largest) {
    fail(PL_ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Bitmap b;
  b.width = info->width;
  b.height = static_cast<int32_t>(rows);
  b.topDown = info->height < 0;
  b.shared = plDriver().newPixels(b.width, b.height, &b.bits);
  if (!b.shared) b.bits = static_cast<uint32_t*>(plPixelsAlloc(static_cast<size_t>(bytes)));
  if (!b.bits) {
    fail(PL_ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  const PlGdiObject handle = newHandle<PlGdiObject>();
  bitmaps[handle] = b;
  if (bits) *bits = b.bits;
  return handle;
}

PlDC plCreateCompatibleDC(PlDC dc) {
  if (dc && !findDc(dc)) {
    fail(PL_ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return addDc(DcKind::Memory, nullptr);
}

PlGdiObject plSelectObject(PlDC dc, PlGdiObject object) {
  Dc* d = findDc(dc);
  Bitmap* b = findBitmap(object);
  const int stock = stockKind(object);
  const int kind = b ? 0 : findFont(object) ? 1 : stock;
  // A bitmap goes only into a memory context, and into one at a time.
  if (!d || kind < 0 || (kind == 0 && d->kind != DcKind::Memory)) {
    fail(PL_ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (b && b->selectedIn && b->selectedIn != dc) {
    fail(PL_ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  PlGdiObject& slot = d->selected[kind];
  const PlGdiObject previous = slot;
  if (kind == 0) {
    if (Bitmap* old = findBitmap(previous)) old->selectedIn = nullptr;
    if (b) b->selectedIn = dc;
  }
  slot = object;
  return previous;
}

bool plDeleteObject(PlGdiObject object) {
  if (stockKind(object) >= 0) return true;  // stock objects stay
  if (Bitmap* b = findBitmap(object)) {
    // A bitmap still selected into a context is refused, as the system does.
    if (b->selectedIn) return fail(PL_ERROR_INVALID_PARAMETER);
    freeBitmap(*b);
    bitmaps.erase(object);
    return true;
  }
  if (Font* f = findFont(object)) {
    closeFont(*f);
    fonts.erase(object);
    // A context that still holds the font draws with the system font again.
    for (auto& entry : dcs)
      if (entry.second.selected[1] == object) entry.second.selected[1] = kStock[1];
    return true;
  }
  return fail(PL_ERROR_INVALID_HANDLE);
}

bool plDeleteDC(PlDC dc) {
  const Dc* d = findDc(dc);
  if (!d || d->kind != DcKind::Memory) return fail(PL_ERROR_INVALID_HANDLE);
  if (Bitmap* b = findBitmap(d->selected[0])) b->selectedIn = nullptr;
  dcs.erase(dc);
  return true;
}

bool plBitBlt(PlDC target, int32_t x, int32_t y, int32_t width, int32_t height, PlDC source,
              int32_t sourceX, int32_t sourceY, uint32_t rasterOp) {
  const Dc* from = findDc(source);
  if (rasterOp != PL_SRCCOPY || width < 0 || height < 0 || !from || from->kind != DcKind::Memory ||
      !findDc(target))
    return fail(PL_ERROR_INVALID_PARAMETER);
  const Bitmap* b = selectedBitmap(*from);
  if (!b) return findDc(target)->kind != DcKind::Screen;  // the stock bitmap: nothing to copy
  const PlPicture picture = pictureOf(b->bits, b->width, b->height, b->topDown, b->shared);
  if (!drawBlock(target, x, y, width, height, picture, sourceX, sourceY))
    return fail(PL_ERROR_INVALID_PARAMETER);
  return true;
}

int32_t plGetDeviceCaps(PlDC dc, int32_t index) {
  if (!findDc(dc)) return 0;
  return index == PL_BITSPIXEL ? plDriver().display().depth : 0;
}

bool plGdiFlush() {
  plDriver().settle();
  return true;
}

PlDrawDib plDrawDibOpen() {
  const PlDrawDib drawDib = newHandle<PlDrawDib>();
  drawDibs.insert(drawDib);
  return drawDib;
}

// The source rectangle is in the DIB's own coordinates, counted from its first row in memory,
// which for a bottom-up DIB (positive height) is the bottom row of the picture.
bool plDrawDibDraw(PlDrawDib drawDib, PlDC target, int32_t x, int32_t y, int32_t width,
                   int32_t height, const PlBitmapInfoHeader* info, const void* bits,
                   int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                   uint32_t) {
  // Only one-to-one copies of a rectangle within the DIB: this model does not stretch.
  if (!drawDibs.count(drawDib) || !validDib(info) || !bits || width != sourceWidth ||
      height != sourceHeight || width < 0 || height < 0 || sourceX < 0 || sourceY < 0)
    return fail(PL_ERROR_INVALID_PARAMETER);
  const bool topDown = info->height < 0;
  const int32_t rows = topDown ? -info->height : info->height;
  if (int64_t{sourceX} + sourceWidth > info->width || int64_t{sourceY} + sourceHeight > rows)
    return fail(PL_ERROR_INVALID_PARAMETER);
  const PlPicture picture =
      pictureOf(static_cast<const uint32_t*>(bits), info->width, rows, topDown, nullptr);
  const int32_t top = topDown ? sourceY : rows - sourceY - sourceHeight;
  if (!drawBlock(target, x, y, width, height, picture, sourceX, top))
    return fail(PL_ERROR_INVALID_PARAMETER);
  return true;
}

bool plDrawDibClose(PlDrawDib drawDib) { return drawDibs.erase(drawDib) != 0; }
