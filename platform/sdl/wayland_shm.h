// Windows of SDL's Wayland driver shown through wl_shm buffers of the backend's own, attached to
// SDL's own wl_surface (wayland_shm.cpp), for present.cpp, which picks the way each window is
// shown.
#pragma once

#include <SDL.h>

#include "platform/driver.h"

namespace sdlbackend {

// Makes the window one shown through wl_shm buffers; false, with nothing kept, when SDL's driver
// is not Wayland or the compositor offers no wl_shm to this program.
bool shmWindow(SDL_Window* window);
void unshmWindow(SDL_Window* window);
bool shownThroughShm(SDL_Window* window);
// Copies the block `source` of the picture to (x, y) of a free buffer of the window's size,
// which the surface then shows; false when no buffer could be had for it (this picture is lost)
// or the window is not shown through wl_shm.
bool presentShm(SDL_Window* window, const PlPicture& picture, const PlRect& source, int32_t x,
                int32_t y);

}  // namespace sdlbackend
