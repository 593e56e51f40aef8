// The headless driver's settings: the frame its windows get and the size of its screen. Its
// display is memory: windows are rectangles, presents show nothing anywhere, glyphs are drawn by
// rule, and no event ever comes by itself.
#pragma once

#include <cstdint>

namespace headless {

// The frame thickness given to framed windows made from now on: the client is the outer
// rectangle less these (defaults 8, 31, 8, 8, as an ordinary desktop frame with a caption bar).
// Popup windows have no frame.
void setFrameInsets(int32_t left, int32_t top, int32_t right, int32_t bottom);
// The screen a fullscreen window covers (default 1920 x 1080).
void setScreenSize(int32_t width, int32_t height);

}  // namespace headless
