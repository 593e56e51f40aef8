// Drawing: DIB sections, memory device contexts, block transfers and the palette-display
// drawing of a DIB.
#pragma once

#include "platform/types.h"

// C linkage: the seam has C names, which tests can wrap when they link.
extern "C" {

// Drawing.
struct PlBitmapInfoHeader {
  uint32_t size;  // 40
  int32_t width;
  int32_t height;  // negative: rows top-down
  uint16_t planes;
  uint16_t bitCount;
  uint32_t compression;
  uint32_t sizeImage;
  int32_t xPelsPerMeter;
  int32_t yPelsPerMeter;
  uint32_t clrUsed;
  uint32_t clrImportant;
};
PlGdiObject plCreateDIBSection(PlDC dc, const PlBitmapInfoHeader* info, uint32_t usage,
                               void** bits, void* section, uint32_t offset);
PlDC plCreateCompatibleDC(PlDC dc);  // null: compatible with the screen
PlGdiObject plSelectObject(PlDC dc, PlGdiObject object);  // returns the object replaced
bool plDeleteObject(PlGdiObject object);
bool plDeleteDC(PlDC dc);
bool plBitBlt(PlDC target, int32_t x, int32_t y, int32_t width, int32_t height, PlDC source,
              int32_t sourceX, int32_t sourceY, uint32_t rasterOp);
int32_t plGetDeviceCaps(PlDC dc, int32_t index);
// Returns once the display has read every picture transferred so far: a DIB section's memory
// that the display shows without a copy may be written again after it. True.
bool plGdiFlush();
// How often a window's presents may show a new picture, for the windows made from now on, as
// a swap interval: 1, one present per display refresh (a present waits for the next one, in
// step with the display's vertical sync where it has one, else on a schedule at the display's
// rate, 60 Hz where none is known); 0, every present shows at once. 0 until set. False, and
// nothing changed, for any other value. A display that cannot wait (headless) never waits.
bool plSetSwapInterval(int32_t interval);

PlDrawDib plDrawDibOpen();
bool plDrawDibDraw(PlDrawDib drawDib, PlDC target, int32_t x, int32_t y, int32_t width,
                   int32_t height, const PlBitmapInfoHeader* info, const void* bits,
                   int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                   uint32_t flags);
bool plDrawDibClose(PlDrawDib drawDib);

}  // extern "C"
