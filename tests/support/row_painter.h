// A bitmap drawn by rows as a PlRowsTask, for the tests of transfers that copy a source while it
// is drawn: each picture row gets its own pattern, and the times each row was drawn are counted.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

struct RowPainter {
  uint32_t* pixels;
  int32_t width, height;
  bool topDown;
  std::vector<std::atomic<int32_t>> draws;

  RowPainter(uint32_t* p, int32_t w, int32_t h, bool down)
      : pixels(p), width(w), height(h), topDown(down), draws(static_cast<size_t>(h)) {}
  static uint32_t value(int32_t x, int32_t y) {
    return 0x9E3779B9u * static_cast<uint32_t>(y * 4099 + x + 1);
  }
  static void draw(void* context, int32_t from, int32_t to) {
    RowPainter& p = *static_cast<RowPainter*>(context);
    for (int32_t y = from; y < to; ++y) {
      p.draws[static_cast<size_t>(y)].fetch_add(1);
      uint32_t* row = p.pixels + static_cast<size_t>(p.topDown ? y : p.height - 1 - y) * p.width;
      for (int32_t x = 0; x < p.width; ++x) row[x] = value(x, y);
    }
  }
  // The picture as drawn, rows top-down.
  std::vector<uint32_t> picture() const {
    std::vector<uint32_t> out(static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) out[static_cast<size_t>(y) * width + x] = value(x, y);
    return out;
  }
  bool eachRowDrawnOnce() const {
    for (const auto& d : draws)
      if (d.load() != 1) return false;
    return true;
  }
};
