// kxWindow: one top-level system window of the class "kxWindow". It routes the window's messages
// to its handlers, owns and paints the drawable shown in it, keeps that drawable sized to the
// client area, counts itself among the live top-level windows and deletes itself when its system
// window is destroyed, setting the stop flag when it was the last one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/base.h"
#include "core/rect.h"
#include "platform/types.h"
#include "window/event.h"

class kxDrawable;
class kxString;
class kxWindow;

// Live counted (non-popup) windows.
extern volatile int32_t kxWindowCount;

// The application icon of both window classes, loaded on first need and kept for the process.
PlIcon kxApplicationIcon();

// Gives the window's client area width x height by moving its outer rectangle, whose frame stays
// as it is: WM_SIZE follows at once. For the tools that show frames of a chosen size.
void kxSizeClient(kxWindow& window, int32_t width, int32_t height);

// Registers the class "kxWindow" for the module: the class atom, or 0.
uint16_t RegisterWindowClass(PlInstance instance);

class kxWindow : public kxBaseRef {
 public:
  // The window at the screen origin with an outer size of width x height; the two integers
  // after the caption are not used.
  kxWindow(const char* caption, int32_t unusedX, int32_t unusedY, int32_t width, int32_t height,
           bool popup, bool hidden);
  // The window with the given outer rectangle. The caption is not copied. When the system
  // window cannot be made, the "Error" box is shown and the object lives on without one.
  kxWindow(const char* caption, const kxRect& rect, bool popup, bool hidden);
  // Wraps a system window that another program made (plAttachWindow): its messages come here
  // and it counts as a top-level window, but it is never shown or moved from here, and deleting
  // the object only lets it go. Without a window (null) the object lives on without one.
  explicit kxWindow(PlWindow foreign);
  kxWindow(const kxWindow&) = delete;
  kxWindow& operator=(const kxWindow&) = delete;

  // Windows are made in memory from the framework allocator and give it back when deleted.
  static void* operator new(size_t, void* where) noexcept { return where; }
  static void operator delete(void* block) noexcept;

  virtual ~kxWindow();
  // Moves the system window to the outer rectangle and remembers it. Returns 0.
  virtual int32_t MoveToRect(const kxRect& rect);
  // The message handler: kxHandled, kxDefault or a value for the system.
  virtual PlResult HandleMessage(uint32_t message, PlWParam first, PlLParam second);
  // Frame dragging by the mouse; kxDefault to everything while the frame-drag mode is off.
  virtual PlResult HandleFrameMouse(uint32_t message, PlWParam first, PlLParam second);
  // Key messages; kxDefault.
  virtual PlResult HandleEvent(const kxEvent& event);

  // The procedure of the class "kxWindow".
  static PlResult WindowProc(PlWindow window, uint32_t message, PlWParam first, PlLParam second);

  // Attaches a drawable (owned from now on), destroying the one it replaces; with fit, sizes it
  // to the client area and presents it. 0, or what FitDrawable answered.
  int32_t SetDrawable(kxDrawable* drawable, bool fit);
  // Sizes the drawable to the client area and presents it when that is not empty; 0, or 4
  // without a drawable.
  int32_t FitDrawable();
  // Sizes the drawable to a client of width x height. Returns 0.
  int32_t LayoutClient(int32_t width, int32_t height);
  // The outer or client rectangle; the whole-area rectangle without a system window.
  kxRect WindowRect() const;
  kxRect ClientRect() const;
  // Shows the window normally: whether it was visible before; 0 without a system window.
  int32_t Show();
  // Brings the window to the foreground. Returns 0.
  int32_t BringToFront();
  // Sets, changes or removes the window's notification-area icon. The icon handle is taken
  // over and destroyed. 0 when the shell accepted the request, 1 when it refused it.
  int32_t SetTrayIcon(const kxString& text, PlIcon icon, bool remove);
  // Shows the system's text for the last error in the "Error" box.
  static void ShowLastError();

  PlWindow SystemWindow() const { return systemWindow; }
  kxDrawable* Drawable() const { return drawable; }
  bool Counted() const { return counted; }
  bool Wrapping() const { return wrapping; }

 private:
  // The last steps of the system window's life: stop flag, icon, count, drawable, the object.
  PlResult Destroyed();
  PlResult Paint();

  // The fields marked [[maybe_unused]] (sub-classing, frame dragging, status bar and child
  // window) are kept in their place in the window's record; nothing reads them yet.
  [[maybe_unused]] PlWindowProc previousProcedure = nullptr;
  kxRect rect = {0, 0, 0, 0};
  bool popup = false;
  bool counted = false;
  bool wrapping = false;
  bool eraseBackground = false;
  [[maybe_unused]] bool frameDrag = false;
  [[maybe_unused]] int32_t dragState = 0;
  [[maybe_unused]] int32_t cursorZone = 0;
  [[maybe_unused]] PlPoint dragPoint = {0, 0};
  kxDrawable* drawable = nullptr;
  const char* caption = nullptr;
  PlWindow systemWindow = nullptr;
  [[maybe_unused]] PlWindow statusBar = nullptr;
  [[maybe_unused]] PlWindow childWindow = nullptr;
  // Set while the system window's WM_DESTROY deletes the object, so the destructor does not
  // ask for the destruction a second time.
  bool destroying = false;
};
