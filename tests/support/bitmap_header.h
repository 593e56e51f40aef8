// The header of a DIB section for the tests: 32-bit uncompressed rows unless told otherwise.
#pragma once

#include "platform/draw.h"
#include "platform/types.h"

inline PlBitmapInfoHeader bitmapHeader(int32_t width, int32_t height, uint16_t bitCount = 32,
                                       uint32_t compression = PL_BI_RGB, uint16_t planes = 1,
                                       uint32_t size = 40) {
  PlBitmapInfoHeader h{};
  h.size = size;
  h.width = width;
  h.height = height;
  h.planes = planes;
  h.bitCount = bitCount;
  h.compression = compression;
  return h;
}
