// What a display driver supplies: the few things only a display can do, as intents. The desktop
// model (platform/desktop/) is written once over this table: window classes and procedures, the
// queue and its order, painting, device contexts, DIB sections, fonts as drawing objects and the
// last error live there, and a driver knows none of them. A driver fills the table and leaves
// nothing out; what its display cannot do it refuses (false, null, no event), as
// platform/driver_template.cpp shows line by line. Drivers: platform/headless (in memory),
// platform/sdl (SDL2 with X11's shared images and palette screens, FreeType and fontconfig),
// platform/web (a page's canvas, compiled to WebAssembly).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text.h"
#include "platform/types.h"

// What the display is: bits per pixel of its screen (32 before it is open), its refresh rate
// in hertz (0: unknown), the largest bitmap in bytes its pictures may come from (0: as large as
// memory allows), and whether windows of other programs can be drawn into (see PlWindowPlan).
struct PlDisplayInfo {
  int32_t depth;
  int32_t refreshHz;
  int64_t largestBitmap;
  bool otherWindows;
};

// A system window as the model asks for it: the outer rectangle on the screen, frame or none.
// A foreign window is not made: it is the window of another program that `systemId` names (an
// X11 window id; 0: the desktop's own, the root window or the one a screensaver framework hands
// its programs), which its owner keeps showing, moving and sizing; the driver follows its size,
// tells its end (Gone), and only lets it go when it is destroyed. The rectangle and frame fields
// do not apply to it.
struct PlWindowPlan {
  const char* caption;
  PlRect outer;
  bool popup;       // no frame, no caption bar
  bool resizable;   // a frame the user can size
  bool toolWindow;  // not shown in task bars
  bool paced;       // its presents keep the display's pace: see present
  bool foreign;
  uint64_t systemId;
};

// Where a window is and how it shows: its outer rectangle on the screen, the size of its client
// area, whether nothing of it can be seen (minimised, wholly covered, or left undrawn by the
// compositor), and whether its presents wait for the display's refresh themselves (a vertical
// sync), so that the model need not.
struct PlFrame {
  PlRect outer;
  int32_t clientWidth, clientHeight;
  bool hidden;
  bool synced;
};

// Fullscreen: the window covers its screen without a frame; Windowed: back in the outer
// rectangle and frame it had.
enum class PlShow : int32_t { Hide, Normal, Minimize, Maximize, Raise, Fullscreen, Windowed };

// What happened on the display, as the desktop's events. (X11's headers name some of its own
// events as macros, so these names keep clear of them.)
enum class PlEventKind : int32_t {
  Close,      // the user or the window manager asks the window to close
  Size,       // the client area may have a new size (the model asks frame())
  Paint,      // `rect` of the client must be painted again
  Key,        // `key` (a virtual-key code) went down or up
  Text,       // `text` (UTF-8) was typed
  Mouse,      // the mouse moved to (x, y) of the client
  Gone,       // another program destroyed the window
  Frame,      // the display asks for the window's next picture (a compositor's frame callback)
  Quit,       // the program is asked to end (a termination signal): before anything else
};
struct PlEvent {
  PlEventKind kind;
  PlWindow window;
  PlRect rect;
  uint32_t key;
  bool down, repeat, alt, control, shift;
  int32_t x, y;
  uint32_t buttons;  // bit 0 left, bit 1 right, bit 2 middle
  char text[32];
};

// Rows of 32-bit pixels (blue, green, red, unused bytes): `top` is the picture's row 0, rows
// `pitch` words apart (negative for rows bottom-up in memory). `shared` is what newPixels gave
// for this memory, or null.
struct PlPicture {
  const uint32_t* top;
  ptrdiff_t pitch;
  int32_t width, height;
  void* shared;
};

typedef struct PlFace_* PlFace;  // an outline face at a size

struct PlDriver {
  const char* name;
  // The display: opened at the first window, closed at the model's shutdown.
  bool (*open)(std::string* problem);
  void (*close)();
  PlDisplayInfo (*display)();
  // Windows, named by the model's handles.
  bool (*createWindow)(PlWindow window, const PlWindowPlan& plan, std::string* problem);
  void (*destroyWindow)(PlWindow window);
  void (*showWindow)(PlWindow window, PlShow how);
  void (*placeWindow)(PlWindow window, const PlRect& outer);
  PlFrame (*frame)(PlWindow window);
  // The next event, waiting up to timeoutMs for one; false when none came in that time, or at
  // once from a display on which no event can come by itself. A termination signal ends the
  // wait (Quit).
  bool (*nextEvent)(PlEvent* event, uint32_t timeoutMs);
  // Shows the block `source` of the picture at (x, y) of the window's client; the model has
  // clipped it to both. The picture may be written again once settle() has returned. A paced
  // window's presents come one per display refresh: the model waits before each for the
  // refresh (on the display's rate, or until a Frame event) unless the frame says `synced`.
  bool (*present)(PlWindow window, const PlPicture& picture, const PlRect& source, int32_t x,
                  int32_t y);
  // Zeroed pixel memory for a width x height bitmap that the display can show without a copy:
  // its handle, or null when the model's own memory will do. freePixels gives it back.
  void* (*newPixels)(int32_t width, int32_t height, uint32_t** pixels);
  void (*freePixels)(void* shared);
  // Returns once the display has read every picture presented so far.
  void (*settle)();
  // Time: a monotonic clock and sleeping.
  int64_t (*nanoseconds)();
  void (*sleep)(uint32_t milliseconds);
  // Text: a face for the request, its glyphs in the 17-level gray format (as
  // plGetGlyphOutline) and its kerning pairs.
  PlFace (*openFace)(const PlLogFont& request, std::string* problem);
  void (*closeFace)(PlFace face);
  uint32_t (*glyph)(PlFace face, uint32_t code, const PlMat2& transform,
                    PlGlyphMetrics* metrics, uint32_t bufferSize, void* buffer);
  void (*kerningPairs)(PlFace face, std::vector<PlKerningPair>* pairs);
  // The message box: shown, or said where none can be.
  void (*messageBox)(PlWindow owner, const char* text, const char* caption, uint32_t style);
  // The main loop, where the display's host runs it: a host that must get control back between
  // passes (a page, whose display refresh calls them) calls pass(context) from then on until it
  // answers false, and this does not return to its caller. False at once from a display
  // without a loop of its own: the model loops itself.
  bool (*takeLoop)(bool (*pass)(void* context), void* context);
};

// The driver the program was linked with; each driver library defines it.
extern const PlDriver plLinkedDriver;
// The driver the model talks to: plLinkedDriver, or the one given to plUseDriver (a test's
// wrapper around it). Given before anything is made.
const PlDriver& plDriver();
void plUseDriver(const PlDriver* driver);
