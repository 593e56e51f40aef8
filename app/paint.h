// What the pixel kernels take, a disc set up for its rows with its box and its pixel rule, and
// the kernels that paint such discs into rows of a surface (app/paint.cpp).
#pragma once

#include <cstdint>

#include "app/render.h"

// One disc as the rows draw it (set up in app/render.cpp).
struct DiscRows {
  DiscRim rim;
  double cy;
  int64_t dx;          // the corner offset of the box's first column, in sixteenths
  int64_t solidLimit;  // solid where d2 <= solidLimit, drawn where d2 <= rim.outer - 1
  uint32_t colour;
  int32_t x0, last;  // the box's first column, and its last column counted from x0
  int32_t rowLast;   // the row's last column counted from x0
  int32_t y0, y1;    // the rows to draw
  bool wide;         // distances past 32 bits: the plain loop in 64 bits
  bool quick;        // every root below 2^24: four rows' runs at a time in single precision
  bool blends;       // the rim changes pixels: its ramp is not 0 (radius up to about 65 px)
};

// Rows top..bottom - 1 of a surface of that width: the ground first when `ground` is set, then
// discs[0..count) in that order, each set up for those rows only.
void paintRows(uint32_t* pixels, int32_t width, int32_t top, int32_t bottom, const uint32_t* ground,
               const DiscRows* discs, uint32_t count);
// Every row of one disc.
void paintDisc(const DiscRows& d, uint32_t* pixels, int32_t width);
