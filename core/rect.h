// Rectangles of the framework: left, top, right, bottom in pixels, right and bottom exclusive,
// empty when left >= right or top >= bottom. All four members -1 is the whole-area rectangle,
// standing for a whole surface or a window's whole client area.
#pragma once

#include "platform/types.h"

using kxRect = PlRect;

constexpr kxRect kxWholeArea = {-1, -1, -1, -1};

inline bool kxIsWholeArea(const kxRect& r) {
  return r.left == -1 && r.top == -1 && r.right == -1 && r.bottom == -1;
}
inline bool kxIsEmpty(const kxRect& r) { return r.left >= r.right || r.top >= r.bottom; }
