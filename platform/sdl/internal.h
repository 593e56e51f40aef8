// Shared by the files of the SDL2 driver: the display's windows, video start-up, presenting,
// X11's specifics, the termination signals and the key table.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/driver.h"

namespace sdlbackend {

// ---- video (video.cpp) ------------------------------------------------------------------------
// Starts SDL's video on first need. Refuses the offscreen and dummy drivers unless the user
// chose a driver with SDL_VIDEODRIVER, so that the program never runs invisibly. On failure
// `problem` says why.
bool startVideo(std::string* problem);
bool videoStarted();
void stopVideo();

// ---- presenting (present.cpp) -----------------------------------------------------------------
// The pixels a window shows: rows `pitch` bytes apart in SDL's pixel format `format`
// (SDL_PIXELFORMAT_INDEX8: colour-map entries, see mapToPalette).
struct Canvas {
  uint8_t* pixels;
  int pitch;
  int width, height;
  uint32_t format;
};
// Chooses, once video is up, how windows of this driver and screen get their pixels shown.
void choosePresenting();
// Readies a new window's way to the screen; false, with the reason, when there is none.
bool preparePresenting(SDL_Window* window, std::string* problem);
void endPresenting(SDL_Window* window);
// Bits per pixel of the screen the last window was made on (32 before the first window).
int32_t screenDepth();
bool windowCanvas(SDL_Window* window, Canvas* canvas);
// Shows a rectangle of the window's canvas on the screen.
void showCanvas(SDL_Window* window, const SDL_Rect& rect);
// `count` pixels of 32 bits (blue, green, red, unused bytes) as the nearest colour-map entries.
void mapToPalette(const uint8_t* from, uint8_t* to, int32_t count);
bool present(PlWindow window, const PlPicture& picture, const PlRect& source, int32_t x,
             int32_t y);

// ---- windows (windows.cpp) --------------------------------------------------------------------
bool createWindow(PlWindow window, const PlWindowSpec& spec, std::string* problem);
void destroyWindow(PlWindow window);
void showWindow(PlWindow window, PlShow how);
void placeWindow(PlWindow window, const PlRect& outer);
PlFrame frame(PlWindow window);
SDL_Window* sdlWindowOf(PlWindow window);  // null for none
PlWindow windowById(uint32_t sdlId);       // null for none
void destroyAllWindows();
// Each window that another client destroyed, once.
bool nextGoneWindow(PlWindow* window);

// ---- events (events.cpp) ----------------------------------------------------------------------
bool nextEvent(PlEvent* event, uint32_t timeoutMs);
void forgetEvents();

// ---- X11 (x11.cpp) ------------------------------------------------------------------------------
// Before SDL's video starts: makes SDL use the screen that DISPLAY names.
void honourX11Screen();
// Watches the connection of an SDL window's display (the first call sets the error handlers) and
// the window itself; its X11 id, or 0 when SDL's driver is not X11.
unsigned long watchX11Window(SDL_Window* window);
// Whether a request on the window failed because it no longer exists.
bool x11WindowGone(unsigned long id);
// SDL_DestroyWindow, also for a window whose X11 window (id) is gone.
void destroySdlWindow(SDL_Window* window, unsigned long id);

// ---- text (text.cpp) --------------------------------------------------------------------------
PlFace openFace(const PlLogFont& request, std::string* problem);
void closeFace(PlFace face);
uint32_t glyph(PlFace face, uint32_t code, const PlMat2& transform, PlGlyphMetrics* metrics,
               uint32_t bufferSize, void* buffer);
void kerningPairs(PlFace face, std::vector<PlKerningPair>* pairs);
// After the faces: stops FreeType, and fontconfig when it was used.
void shutdownText();

// ---- keys (keys.cpp) --------------------------------------------------------------------------
// The virtual-key code of an SDL key, 0 for none.
uint8_t virtualKeyOf(SDL_Keycode key);

}  // namespace sdlbackend
