// The picture as the canvas takes it: 0x??RRGGBB words become the bytes red, green, blue and
// 255, so that the page shows the pixels' colour with full alpha (the ground's alpha byte is
// the bitmap's, not the page's).
#pragma once

#include <cstddef>
#include <cstdint>

void webOpaqueRgba(const uint32_t* words, uint32_t* rgba, size_t count);
