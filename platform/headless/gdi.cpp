// The headless backend's drawing services, all in memory: screen, window and memory device
// contexts, 32-bit DIB sections whose pixel memory the caller writes directly, selection,
// bit-block transfer, the display depth and the palette-display (DrawDib) path.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "platform/common/pixel_memory.h"
#include "platform/common/shared_rows.h"
#include "platform/headless/internal.h"

namespace headless {
namespace {

struct Bitmap {
  int32_t width;
  int32_t height;
  bool topDown;
  bool stock;        // the 1 x 1 bitmap every memory DC starts with; never deleted
  uint32_t* pixels;  // width x height words, rows in memory order
  PlDC selectedIn;   // the memory DC holding it, null when none
};

void freePixels(const Bitmap& b) {
  plPixelsFree(b.pixels, static_cast<size_t>(b.width) * static_cast<size_t>(b.height) * 4);
}

enum class DcKind { Screen, Window, Memory };
struct Dc {
  DcKind kind;
  PlWindow window;     // Window kind: whose client it draws into
  PlGdiObject bitmap;  // Memory kind: the selected bitmap
};

// Handles are numbers handed out once, so a deleted handle is never mistaken for a live one.
uintptr_t nextHandle = 0x40000000;
const PlGdiObject kStockBitmap = reinterpret_cast<PlGdiObject>(uintptr_t{0x100});
uint32_t stockPixel = 0;
Bitmap stockBitmap = {1, 1, true, true, &stockPixel, nullptr};

std::map<PlGdiObject, Bitmap> bitmaps;
std::map<PlDC, Dc> dcs;
std::set<PlDrawDib> drawDibs;
int32_t displayDepth = 32;

int64_t h(const void* handle) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(handle)); }

template <typename Handle>
Handle newHandle() {
  nextHandle += 0x10;
  return reinterpret_cast<Handle>(nextHandle);
}

void resetDrawing() {
  for (auto& entry : bitmaps) freePixels(entry.second);
  bitmaps.clear();
  dcs.clear();
  drawDibs.clear();
  displayDepth = 32;
  stockPixel = 0;
}
const internal::ResetHook resetHook(&resetDrawing);

Dc* findDc(PlDC dc) {
  auto it = dcs.find(dc);
  return it == dcs.end() ? nullptr : &it->second;
}
Bitmap* findBitmap(PlGdiObject object) {
  if (object == kStockBitmap) return &stockBitmap;
  auto it = bitmaps.find(object);
  return it == bitmaps.end() ? nullptr : &it->second;
}

PlDC addDc(DcKind kind, PlWindow window, PlGdiObject bitmap) {
  PlDC dc = newHandle<PlDC>();
  dcs[dc] = Dc{kind, window, bitmap};
  return dc;
}

// Pixels a transfer reads or writes, addressed top-down whatever their order in memory.
struct Plane {
  uint32_t* data = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  bool topDown = true;
  uint32_t keep = 0xFFFFFFFFu;  // window pixels have no alpha byte

  uint32_t& at(int32_t x, int32_t y) const {
    const int32_t row = topDown ? y : height - 1 - y;
    return data[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};

// The pixels a device context draws into: a memory DC's bitmap or a window's client area.
bool targetPlane(PlDC dc, Plane* out) {
  const Dc* d = findDc(dc);
  if (!d) return false;
  if (d->kind == DcKind::Memory) {
    const Bitmap* b = findBitmap(d->bitmap);
    if (!b) return false;
    *out = Plane{b->pixels, b->width, b->height, b->topDown};
    return true;
  }
  if (d->kind == DcKind::Window) {
    std::vector<uint32_t>* pixels = nullptr;
    if (!internal::clientPixels(d->window, &pixels, &out->width, &out->height)) return false;
    out->data = pixels->data();
    out->topDown = true;
    out->keep = 0x00FFFFFFu;
    return true;
  }
  return false;  // the screen itself is not modelled
}

// n words from `from` to `to`, each ANDed with keep, in order (also when the two overlap).
void copyRow(uint32_t* to, const uint32_t* from, size_t n, uint32_t keep) {
  size_t i = 0;
  if (to + n <= from || from + n <= to) {  // apart: four words at a time
    typedef uint32_t Words __attribute__((vector_size(16)));
    const Words mask = {keep, keep, keep, keep};
    for (; i + 4 <= n; i += 4) {
      Words w;
      std::memcpy(&w, from + i, sizeof w);
      w &= mask;
      std::memcpy(to + i, &w, sizeof w);
    }
  }
  for (; i < n; ++i) to[i] = from[i] & keep;
}

// A width x height block from column sx of the source to (x, y) of the target, whose row j is
// read from source row sourceRow(j); the columns that lie in both planes are first..end-1 of
// the block, and rows outside either plane are skipped.
template <typename SourceRow>
struct Block {
  Block(const Plane& target_, int32_t x_, int32_t y_, const Plane& source_, int32_t sx_,
        int32_t width, int32_t height_, SourceRow sourceRow_)
      : target(target_), source(source_), x(x_), y(y_), sx(sx_), height(height_),
        first(std::max<int64_t>({0, -int64_t{x_}, -int64_t{sx_}})),
        end(std::min<int64_t>({width, int64_t{target_.width} - x_, int64_t{source_.width} - sx_})),
        sourceRow(sourceRow_) {}

  bool Empty() const { return first >= end || height <= 0; }
  bool Apart() const { return target.data != source.data; }

  void CopyRows(int32_t from, int32_t to) const {
    for (int32_t j = from; j < to; ++j) {
      const int64_t ty = int64_t{y} + j;
      const int64_t syj = sourceRow(j);
      if (ty < 0 || ty >= target.height || syj < 0 || syj >= source.height) continue;
      copyRow(&target.at(static_cast<int32_t>(x + first), static_cast<int32_t>(ty)),
              &source.at(static_cast<int32_t>(sx + first), static_cast<int32_t>(syj)),
              static_cast<size_t>(end - first), target.keep);
    }
  }

  // Every row, shared out between the threads when the planes are apart.
  void Copy() const {
    if (Empty()) return;
    plCopyRowsShared(height, end - first, Apart(),
                     [this](int32_t from, int32_t to) { CopyRows(from, to); });
  }

  Plane target, source;
  int32_t x, y, sx, height;
  int64_t first, end;
  SourceRow sourceRow;
};

template <typename SourceRow>
void copyBlock(const Plane& target, int32_t x, int32_t y, const Plane& source, int32_t sx,
               int32_t width, int32_t height, SourceRow sourceRow) {
  Block<SourceRow>(target, x, y, source, sx, width, height, sourceRow).Copy();
}

}  // namespace

namespace internal {

PlDC makeWindowDC(PlWindow window) { return addDc(DcKind::Window, window, nullptr); }

void releaseWindowDC(PlDC dc) {
  const Dc* d = findDc(dc);
  if (!d || d->kind != DcKind::Window) return;
  forgetDC(dc);
  dcs.erase(dc);
}

}  // namespace internal

void setDisplayDepth(int32_t bitsPerPixel) { displayDepth = bitsPerPixel; }

int32_t liveGdiObjects() { return static_cast<int32_t>(bitmaps.size()) + internal::liveFonts(); }
int32_t liveDCs() { return static_cast<int32_t>(dcs.size()); }

}  // namespace headless

using headless::internal::record;
using headless::internal::setLastError;
using headless::internal::shouldFail;
using namespace headless;

PlDC plGetDC(PlWindow window) {
  record("GetDC", {h(window)});
  if (shouldFail("GetDC")) return nullptr;
  if (!window) return addDc(DcKind::Screen, nullptr, nullptr);
  std::vector<uint32_t>* pixels = nullptr;
  int32_t width = 0, height = 0;
  if (!internal::clientPixels(window, &pixels, &width, &height)) {
    setLastError(PL_ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return internal::makeWindowDC(window);
}

int32_t plReleaseDC(PlWindow window, PlDC dc) {
  record("ReleaseDC", {h(window), h(dc)});
  const Dc* d = findDc(dc);
  if (!d || d->kind == DcKind::Memory || d->window != window) return 0;
  internal::forgetDC(dc);
  dcs.erase(dc);
  return 1;
}

PlGdiObject plCreateDIBSection(PlDC dc, const PlBitmapInfoHeader* info, uint32_t usage, void** bits,
                               void* section, uint32_t offset) {
  const PlBitmapInfoHeader none = {};
  const PlBitmapInfoHeader& i = info ? *info : none;
  record("CreateDIBSection",
         {h(dc), i.size, i.width, i.height, i.planes, i.bitCount, i.compression, i.sizeImage,
          i.xPelsPerMeter, i.yPelsPerMeter, i.clrUsed, i.clrImportant, usage, h(section), offset});
  if (bits) *bits = nullptr;
  if (shouldFail("CreateDIBSection")) return nullptr;
  // Only what the framework asks for: 32-bit uncompressed rows in process memory.
  if (!info || i.size < 40 || i.width <= 0 || i.height == 0 || i.planes != 1 || i.bitCount != 32 ||
      i.compression != PL_BI_RGB || usage != PL_DIB_RGB_COLORS || section) {
    setLastError(PL_ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const int64_t rows = i.height < 0 ? -int64_t{i.height} : int64_t{i.height};
  // Below 2^31 rows of below 2^31 pixels: the byte count fits in 64 bits.
  void* memory = plPixelsAlloc(static_cast<size_t>(i.width) * static_cast<size_t>(rows) * 4);
  if (!memory) {
    setLastError(PL_ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  PlGdiObject bitmap = newHandle<PlGdiObject>();
  bitmaps[bitmap] = Bitmap{i.width, static_cast<int32_t>(rows),     i.height < 0,
                           false,   static_cast<uint32_t*>(memory), nullptr};
  if (bits) *bits = memory;
  return bitmap;
}

PlDC plCreateCompatibleDC(PlDC dc) {
  record("CreateCompatibleDC", {h(dc)});
  if (shouldFail("CreateCompatibleDC")) return nullptr;
  if (dc && !findDc(dc)) {
    setLastError(PL_ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return addDc(DcKind::Memory, nullptr, kStockBitmap);
}

PlGdiObject plSelectObject(PlDC dc, PlGdiObject object) {
  record("SelectObject", {h(dc), h(object)});
  Dc* d = findDc(dc);
  // Fonts keep their own selection and leave the DC's bitmap alone.
  if (internal::isFont(object)) return d ? internal::selectFont(dc, object) : nullptr;
  Bitmap* b = findBitmap(object);
  // A bitmap goes only into a memory DC, and into one at a time.
  if (!d || !b || d->kind != DcKind::Memory) return nullptr;
  if (!b->stock && b->selectedIn && b->selectedIn != dc) return nullptr;
  const PlGdiObject replaced = d->bitmap;
  if (Bitmap* old = findBitmap(replaced)) old->selectedIn = nullptr;
  if (!b->stock) b->selectedIn = dc;
  d->bitmap = object;
  return replaced;
}

bool plDeleteObject(PlGdiObject object) {
  record("DeleteObject", {h(object)});
  if (internal::isFont(object)) return internal::deleteFont(object);
  Bitmap* b = findBitmap(object);
  if (!b || b->stock || b->selectedIn) return false;  // still selected: refused, as the system does
  freePixels(*b);
  bitmaps.erase(object);
  return true;
}

bool plDeleteDC(PlDC dc) {
  record("DeleteDC", {h(dc)});
  const Dc* d = findDc(dc);
  if (!d || d->kind != DcKind::Memory) return false;  // GetDC's contexts are released instead
  if (Bitmap* b = findBitmap(d->bitmap)) {
    if (!b->stock) b->selectedIn = nullptr;
  }
  internal::forgetDC(dc);
  dcs.erase(dc);
  return true;
}

bool plBitBlt(PlDC target, int32_t x, int32_t y, int32_t width, int32_t height, PlDC source,
              int32_t sourceX, int32_t sourceY, uint32_t rasterOp) {
  return plBitBltDrawn(target, x, y, width, height, source, sourceX, sourceY, rasterOp, nullptr,
                       nullptr);
}

bool plBitBltDrawn(PlDC target, int32_t x, int32_t y, int32_t width, int32_t height, PlDC source,
                   int32_t sourceX, int32_t sourceY, uint32_t rasterOp, PlRowsTask draw,
                   void* context) {
  record("BitBlt", {h(target), x, y, width, height, h(source), sourceX, sourceY, rasterOp});
  const Dc* s = findDc(source);
  Plane from, to;
  if (rasterOp != PL_SRCCOPY || width < 0 || height < 0 || !s || s->kind != DcKind::Memory ||
      !targetPlane(source, &from) || !targetPlane(target, &to))
    return false;
  const auto sourceRow = [sourceY](int32_t j) { return int64_t{sourceY} + j; };
  const Block<decltype(sourceRow)> block(to, x, y, from, sourceX, width, height, sourceRow);
  if (!draw) {
    block.Copy();
    return true;
  }
  plDrawAndCopyRows(from.height, from.width, draw, context, sourceY, block.Empty() ? 0 : height,
                    block.Apart(),
                    [&block](int32_t first, int32_t end) { block.CopyRows(first, end); });
  return true;
}

int32_t plGetDeviceCaps(PlDC dc, int32_t index) {
  record("GetDeviceCaps", {h(dc), index});
  if (!findDc(dc)) return 0;
  return index == PL_BITSPIXEL ? displayDepth : 0;
}

bool plSetSwapInterval(int32_t interval) {
  record("SetSwapInterval", {interval});
  return interval == 0 || interval == 1;
}

PlDrawDib plDrawDibOpen() {
  record("DrawDibOpen", {});
  if (shouldFail("DrawDibOpen")) return nullptr;
  PlDrawDib drawDib = newHandle<PlDrawDib>();
  drawDibs.insert(drawDib);
  return drawDib;
}

// Recorded with the header's width, height and bit count in place of the header pointer.
// The source rectangle is in the DIB's own coordinates, counted from its first row in memory,
// which for a bottom-up DIB (positive height) is the bottom row of the picture.
bool plDrawDibDraw(PlDrawDib drawDib, PlDC target, int32_t x, int32_t y, int32_t width,
                   int32_t height, const PlBitmapInfoHeader* info, const void* bits,
                   int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                   uint32_t flags) {
  record("DrawDibDraw", {h(drawDib), h(target), x, y, width, height, info ? info->width : 0,
                         info ? info->height : 0, info ? info->bitCount : 0, h(bits), sourceX,
                         sourceY, sourceWidth, sourceHeight, flags});
  Plane to;
  if (!drawDibs.count(drawDib) || !targetPlane(target, &to) || !info || !bits ||
      info->bitCount != 32 || info->compression != PL_BI_RGB || info->width <= 0 ||
      info->height == 0)
    return false;
  const bool bottomUp = info->height > 0;
  const int64_t rows = bottomUp ? int64_t{info->height} : -int64_t{info->height};
  // No stretching, and the source rectangle must lie within the DIB.
  if (width != sourceWidth || height != sourceHeight || width < 0 || height < 0 || sourceX < 0 ||
      sourceY < 0 || int64_t{sourceX} + sourceWidth > info->width ||
      int64_t{sourceY} + sourceHeight > rows)
    return false;
  // Rows are addressed in memory order here, so the plane is read as stored.
  const Plane from{const_cast<uint32_t*>(static_cast<const uint32_t*>(bits)), info->width,
                   static_cast<int32_t>(rows), true};
  copyBlock(to, x, y, from, sourceX, width, height, [=](int32_t j) {
    return bottomUp ? int64_t{sourceY} + sourceHeight - 1 - j : int64_t{sourceY} + j;
  });
  return true;
}

bool plDrawDibClose(PlDrawDib drawDib) {
  record("DrawDibClose", {h(drawDib)});
  return drawDibs.erase(drawDib) != 0;
}
