// Drawing on the SDL2 backend: device contexts (screen, window, memory), 32-bit DIB sections
// in memory, selecting and deleting objects, and copying pixels into a window's canvas, which
// is then shown on the screen (present.cpp).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <unordered_map>

#include "platform/common/pixel_memory.h"
#include "platform/common/shared_rows.h"
#include "platform/sdl/internal.h"

namespace sdlbackend {
namespace {

constexpr uint32_t kBitmapInfoSize = 40;
constexpr int32_t kBitsPerPixel = 32;
constexpr int32_t kOpaque = 2;  // background mode of a new device context

// A DIB section: pixel words in memory, rows top-down or bottom-up as the header said.
struct Bitmap : GdiObject {
  Bitmap(int32_t w, int32_t h, bool down, uint32_t* p)
      : GdiObject(GdiKind::Bitmap), width(w), height(h), topDown(down), bits(p) {}
  ~Bitmap() override {
    plPixelsFree(bits, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  }
  int32_t width, height;
  bool topDown;
  uint32_t* bits;
};

std::unordered_map<PlDC, std::unique_ptr<Dc>>& dcs() {
  static std::unordered_map<PlDC, std::unique_ptr<Dc>> map;
  return map;
}
std::unordered_map<PlGdiObject, std::shared_ptr<GdiObject>>& objects() {
  static std::unordered_map<PlGdiObject, std::shared_ptr<GdiObject>> map;
  return map;
}
std::set<uintptr_t>& drawDibs() {
  static std::set<uintptr_t> open;
  return open;
}
uintptr_t nextDrawDib = 1;

// What a new device context holds before anything is selected into it.
const std::shared_ptr<GdiObject>& stock(GdiKind kind) {
  static const std::shared_ptr<GdiObject> objects[3] = {
      std::make_shared<Bitmap>(0, 0, true, nullptr),  // no pixels: drawing into it does nothing
      std::make_shared<GdiObject>(GdiKind::Font),     // the system font, which has no outlines
      std::make_shared<GdiObject>(GdiKind::Brush),    // the white brush
  };
  return objects[static_cast<int>(kind)];
}

PlGdiObject handleOf(const std::shared_ptr<GdiObject>& object) {
  return reinterpret_cast<PlGdiObject>(object.get());
}

PlDC addDc(DcKind kind, PlWindow window) {
  auto dc = std::make_unique<Dc>();
  dc->kind = kind;
  dc->window = window;
  for (int k = 0; k < 3; ++k) dc->selected[k] = stock(static_cast<GdiKind>(k));
  dc->backgroundMode = kOpaque;
  PlDC handle = reinterpret_cast<PlDC>(dc.get());
  dcs()[handle] = std::move(dc);
  return handle;
}

// A rectangle of 32-bit pixels: `first` is the top row, rows `pitch` bytes apart (negative for
// bottom-up memory).
struct Pixels {
  uint8_t* first;
  ptrdiff_t pitch;
  int32_t width, height;
  uint32_t format;
};

Pixels dibPixels(void* bits, int32_t width, int32_t height, bool topDown) {
  ptrdiff_t stride = static_cast<ptrdiff_t>(width) * 4;
  uint8_t* base = static_cast<uint8_t*>(bits);
  if (topDown) return Pixels{base, stride, width, height, SDL_PIXELFORMAT_XRGB8888};
  return Pixels{base + (height - 1) * stride, -stride, width, height, SDL_PIXELFORMAT_XRGB8888};
}

// The bitmap selected into a memory context.
Pixels selectedPixels(const Dc* dc) {
  auto* bitmap = static_cast<Bitmap*>(dc->selected[static_cast<int>(GdiKind::Bitmap)].get());
  return dibPixels(bitmap->bits, bitmap->width, bitmap->height, bitmap->topDown);
}

// The pixels a device context draws into; `window` is set for a window's surface.
bool targetOf(PlDC handle, Pixels* out, SDL_Window** window) {
  Dc* dc = findDc(handle);
  *window = nullptr;
  if (!dc) return false;
  if (dc->kind == DcKind::Memory) {
    *out = selectedPixels(dc);
    return true;
  }
  Window* w = dc->kind == DcKind::Window ? findWindow(dc->window) : nullptr;
  if (!w) return false;
  Canvas canvas;
  if (!windowCanvas(w->sdl, &canvas)) return false;
  *out = Pixels{canvas.pixels, canvas.pitch, canvas.width, canvas.height, canvas.format};
  *window = w->sdl;
  return true;
}

// A width × height block from (sx, sy) of the source to (dx, dy) of the target, both clipped
// to their pixels.
struct Block {
  Block(const Pixels& target_, int32_t dx_, int32_t dy_, const Pixels& source_, int32_t sx_,
        int32_t sy_, int32_t width_, int32_t height_)
      : target(target_), source(source_), dx(dx_), dy(dy_), sx(sx_), sy(sy_), width(width_),
        height(height_) {
    auto clip = [](int32_t& s, int32_t& d, int32_t& n, int32_t sLimit, int32_t dLimit) {
      int32_t shift = std::max({0, -s, -d});
      s += shift;
      d += shift;
      n = std::min({n - shift, sLimit - s, dLimit - d});
    };
    clip(sx, dx, width, source.width, target.width);
    clip(sy, dy, height, source.height, target.height);
    if (width <= 0 || height <= 0 || !source.first || !target.first) width = height = 0;
  }

  bool SameLayout() const {
    return target.format == SDL_PIXELFORMAT_XRGB8888 || target.format == SDL_PIXELFORMAT_ARGB8888;
  }
  // Plain copies between two buffers may be shared out; conversions stay on one thread.
  bool Shareable() const { return SameLayout() && target.first != source.first; }

  void CopyRows(int32_t first, int32_t end) const {
    const bool same = SameLayout();
    for (int32_t row = first; row < end; ++row) {
      const uint8_t* from = source.first + (sy + row) * source.pitch + sx * 4;
      uint8_t* to = target.first + (dy + row) * target.pitch +
                    dx * static_cast<int32_t>(SDL_BYTESPERPIXEL(target.format));
      if (same)
        std::memcpy(to, from, static_cast<size_t>(width) * 4);
      else if (target.format == SDL_PIXELFORMAT_INDEX8)
        mapToPalette(from, to, width);
      else
        SDL_ConvertPixels(width, 1, source.format, from, width * 4, target.format, to,
                          static_cast<int>(target.pitch));
    }
  }

  // The target rectangle written.
  SDL_Rect Written() const {
    return height > 0 ? SDL_Rect{dx, dy, width, height} : SDL_Rect{0, 0, 0, 0};
  }

  Pixels target, source;
  int32_t dx, dy, sx, sy, width, height;
};

// Copies the block; gives the target rectangle written.
SDL_Rect copyPixels(const Pixels& target, int32_t dx, int32_t dy, const Pixels& source, int32_t sx,
                    int32_t sy, int32_t width, int32_t height) {
  const Block block(target, dx, dy, source, sx, sy, width, height);
  if (block.height > 0)
    plCopyRowsShared(block.height, block.width, block.Shareable(),
                     [&block](int32_t first, int32_t end) { block.CopyRows(first, end); });
  return block.Written();
}

void show(SDL_Window* window, const SDL_Rect& rect) {
  if (window && rect.w > 0 && rect.h > 0) showCanvas(window, rect);
}

bool validDib(const PlBitmapInfoHeader* info) {
  return info && info->size >= kBitmapInfoSize && info->width > 0 && info->height != 0 &&
         info->planes == 1 && info->bitCount == kBitsPerPixel && info->compression == PL_BI_RGB;
}

std::shared_ptr<GdiObject> findObject(PlGdiObject object) {
  auto it = objects().find(object);
  if (it != objects().end()) return it->second;
  for (int k = 0; k < 3; ++k)
    if (handleOf(stock(static_cast<GdiKind>(k))) == object) return stock(static_cast<GdiKind>(k));
  return nullptr;
}

void releaseDc(PlDC dc) { dcs().erase(dc); }

// The memory context other than `except` that holds the bitmap, or null.
const Dc* holderOf(const GdiObject* bitmap, const Dc* except) {
  for (const auto& entry : dcs()) {
    const Dc* dc = entry.second.get();
    if (dc != except && dc->selected[static_cast<int>(GdiKind::Bitmap)].get() == bitmap) return dc;
  }
  return nullptr;
}

}  // namespace

Dc* findDc(PlDC dc) {
  auto it = dcs().find(dc);
  return it == dcs().end() ? nullptr : it->second.get();
}

PlDC makeWindowDc(PlWindow window) { return addDc(DcKind::Window, window); }

PlGdiObject addObject(std::shared_ptr<GdiObject> object) {
  PlGdiObject handle = handleOf(object);
  objects()[handle] = std::move(object);
  return handle;
}

void releaseAllObjects() {
  dcs().clear();
  objects().clear();
}

}  // namespace sdlbackend

using namespace sdlbackend;

PlDC plGetDC(PlWindow window) {
  if (!window) return addDc(DcKind::Screen, nullptr);
  if (!findWindow(window)) {
    fail(PL_ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return makeWindowDc(window);
}

int32_t plReleaseDC(PlWindow, PlDC dc) {
  Dc* d = findDc(dc);
  if (!d || d->kind == DcKind::Memory) return 0;
  releaseDc(dc);
  return 1;
}

PlGdiObject plGetStockWhiteBrush() { return handleOf(stock(GdiKind::Brush)); }

PlGdiObject plCreateDIBSection(PlDC, const PlBitmapInfoHeader* info, uint32_t usage, void** bits,
                               void* section, uint32_t) {
  if (bits) *bits = nullptr;
  if (!validDib(info) || usage != PL_DIB_RGB_COLORS || section) {
    fail(PL_ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  int64_t rows = info->height < 0 ? -static_cast<int64_t>(info->height) : info->height;
  int64_t bytes = rows * info->width * 4;
  if (bytes > INT32_MAX) {
    fail(PL_ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // The desktop system hands out DIB sections cleared to zero.
  auto* memory = static_cast<uint32_t*>(plPixelsAlloc(static_cast<size_t>(bytes)));
  if (!memory) {
    fail(PL_ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto bitmap =
      std::make_shared<Bitmap>(info->width, static_cast<int32_t>(rows), info->height < 0, memory);
  if (bits) *bits = memory;
  return addObject(std::move(bitmap));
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
  std::shared_ptr<GdiObject> o = findObject(object);
  // A bitmap goes only into a memory context, and into one at a time.
  if (!d || !o || (o->kind == GdiKind::Bitmap && d->kind != DcKind::Memory)) {
    fail(PL_ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (o->kind == GdiKind::Bitmap && o != stock(GdiKind::Bitmap) && holderOf(o.get(), d)) {
    fail(PL_ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::shared_ptr<GdiObject>& slot = d->selected[static_cast<int>(o->kind)];
  PlGdiObject previous = handleOf(slot);
  slot = std::move(o);
  return previous;
}

bool plDeleteObject(PlGdiObject object) {
  auto it = objects().find(object);
  if (it == objects().end()) {
    if (findObject(object)) return true;  // stock objects are never deleted
    fail(PL_ERROR_INVALID_HANDLE);
    return false;
  }
  // A bitmap still selected into a context is refused, as the system does.
  if (it->second->kind == GdiKind::Bitmap && holderOf(it->second.get(), nullptr)) {
    fail(PL_ERROR_INVALID_PARAMETER);
    return false;
  }
  objects().erase(it);
  return true;
}

bool plDeleteDC(PlDC dc) {
  Dc* d = findDc(dc);
  if (!d || d->kind != DcKind::Memory) {
    fail(PL_ERROR_INVALID_HANDLE);
    return false;
  }
  releaseDc(dc);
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
  Dc* from = findDc(source);
  Pixels to;
  SDL_Window* window = nullptr;
  if (rasterOp != PL_SRCCOPY || width < 0 || height < 0 || !from ||
      from->kind != DcKind::Memory || !targetOf(target, &to, &window)) {
    fail(PL_ERROR_INVALID_PARAMETER);
    return false;
  }
  const Pixels pixels = selectedPixels(from);
  if (!draw) {
    show(window, copyPixels(to, x, y, pixels, sourceX, sourceY, width, height));
    return true;
  }
  const Block block(to, x, y, pixels, sourceX, sourceY, width, height);
  plDrawAndCopyRows(pixels.height, pixels.width, draw, context, block.sy, block.height, block.Shareable(),
                    [&block](int32_t first, int32_t end) { block.CopyRows(first, end); });
  show(window, block.Written());
  return true;
}

int32_t plGetDeviceCaps(PlDC dc, int32_t index) {
  if (!findDc(dc)) return 0;
  return index == PL_BITSPIXEL ? screenDepth() : 0;
}

PlDrawDib plDrawDibOpen() {
  uintptr_t handle = nextDrawDib++;
  drawDibs().insert(handle);
  return reinterpret_cast<PlDrawDib>(handle);
}

bool plDrawDibDraw(PlDrawDib drawDib, PlDC target, int32_t x, int32_t y, int32_t width,
                   int32_t height, const PlBitmapInfoHeader* info, const void* bits,
                   int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                   uint32_t) {
  Pixels to;
  SDL_Window* window = nullptr;
  // Only one-to-one copies: this backend does not stretch.
  if (!drawDibs().count(reinterpret_cast<uintptr_t>(drawDib)) || !validDib(info) || !bits ||
      width != sourceWidth || height != sourceHeight || !targetOf(target, &to, &window)) {
    fail(PL_ERROR_INVALID_PARAMETER);
    return false;
  }
  bool topDown = info->height < 0;
  int32_t rows = topDown ? -info->height : info->height;
  Pixels from = dibPixels(const_cast<void*>(bits), info->width, rows, topDown);
  // The source rectangle is in the bitmap's own coordinates: rows counted from the bottom of a
  // bottom-up bitmap.
  int32_t top = topDown ? sourceY : rows - sourceY - sourceHeight;
  show(window, copyPixels(to, x, y, from, sourceX, top, width, height));
  return true;
}

bool plDrawDibClose(PlDrawDib drawDib) {
  return drawDibs().erase(reinterpret_cast<uintptr_t>(drawDib)) > 0;
}
