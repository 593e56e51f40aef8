// Shared by the files of the SDL2 driver: the display's windows, video start-up, presenting,
// X11's and Wayland's specifics, the termination signals and the key table.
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

// ---- what stands in the way of a display (display_check.cpp) ----------------------------------
// SDL's drivers that show nothing on a screen ("evdev" is the dummy driver with input).
bool invisibleDriver(const char* name);
// Whether the program refused to start (readyToShow), or SDL_VIDEODRIVER chooses an invisible
// driver after it refused those; the reason when so.
bool refusedStart(std::string* problem);
// Whether libwayland can look for the compositor WAYLAND_DISPLAY names without complaining.
bool waylandReachable();
// Why no display could be opened, after SDL failed with `sdlError` on the driver the user chose
// (null: none): one sentence naming the display and the cause.
std::string noDisplayReason(const std::string& sdlError, const char* chosen);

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
// Readies a new window's way to the screen, paced (one present per display refresh: SDL's
// vertical sync on its renderer, the compositor's frame callbacks on Wayland) or not; false,
// with the reason, when there is none.
bool preparePresenting(SDL_Window* window, bool paced, std::string* problem);
void endPresenting(SDL_Window* window);
// Whether the window's presents wait for the display's vertical sync themselves (SDL's renderer
// with its vsync in effect).
bool presentsInStep(SDL_Window* window);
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
bool createWindow(PlWindow window, const PlWindowPlan& plan, std::string* problem);
void destroyWindow(PlWindow window);
void showWindow(PlWindow window, PlShow how);
void placeWindow(PlWindow window, const PlRect& outer);
PlFrame frame(PlWindow window);
SDL_Window* sdlWindowOf(PlWindow window);  // null for none
PlWindow windowById(uint32_t sdlId);       // null for none
void destroyAllWindows();
// Each window that another client destroyed, once.
bool nextGoneWindow(PlWindow* window);
// What the X server last told of the X11 window's visibility: wholly covered or not.
void noteObscured(unsigned long xWindow, bool obscured);

// ---- windows of other programs (foreign.cpp) --------------------------------------------------
// The X11 window of another program that `systemId` names (0: the desktop's own) as SDL's
// foreign window; null, with the reason, for no such window or a display other than X11.
SDL_Window* attachForeignWindow(uint64_t systemId, std::string* problem);

// ---- events (events.cpp) ----------------------------------------------------------------------
bool nextEvent(PlEvent* event, uint32_t timeoutMs);
// A sign of life for the deadline a termination signal set: the program still gets on.
void noteProgress();
// The connection to the display server (X11 or Wayland), which waits for events sleep on: a
// local server's process is noted, so that a termination signal can tell a stopped server from a
// busy one. -1: the connection is closed.
void noteDisplayConnection(int fd);
// Calls off the deadline a termination signal set: nothing waits on the display any more.
void endSignalDeadline();

// ---- X11 (x11.cpp) ------------------------------------------------------------------------------
// Before SDL's video starts: makes SDL use the screen that DISPLAY names. The connection it opens
// to learn that stays open until SDL has made its own (closeX11Probe): an X server whose only
// client leaves resets, and a connection made during the reset fails.
void honourX11Screen();
void closeX11Probe();
// Watches the connection of an SDL window's display (the first call sets the error handlers) and
// the window itself, whose changes of visibility then come as SDL's window-manager events; its
// X11 id, or 0 when SDL's driver is not X11.
unsigned long watchX11Window(SDL_Window* window);
// A window-manager event of SDL's X11 driver: the window's visibility is noted (noteObscured),
// and the end of a window of another program.
void noteX11Event(const SDL_SysWMmsg& message);
// Whether a request on the window failed because it no longer exists.
bool x11WindowGone(unsigned long id);
// SDL_DestroyWindow, also for a window whose X11 window (id) is gone.
void destroySdlWindow(SDL_Window* window, unsigned long id);

// ---- Wayland (wayland.cpp) ----------------------------------------------------------------------
// Keeps the compositor's connection of an SDL window, when SDL's driver is Wayland.
void watchWaylandWindow(SDL_Window* window);
// Before a window is hidden or destroyed: takes the compositor's answers to what was asked so
// far (the activation SDL asks for when it raises a window among them) while the window still
// has its role. Sway 1.7 drops the connection when a surface is activated after its role is gone.
void settleWaylandWindow();
// When the connection to the compositor is lost (its socket hung up, or the connection failed),
// ends the process with one line naming the display and code 1; SDL does not tell it apart from
// a quit, when it tells it at all.
void endIfWaylandLost();

// ---- Wayland frame callbacks (wayland_frames.cpp) ---------------------------------------------
// A paced Wayland window's presents follow the compositor's frame callbacks (no-ops elsewhere).
void watchWaylandFrames(SDL_Window* window);
void forgetWaylandFrames(SDL_Window* window);
bool waylandPaced(SDL_Window* window);
// Before a present: asks for the callback of the frame after it.
void askForWaylandFrame(SDL_Window* window);
// Each window whose callback came since it was asked for, once.
bool nextWaylandFrame(SDL_Window** window);
// Whether the last callback has stayed unsent long after its frame: nothing of it is shown.
bool waylandFrameOverdue(SDL_Window* window);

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
