// The memory of DIB sections in both backends: cleared to zero, as the desktop system hands it
// out. Large bitmaps are mapped on their own, aligned to 2 MB and marked for huge pages, so that
// drawing down the rows of a large surface, each row pages apart, does not walk the page tables
// at every row.
#pragma once

#include <cstddef>

// `bytes` of zeroed memory; null when there is none.
void* plPixelsAlloc(size_t bytes);
// Gives back memory from plPixelsAlloc of the same size; null is ignored.
void plPixelsFree(void* memory, size_t bytes);
