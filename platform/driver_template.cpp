// A new display's driver starts as this file: every function a driver supplies, one line each,
// answering as a display that can do nothing does. It is built with the program (and linked
// into nothing), so that it always matches platform/driver.h.
//
// LIMITATIONS: a driver refuses what its display lacks; the model never emulates it.
// CONFIGURATION: none here; a driver reads its own (SDL's hints, its environment).
// DEPENDENCIES: platform/driver.h, and whatever library the display speaks through.
//
//   open, close         the display: opened at the first window, closed at the model's end
//   display             its depth, refresh rate, largest bitmap, other programs' windows
//   createWindow ...    a system window made (or another program's taken), destroyed, shown,
//                       raised or fullscreen, placed, measured, hidden, in step with the refresh
//   nextEvent           close, size, paint, key, text, mouse, gone, frame, quit; waiting up to a
//                       time
//   present             a block of a 32-bit picture into a window's client
//   newPixels ...       memory the display shows without a copy, its end, the wait for reads
//   nanoseconds, sleep  a monotonic clock, and sleeping
//   openFace ...        an outline face at a size, its end, a glyph's bitmap, its kerning pairs
//   messageBox          the message box, or its line where none can be shown
//   takeLoop            the main loop run by the display's host, or refused
#include "platform/driver.h"

namespace {

bool refuse(std::string* why) { return why->assign("not available on this target."), false; }

bool open(std::string* problem) { return refuse(problem); }
void close() {}
PlDisplayInfo display() { return PlDisplayInfo{32, 0, 0, false}; }
bool createWindow(PlWindow, const PlWindowPlan&, std::string* problem) { return refuse(problem); }
void destroyWindow(PlWindow) {}
void showWindow(PlWindow, PlShow) {}
void placeWindow(PlWindow, const PlRect&) {}
PlFrame frame(PlWindow) { return PlFrame{PlRect{0, 0, 0, 0}, 0, 0, true, false}; }
bool nextEvent(PlEvent*, uint32_t) { return false; }
bool present(PlWindow, const PlPicture&, const PlRect&, int32_t, int32_t) { return false; }
void* newPixels(int32_t, int32_t, uint32_t**) { return nullptr; }
void freePixels(void*) {}
void settle() {}
int64_t nanoseconds() { return 0; }
void sleep(uint32_t) {}
PlFace openFace(const PlLogFont&, std::string* problem) { return refuse(problem), nullptr; }
void closeFace(PlFace) {}
uint32_t glyph(PlFace, uint32_t, const PlMat2&, PlGlyphMetrics*, uint32_t, void*) { return ~0u; }
void kerningPairs(PlFace, std::vector<PlKerningPair>* pairs) { pairs->clear(); }
void messageBox(PlWindow, const char*, const char*, uint32_t) {}
bool takeLoop(bool (*)(void*), void*) { return false; }

}  // namespace

extern const PlDriver plTemplateDriver = {
    "template",  open,    close,     display,   createWindow, destroyWindow, showWindow,
    placeWindow, frame,   nextEvent, present,   newPixels,    freePixels,    settle,
    nanoseconds, sleep,   openFace,  closeFace, glyph,        kerningPairs,  messageBox,
    takeLoop,
};
