// The thread's message queue and the system's windows: window classes, creation, painting,
// device contexts of windows, icons and cursors, the last error and the message box.
#pragma once

#include "platform/types.h"

// C linkage: the seam has C names, which tests can wrap when they link.
extern "C" {

// The thread's message queue.
struct PlMessage {
  PlWindow window;
  uint32_t message;
  PlWParam first;
  PlLParam second;
  uint32_t time;
  PlPoint point;
};
// Takes (or looks at) one message. window null: any window of the thread. filterMin and
// filterMax 0: any message; otherwise only numbers in [filterMin, filterMax].
bool plPeekMessage(PlMessage* out, PlWindow window, uint32_t filterMin, uint32_t filterMax,
                   uint32_t removeFlag);
bool plTranslateMessage(const PlMessage* message);
PlResult plDispatchMessage(const PlMessage* message);
bool plPostMessage(PlWindow window, uint32_t message, PlWParam first, PlLParam second);
// Waits until the thread's queue holds a message (input and paints included) or timeoutMs have
// passed, as MsgWaitForMultipleObjects waits for any input; true when a message waits. On a
// display where no event comes by itself (headless) it answers at once.
bool plWaitMessage(uint32_t timeoutMs);
void plPostQuitMessage(int32_t exitCode);

// Windows.
struct PlWindowClass {
  uint32_t style;
  PlWindowProc procedure;
  int32_t classExtra;
  int32_t windowExtra;
  PlInstance instance;
  PlIcon icon;
  PlCursor cursor;
  PlGdiObject background;
  const char* menuName;
  const char* className;
};
uint16_t plRegisterClass(const PlWindowClass* windowClass);  // class atom, 0 on failure

PlWindow plCreateWindow(uint32_t exStyle, const char* className, const char* caption,
                        uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                        PlWindow parent, void* menu, PlInstance instance, void* param);
// A window that another program made, named by its system id (an X11 window id), made a window
// of the class, as a window is subclassed: its messages (size changes, paints, its end) go to
// the class's procedure, and its size is followed. The program never shows, moves or destroys
// it: plDestroyWindow only lets it go, and its going away destroys it as a close does. Id 0
// names the desktop's own window: the root window, or the one a screensaver framework hands its
// programs in XSCREENSAVER_WINDOW. Null, with the last error set, for no such window or a
// display without windows of other programs to draw into (Wayland).
PlWindow plAttachWindow(const char* className, uint64_t systemId);
intptr_t plSetWindowUserData(PlWindow window, intptr_t value);  // returns the previous value
intptr_t plGetWindowUserData(PlWindow window);
PlResult plDefWindowProc(PlWindow window, uint32_t message, PlWParam first, PlLParam second);
bool plShowWindow(PlWindow window, int32_t command);  // true if it was visible before
bool plSetForegroundWindow(PlWindow window);
bool plMoveWindow(PlWindow window, int32_t x, int32_t y, int32_t width, int32_t height,
                  bool repaint);
// Makes the window cover its whole screen without a frame, or puts it back in the outer
// rectangle and frame it had; the client's new size comes as WM_SIZE. False for no window and
// for another program's window, which its owner sizes.
bool plSetWindowFullscreen(PlWindow window, bool fullscreen);
// Whether nothing of the window can be seen now, as far as the display tells: not shown,
// minimised, or wholly covered. True for no window.
bool plIsWindowHidden(PlWindow window);
bool plDestroyWindow(PlWindow window);
bool plIsWindow(PlWindow window);
bool plGetWindowRect(PlWindow window, PlRect* rect);  // outer rectangle, screen coordinates
bool plGetClientRect(PlWindow window, PlRect* rect);  // (0, 0, client width, client height)

struct PlPaint {
  PlDC dc;
  bool erase;
  PlRect paint;  // the rectangle to repaint
};
PlDC plBeginPaint(PlWindow window, PlPaint* paint);
bool plEndPaint(PlWindow window, const PlPaint* paint);

PlDC plGetDC(PlWindow window);  // null window: the screen
int32_t plReleaseDC(PlWindow window, PlDC dc);

PlIcon plLoadApplicationIcon();
PlCursor plLoadArrowCursor();
PlGdiObject plGetStockWhiteBrush();
bool plDestroyIcon(PlIcon icon);

uint32_t plGetLastError();
void plSetLastError(uint32_t code);
// The system's text for an error code, or null when it has none. Free with plFreeText.
char* plFormatSystemMessage(uint32_t flags, uint32_t code, uint32_t language);
void plFreeText(char* text);
int32_t plMessageBox(PlWindow owner, const char* text, const char* caption, uint32_t style);

}  // extern "C"
