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

}  // namespace sdlbackend
