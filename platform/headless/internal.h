// Shared by the files of the headless backend: the call record, forced failures, the last
// error, and the reset hooks each file registers.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/headless/headless.h"

namespace headless {
namespace internal {

void record(const char* name, std::initializer_list<int64_t> args, const char* text = nullptr);
// True when a forced failure applies to this call; it then sets the last error.
bool shouldFail(const char* name);
void setLastError(uint32_t code);
uint32_t lastError();

// Each file registers a function that puts its state back to the start; reset() calls them all.
struct ResetHook {
  explicit ResetHook(void (*fn)());
};

// The window procedure of a window (windows.cpp), null for none or a destroyed window.
PlWindowProc procedureOf(PlWindow window);

}  // namespace internal
}  // namespace headless

namespace headless {
namespace internal {

// Device contexts of windows (gdi.cpp): a DC that draws into the window's client pixels.
PlDC makeWindowDC(PlWindow window);
void releaseWindowDC(PlDC dc);

// The client pixels of a window (windows.cpp): 0x00RRGGBB words, row 0 at the top; false for a
// window that does not exist.
bool clientPixels(PlWindow window, std::vector<uint32_t>** pixels, int32_t* width, int32_t* height);

}  // namespace internal
}  // namespace headless

namespace headless {
namespace internal {

// Fonts (text.cpp) keep their own records and the font selected in each DC, apart from the DC's
// bitmap. gdi.cpp routes to them: plSelectObject of an object for which isFont is true answers
// selectFont(dc, object) (the DC's previous font, or null) and leaves the DC's bitmap alone;
// plDeleteObject of a font answers deleteFont(object); plReleaseDC and plDeleteDC call
// forgetDC(dc); liveGdiObjects counts liveFonts() too.
bool isFont(PlGdiObject object);
PlGdiObject selectFont(PlDC dc, PlGdiObject font);
bool deleteFont(PlGdiObject font);
void forgetDC(PlDC dc);
int32_t liveFonts();
// The font selected in a DC, null when none.
PlGdiObject selectedFont(PlDC dc);

}  // namespace internal
}  // namespace headless
