// A DIB section selected into its own memory context, for the tests that blit from or into one.
#pragma once

#include <cstdint>

#include "platform/draw.h"
#include "platform/types.h"
#include "tests/support/bitmap_header.h"

struct Dib {
  // A negative height makes the rows top-down, as in the bitmap header.
  Dib(int32_t width, int32_t height) {
    PlBitmapInfoHeader h = bitmapHeader(width, height);
    bitmap = plCreateDIBSection(nullptr, &h, PL_DIB_RGB_COLORS, reinterpret_cast<void**>(&bits),
                                nullptr, 0);
    dc = plCreateCompatibleDC(nullptr);
    old = plSelectObject(dc, bitmap);
  }
  ~Dib() {
    plSelectObject(dc, old);
    plDeleteDC(dc);
    plDeleteObject(bitmap);
  }
  Dib(const Dib&) = delete;
  Dib& operator=(const Dib&) = delete;
  PlGdiObject bitmap, old;
  PlDC dc;
  uint32_t* bits = nullptr;
};
