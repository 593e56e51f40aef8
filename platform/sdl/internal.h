// Shared by the files of the SDL2 backend: the window records, device contexts and drawing
// objects, video start-up, the last error with its detail, and the key and code-page tables.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace sdlbackend {

// Sets the last error; the detail (e.g. SDL's own reason) is appended to the code's text.
void fail(uint32_t code, const std::string& detail = std::string());

// ---- video (video.cpp) ------------------------------------------------------------------------
// Starts SDL's video on first need. Refuses the offscreen and dummy drivers unless the user
// chose a driver with SDL_VIDEODRIVER, so that the program never runs invisibly. On failure
// `problem` says why.
bool startVideo(std::string* problem);
bool videoStarted();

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
// Readies a new window's way to the screen; false, with the reason, when there is none.
bool preparePresenting(SDL_Window* window, std::string* problem);
void endPresenting(SDL_Window* window);
// Bits per pixel of the screen the last window was made on (32 before the first window).
int32_t screenDepth();
bool windowCanvas(SDL_Window* window, Canvas* canvas);
// Shows a rectangle of the window's canvas on the screen, at the pace the swap interval asks for.
void showCanvas(SDL_Window* window, const SDL_Rect& rect);
// Whether the window's presents wait for the display's vertical sync themselves (SDL's renderer
// with its vsync in effect).
bool presentsInStep(SDL_Window* window);
// `count` pixels of 32 bits (blue, green, red, unused bytes) as the nearest colour-map entries.
void mapToPalette(const uint8_t* from, uint8_t* to, int32_t count);

// ---- pace (pace.cpp) ---------------------------------------------------------------------------
// Before a present: waits for the window's next deadline while taking messages, unless the swap
// interval is 0 or the present waits for the vertical sync itself.
void paceShow(SDL_Window* window);
void forgetPace(SDL_Window* window);
// Whether presents are paced (a swap interval of 1).
bool pacedPresents();

// ---- Wayland frames (wayland_frames.cpp) --------------------------------------------------------
// A Wayland window's presents are paced by the compositor's frame callbacks (no-ops elsewhere).
void watchWaylandFrames(SDL_Window* window);
void forgetWaylandFrames(SDL_Window* window);
bool waylandPaced(SDL_Window* window);
// Whether the compositor has asked for the next frame: the callback asked for at the last
// present has come (true before the first present).
bool waylandFrameAsked(SDL_Window* window);
// Asks for the callback of the frame after the present that follows.
void askForWaylandFrame(SDL_Window* window);
// Whether the last callback has stayed unsent long after its frame: nothing of it is shown.
bool waylandFrameOverdue(SDL_Window* window);
// The file descriptor of the Wayland connection of the windows watched so far; -1 before.
int waylandConnectionFd();

// ---- windows (windows.cpp) --------------------------------------------------------------------
struct Window {
  PlWindow handle;
  SDL_Window* sdl;
  uint32_t sdlId;
  PlWindowProc procedure;
  intptr_t userData;
  PlRect outer;  // the outer rectangle asked for, applied once the frame is known
  bool visible;
  bool framed;  // the client has been fitted into the outer rectangle's frame
  bool destroying;
  PlRect invalid;  // the part of the client waiting for WM_PAINT; empty when none
  int32_t reportedWidth, reportedHeight;  // client size last given in WM_SIZE
  unsigned long xWindow;                  // the X11 window; 0 on other drivers
  bool obscured = false;  // wholly covered by other windows, as the X server last told
};
Window* findWindow(PlWindow window);  // null for none or a destroyed window
// The procedure for a new window of the class, once video is up; null, with the last error
// set, for no such class or no display.
PlWindowProc procedureForWindow(const char* className);
// Readies an SDL window to present and gives it its handle and record; null, with the last
// error set and the SDL window destroyed, when it could never show its picture.
PlWindow addWindow(SDL_Window* sdl, PlWindowProc procedure, const PlRect& outer, bool visible,
                   bool framed);
Window* findWindowById(uint32_t sdlId);
Window* findWindowByX11(unsigned long xWindow);
// The first window, in creation order, with a pending paint that `window` (null: any) admits.
Window* windowToPaint(PlWindow window);
void invalidateClient(Window* window);
// Reports a changed client size: WM_SIZE sent at once (send) or queued, and the whole client
// invalidated. Nothing when the size is the one last reported.
void noteClientSize(Window* window, bool send);
void destroyAllWindows();
// Destroys, as after a close, every window that another client destroyed.
void destroyWindowsGone();
// Whether a window that another client destroyed waits for that.
bool anyWindowGone();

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
// The file descriptor of the X11 connection of the windows watched so far; -1 before the first.
int x11ConnectionFd();
// A window-manager event of SDL's X11 driver: the window's visibility is noted (obscured), and
// the end of a window of another program.
void noteX11Event(const SDL_SysWMmsg& message);
// Whether a request on the window failed because it no longer exists.
bool x11WindowGone(unsigned long id);
// SDL_DestroyWindow, also for a window whose X11 window (id) is gone.
void destroySdlWindow(SDL_Window* window, unsigned long id);

// ---- Wayland (wayland.cpp) ----------------------------------------------------------------------
// Keeps the compositor's connection of an SDL window, when SDL's driver is Wayland.
void watchWaylandWindow(SDL_Window* window);
// When the connection to the compositor is lost (its socket hung up, or the connection failed),
// ends the process with one line naming the display and code 1; SDL does not tell it apart from
// a quit, when it tells it at all.
void endIfWaylandLost();

// ---- queue (queue.cpp) ------------------------------------------------------------------------
// Takes what the system has for the queue; true when a message must be handled at once: a
// termination signal, a quit request, or a posted one (a close, a size change).
bool takeUrgentMessages();
// Sleeps until `deadline` (seconds of SDL's counter) at most: sooner when the display's
// connection has something for the queue or a termination signal comes.
void sleepForMessages(double deadline);
void queueMessage(PlWindow window, uint32_t message, PlWParam first, PlLParam second);
void dropMessagesOf(PlWindow window);
// A sign of life for the deadline a termination signal set: the program still gets on.
void noteProgress();
// Calls off the deadline a termination signal set: nothing waits on the display any more.
void endSignalDeadline();

// ---- drawing objects and device contexts (gdi.cpp) ----------------------------------------------
enum class GdiKind { Bitmap, Font, Brush };
struct GdiObject {
  explicit GdiObject(GdiKind k) : kind(k) {}
  virtual ~GdiObject() = default;
  GdiKind kind;
};
enum class DcKind { Screen, Window, Memory };
struct Dc {
  DcKind kind;
  PlWindow window;                         // DcKind::Window only
  std::shared_ptr<GdiObject> selected[3];  // by GdiKind
  int32_t backgroundMode;
};
Dc* findDc(PlDC dc);
PlDC makeWindowDc(PlWindow window);
PlGdiObject addObject(std::shared_ptr<GdiObject> object);  // registers it and gives its handle
void releaseAllObjects();

// ---- text (text.cpp) --------------------------------------------------------------------------
// After the drawing objects: stops FreeType, and fontconfig when it was used.
void shutdownText();

// ---- keys and code page (keys.cpp, codepage.cpp) ------------------------------------------------
// A key event as WM_KEYDOWN, WM_SYSKEYDOWN or WM_KEYUP with its virtual-key code and key flags.
void keyMessage(const SDL_KeyboardEvent& key, uint32_t* message, PlWParam* virtualKey,
                PlLParam* flags);
// The character TranslateMessage makes of a key that types no text (Enter, Tab, Escape,
// Backspace, Ctrl+letter), or 0.
uint32_t controlCharacter(PlWParam virtualKey, uint16_t modifiers);
// The ANSI code page (1252): Unicode of a byte, 0 when the byte has none; byte of a code
// point, -1 when the page has none.
uint32_t ansiToUnicode(uint8_t byte);
int32_t unicodeToAnsi(uint32_t codePoint);

}  // namespace sdlbackend
