// Windows on X screens of 15 to 24 bits shown through MIT-SHM images of the backend's own
// (shared_images.cpp), for present.cpp, which picks the way each window is shown.
#pragma once

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "platform/sdl/internal.h"

namespace sdlbackend {

// Makes the window one shown through a shared image; false, with nothing kept, when the display
// offers no shared memory to this program.
bool shareWindow(SDL_Window* window, const SDL_SysWMinfo& info,
                 const XWindowAttributes& attributes);
void unshareWindow(SDL_Window* window);
bool sharedWindow(SDL_Window* window);  // whether the window is shown through a shared image
// The image at the window's size, once the server has taken the pixels of the last put; false
// for a window not shown so, which includes one whose new image could not be made.
bool sharedCanvas(SDL_Window* window, Canvas* canvas);
// Queues the put of the rectangle; false for a window not shown through a shared image.
bool showShared(SDL_Window* window, const SDL_Rect& rect);

// Bitmaps whose pixel memory is an image of the kind the windows are shown with: null when no
// window is shown so yet, or the image would not keep the bitmap's layout.
void* newSharedPixels(int32_t width, int32_t height, uint32_t** pixels);
void freeSharedPixels(void* shared);
// Queues the put of the block straight from the bitmap's own image; false (nothing done) when
// the picture is not such a bitmap or the window is not shown through a shared image of its kind.
bool presentShared(SDL_Window* window, const PlPicture& picture, const PlRect& source, int32_t x,
                   int32_t y);
// Returns once the server has read every put from a bitmap's image.
void settleShared();
// Before the display closes: every bitmap's image goes.
void forgetShared();

}  // namespace sdlbackend
