// The headless window manager: window classes, windows kept as records in memory (styles, outer
// and client rectangles, user data, procedure, client pixels, pending paint), the paint cycle,
// and the shell services (error texts, message box, tray, common controls), all recorded.
#include <cstring>
#include <map>
#include <new>
#include <string>

#include "platform/common/error_texts.h"
#include "platform/headless/internal.h"

namespace headless {
namespace {

// A registered class. fields.className points into name of this same record, so a copy of the
// record would still point at the original's text.
struct ClassRecord {
  PlWindowClass fields;
  std::string name;
  uint16_t atom;
};

// One window, kept under its handle until resetWindows. Destroying sets a flag and leaves the
// record, so windowInfo and windowPixels can still answer for a window that is gone.
struct WindowRecord {
  std::string className;
  std::string caption;
  uint32_t style;
  uint32_t exStyle;
  PlRect outer;
  // These stay as they were while the window is fullscreen, which is how plSetWindowFullscreen
  // finds the frame again on the way back.
  PlRect insets;  // frame thickness on each side: left, top, right, bottom
  int32_t clientWidth;
  int32_t clientHeight;
  std::vector<uint32_t> pixels;
  PlWindowProc procedure;
  intptr_t userData;
  PlRect update;  // the client area waiting to be painted; empty when none
  // Set when addUpdate posts WM_PAINT, cleared by plBeginPaint and by the default handling of
  // WM_PAINT. While it is set, further updates only grow the rectangle.
  bool paintQueued;
  bool shownOnce;
  bool visible;
  bool foreground;
  // Set before WM_DESTROY is sent, destroyed after it: between the two the window still takes
  // calls, but a second plDestroyWindow is refused.
  bool destroying;
  bool destroyed;
  bool hidden = false;      // nothing of it can be seen (setWindowHidden)
  bool fullscreen = false;
  PlRect windowedOuter = {0, 0, 0, 0};  // the outer rectangle before fullscreen
};

std::map<std::string, ClassRecord> classes;
uint16_t nextAtom = 0xC000;
// Handles are never reused, not even across reset(), so a stale handle never names a new window.
uintptr_t nextHandle = 0x10000;
// A map, so a reference to one record stays good while others are added, as when a procedure
// creates a window. Clearing it in resetWindows ends every such reference.
std::map<uintptr_t, WindowRecord> records;
// Every handle given out since the last reset, in order of creation, destroyed windows included.
std::vector<PlWindow> created;
std::map<uint64_t, PlRect> foreignWindows;  // by system id: their client rectangles
PlRect frameInsets = {8, 31, 8, 8};
int32_t screenWidth = 1920, screenHeight = 1080;
std::vector<TrayRequest> trays;
std::vector<MessageBoxRecord> boxes;

// Stock handles of the desktop: fixed values that no object of the backend takes.
PlIcon const kApplicationIcon = reinterpret_cast<PlIcon>(uintptr_t{0x7F00});
PlCursor const kArrowCursor = reinterpret_cast<PlCursor>(uintptr_t{0x7F01});
PlGdiObject const kWhiteBrush = reinterpret_cast<PlGdiObject>(uintptr_t{0x7F02});

// Drops the windows without sending them anything: no procedure sees WM_DESTROY. It may run inside
// a procedure, so code that has sent a message must look its record up again.
void resetWindows() {
  foreignWindows.clear();
  screenWidth = 1920;
  screenHeight = 1080;
  classes.clear();
  nextAtom = 0xC000;
  records.clear();
  created.clear();
  frameInsets = {8, 31, 8, 8};
  trays.clear();
  boxes.clear();
}
internal::ResetHook hook(resetWindows);

int64_t num(const void* handle) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(handle)); }

// The record of a window that exists (destroyed ones included), or null for an unknown handle.
WindowRecord* find(PlWindow window) {
  auto it = records.find(reinterpret_cast<uintptr_t>(window));
  return it == records.end() ? nullptr : &it->second;
}

// A window that can still take calls: known and not destroyed; otherwise sets the last error.
WindowRecord* live(PlWindow window) {
  WindowRecord* w = find(window);
  if (w && !w->destroyed) return w;
  internal::setLastError(PL_ERROR_INVALID_WINDOW_HANDLE);
  return nullptr;
}

// Packs a client size as WM_SIZE carries it: width in the low 16 bits, height in the high 16. 640
// x 480 gives 0x01E00280. Each is cut to 16 bits, so the width cannot spill into the height.
PlLParam sizeParam(int32_t width, int32_t height) {
  return static_cast<PlLParam>((static_cast<uint32_t>(height) & 0xFFFFu) << 16 |
                               (static_cast<uint32_t>(width) & 0xFFFFu));
}

// Widens before multiplying, so the product is not formed in 32 bits. Both sizes must be 0 or
// more, which setClientSize sees to by clamping.
size_t area(int32_t width, int32_t height) { return static_cast<size_t>(width) * static_cast<size_t>(height); }

// Gives the window a new client size; the pixel store keeps its overlapping top-left part. A
// store that cannot be had stays empty, and the window then shows nothing.
void setClientSize(WindowRecord& w, int32_t width, int32_t height) {
  // An outer rectangle smaller than its frame gives a negative size: width 10 less insets of 8 and
  // 8 is -6, which becomes 0.
  width = width < 0 ? 0 : width;
  height = height < 0 ? 0 : height;
  std::vector<uint32_t> pixels;
  try {
    pixels.assign(area(width, height), 0);
  } catch (const std::bad_alloc&) {
    pixels.clear();
  }
  // Copies only if both stores are complete. After a failed allocation a store is empty though its
  // client size is not, and indexing it would run outside the vector.
  if (pixels.size() == area(width, height) && w.pixels.size() == area(w.clientWidth, w.clientHeight)) {
    const int32_t rows = height < w.clientHeight ? height : w.clientHeight;
    const int32_t cols = width < w.clientWidth ? width : w.clientWidth;
    // Row by row, since the row length differs between the stores: going from width 4 to 6, row 1
    // moves from index 4 to index 6.
    for (int32_t y = 0; y < rows; ++y)
      std::memcpy(&pixels[static_cast<size_t>(y) * width], &w.pixels[static_cast<size_t>(y) * w.clientWidth],
                  sizeof(uint32_t) * static_cast<size_t>(cols));
  }
  // The new size is written only now, because the copy above still needs the old width to find the
  // old rows.
  w.pixels.swap(pixels);
  w.clientWidth = width;
  w.clientHeight = height;
  // Paint waiting outside the new client is gone.
  if (w.update.right > width) w.update.right = width;
  // A rectangle wholly outside ends up inverted, which isEmpty counts as empty: {50, 0, 80, 10}
  // cut to width 40 becomes {50, 0, 40, 10}.
  if (w.update.bottom > height) w.update.bottom = height;
}

// "Sends" a message: the window's procedure runs at once.
PlResult send(PlWindow window, uint32_t message, PlWParam first, PlLParam second) {
  // The procedure may destroy the window or reset the backend, so a caller must not use its own
  // record pointer after this returns without finding it again.
  WindowRecord* w = find(window);
  if (!w || w->destroyed || !w->procedure) return 0;
  return w->procedure(window, message, first, second);
}

// Right and bottom are exclusive, so equal edges hold no pixel; inverted edges count as empty too.
bool isEmpty(const PlRect& r) { return r.left >= r.right || r.top >= r.bottom; }

// Adds a rectangle of the client to the area waiting for paint; the first addition queues the
// window's WM_PAINT.
void addUpdate(PlWindow window, WindowRecord& w, PlRect r) {
  // Clipping comes first, so a rectangle outside the client, or any rectangle on a client of no
  // size, queues nothing.
  if (r.left < 0) r.left = 0;
  if (r.top < 0) r.top = 0;
  if (r.right > w.clientWidth) r.right = w.clientWidth;
  if (r.bottom > w.clientHeight) r.bottom = w.clientHeight;
  if (isEmpty(r)) return;
  // An empty area is replaced, not merged: merging with {0, 0, 0, 0} would pull the top-left
  // corner in. Otherwise the result is the box around both, so {0, 0, 10, 10} and {90, 90, 100,
  // 100} give {0, 0, 100, 100}.
  if (isEmpty(w.update)) {
    w.update = r;
  } else {
    if (r.left < w.update.left) w.update.left = r.left;
    if (r.top < w.update.top) w.update.top = r.top;
    if (r.right > w.update.right) w.update.right = r.right;
    if (r.bottom > w.update.bottom) w.update.bottom = r.bottom;
  }
  if (!w.paintQueued) {
    w.paintQueued = true;
    plPostMessage(window, PL_WM_PAINT, 0, 0);
  }
}

void invalidateClient(PlWindow window, WindowRecord& w) {
  addUpdate(window, w, PlRect{0, 0, w.clientWidth, w.clientHeight});
}

// Takes the window's queued messages out of the thread's queue.
void dropQueued(PlWindow window) {
  // The window must not be null, since a null filter would match every message. Messages posted to
  // the thread stay, so a WM_QUIT posted by a WM_DESTROY handler survives its window.
  PlMessage m;
  while (plPeekMessage(&m, window, 0, 0, PL_PM_REMOVE)) {
  }
}

}  // namespace

namespace internal {

// Null for a destroyed window makes plDispatchMessage answer 0 instead of calling a procedure
// whose window is gone.
PlWindowProc procedureOf(PlWindow window) {
  WindowRecord* w = find(window);
  return w && !w->destroyed ? w->procedure : nullptr;
}

// Also false when the pixel store could not be had, so a drawing call fails rather than writing
// past an empty vector. A resize replaces the pixel memory, so the data pointer must be fetched
// anew for each transfer, as targetPlane does.
bool clientPixels(PlWindow window, std::vector<uint32_t>** pixels, int32_t* width, int32_t* height) {
  WindowRecord* w = find(window);
  if (!w || w->destroyed || w->pixels.size() != area(w->clientWidth, w->clientHeight)) return false;
  *pixels = &w->pixels;
  *width = w->clientWidth;
  *height = w->clientHeight;
  return true;
}

}  // namespace internal

// ---- test controls ------------------------------------------------------------------------------

// A new window's record of the class, with its handle, nothing set but what every window has.
WindowRecord& newWindow(const ClassRecord& cls, PlWindow* handle) {
  *handle = reinterpret_cast<PlWindow>(nextHandle++);
  WindowRecord& w = records[reinterpret_cast<uintptr_t>(*handle)];
  // Leaves the update rectangle empty and all flags false: a window starts hidden, with no paint
  // waiting.
  w = WindowRecord{};
  w.className = cls.name;
  w.procedure = cls.fields.procedure;
  created.push_back(*handle);
  return w;
}

void setFrameInsets(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  frameInsets = {left, top, right, bottom};
}

// Answers for destroyed windows too, with the destroyed flag set. An unknown handle gives false
// and leaves *out alone.
bool windowInfo(PlWindow window, WindowInfo* out) {
  const WindowRecord* w = find(window);
  if (!w) return false;
  *out = WindowInfo{w->className, w->caption,     w->style,        w->exStyle,    w->outer,
                    w->clientWidth, w->clientHeight, w->visible, w->foreground, w->destroyed};
  return true;
}

// Returns a copy, so the caller can create windows while walking the list.
std::vector<PlWindow> windows() { return created; }

// Works from the client outwards, the reverse of plMoveWindow, and sends WM_SIZE even when the
// size is unchanged.
void userResize(PlWindow window, int32_t clientWidth, int32_t clientHeight) {
  WindowRecord* w = find(window);
  if (!w || w->destroyed) return;
  setClientSize(*w, clientWidth, clientHeight);
  // Uses the clamped client size, so it must follow setClientSize. With left 100, insets of 8 on
  // both sides and a client 300 wide, right becomes 416.
  w->outer.right = w->outer.left + w->insets.left + w->clientWidth + w->insets.right;
  w->outer.bottom = w->outer.top + w->insets.top + w->clientHeight + w->insets.bottom;
  send(window, PL_WM_SIZE, 0, sizeParam(w->clientWidth, w->clientHeight));
  // Looked up again because the WM_SIZE handler may have destroyed the window or reset the
  // backend.
  if (WindowRecord* still = find(window); still && !still->destroyed) invalidateClient(window, *still);
}

// Merely asks: the window goes if its procedure destroys it or passes the message on to
// plDefWindowProc.
void userClose(PlWindow window) { send(window, PL_WM_CLOSE, 0, 0); }

// Read when a window enters fullscreen; one already fullscreen keeps the size it got.
void setScreenSize(int32_t width, int32_t height) {
  screenWidth = width;
  screenHeight = height;
}

void addForeignWindow(uint64_t systemId, int32_t width, int32_t height) {
  foreignWindows[systemId] = PlRect{0, 0, width, height};
}

// Kept apart from visible, so plShowWindow does not undo it. It affects what plIsWindowHidden
// answers and stops neither drawing nor paint.
void setWindowHidden(PlWindow window, bool hidden) {
  if (WindowRecord* w = find(window)) w->hidden = hidden;
}

void invalidate(PlWindow window, const PlRect& rect) {
  WindowRecord* w = find(window);
  if (w && !w->destroyed) addUpdate(window, *w, rect);
}

// The reference is to the window's live store, so later drawing and resizing show through it, and
// a reset ends it. A destroyed window still gives its last pixels; an unknown one gives an empty
// list and size 0 x 0.
const std::vector<uint32_t>& windowPixels(PlWindow window, int32_t* width, int32_t* height) {
  static const std::vector<uint32_t> none;
  const WindowRecord* w = find(window);
  if (!w) {
    *width = *height = 0;
    return none;
  }
  *width = w->clientWidth;
  *height = w->clientHeight;
  return w->pixels;
}

const std::vector<TrayRequest>& trayRequests() { return trays; }
const std::vector<MessageBoxRecord>& messageBoxes() { return boxes; }

}  // namespace headless

using headless::internal::record;
using headless::internal::setLastError;
using headless::internal::shouldFail;

// ---- window classes and windows -----------------------------------------------------------------

uint16_t plRegisterClass(const PlWindowClass* windowClass) {
  using namespace headless;
  const char* name = windowClass->className ? windowClass->className : "";
  record("RegisterClass",
         {windowClass->style, windowClass->classExtra, windowClass->windowExtra,
          num(windowClass->instance), num(windowClass->icon), num(windowClass->cursor),
          num(windowClass->background)},
         name);
  // Comes after record, so a call that is forced to fail still appears in the call record.
  if (shouldFail("RegisterClass")) return 0;
  if (classes.count(name)) {
    setLastError(PL_ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  ClassRecord& c = classes[name];
  c.fields = *windowClass;
  c.name = name;
  // Points at the record's own copy, so the caller's name buffer need not outlive the call. Map
  // entries do not move, so the pointer holds until the classes are cleared.
  c.fields.className = c.name.c_str();
  c.fields.menuName = nullptr;
  c.atom = nextAtom++;
  return c.atom;
}

// Makes the record and sends no message: the procedure hears nothing until something else sends or
// dispatches to it. The first paint is queued by the first plShowWindow.
PlWindow plCreateWindow(uint32_t exStyle, const char* className, const char* caption,
                        uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                        PlWindow parent, void* menu, PlInstance instance, void* param) {
  using namespace headless;
  record("CreateWindow",
         {exStyle, style, x, y, width, height, num(parent), num(menu), num(instance), num(param)},
         caption ? caption : "");
  if (shouldFail("CreateWindow")) return nullptr;
  auto cls = classes.find(className ? className : "");
  if (cls == classes.end()) {
    setLastError(PL_ERROR_CLASS_NOT_FOUND);
    return nullptr;
  }
  PlWindow handle = nullptr;
  WindowRecord& w = newWindow(cls->second, &handle);
  w.caption = caption ? caption : "";
  w.style = style;
  w.exStyle = exStyle;
  w.outer = PlRect{x, y, x + width, y + height};
  // A popup window has no frame: its client is its whole rectangle.
  w.insets = (style & PL_WS_POPUP) ? PlRect{0, 0, 0, 0} : frameInsets;
  // With the default frame, a 640 x 480 window gets a client of 624 x 441: 640 - 8 - 8 and 480 -
  // 31 - 8.
  setClientSize(w, width - w.insets.left - w.insets.right, height - w.insets.top - w.insets.bottom);
  return handle;
}

// Ties a window added by addForeignWindow to a class of this program. The rectangle is copied, so
// replacing the foreign entry later does not change a window already attached.
PlWindow plAttachWindow(const char* className, uint64_t systemId) {
  using namespace headless;
  record("AttachWindow", {static_cast<int64_t>(systemId)}, className ? className : "");
  auto cls = classes.find(className ? className : "");
  if (cls == classes.end()) {
    setLastError(PL_ERROR_CLASS_NOT_FOUND);
    return nullptr;
  }
  auto foreign = foreignWindows.find(systemId);
  if (foreign == foreignWindows.end()) {
    setLastError(PL_ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  PlWindow handle = nullptr;
  WindowRecord& w = newWindow(cls->second, &handle);
  w.outer = foreign->second;
  w.insets = PlRect{0, 0, 0, 0};
  // With shownOnce set, a later plShowWindow does not queue the first paint, and none is queued
  // here either.
  w.shownOnce = w.visible = true;  // its owner shows it
  // The stored rectangle starts at 0, 0, so its right and bottom are the width and height.
  setClientSize(w, foreign->second.right, foreign->second.bottom);
  return handle;
}

// Returns the value replaced. 0 can mean an earlier value of 0 or a bad handle; the bad handle
// also sets the last error.
intptr_t plSetWindowUserData(PlWindow window, intptr_t value) {
  headless::internal::record("SetWindowUserData", {headless::num(window), value});
  headless::WindowRecord* w = headless::live(window);
  if (!w) return 0;
  const intptr_t previous = w->userData;
  w->userData = value;
  return previous;
}

intptr_t plGetWindowUserData(PlWindow window) {
  record("GetWindowUserData", {headless::num(window)});
  headless::WindowRecord* w = headless::live(window);
  return w ? w->userData : 0;
}

PlResult plDefWindowProc(PlWindow window, uint32_t message, PlWParam first, PlLParam second) {
  record("DefWindowProc", {headless::num(window), message, static_cast<int64_t>(first), second});
  headless::WindowRecord* w = headless::live(window);
  if (!w) return 0;
  if (message == PL_WM_CLOSE) {
    // Runs the WM_DESTROY handler before returning, so w must not be used after this.
    plDestroyWindow(window);
  } else if (message == PL_WM_PAINT) {
    // Default painting draws nothing but takes the pending paint away.
    w->update = PlRect{0, 0, 0, 0};
    // Without this addUpdate would take a paint as still queued and post no further WM_PAINT for
    // the window.
    w->paintQueued = false;
  }
  return 0;
}

// Returns whether the window was visible before, not whether the call worked. Every command but
// PL_SW_HIDE counts as showing.
bool plShowWindow(PlWindow window, int32_t command) {
  record("ShowWindow", {headless::num(window), command});
  headless::WindowRecord* w = headless::live(window);
  if (!w) return false;
  const bool wasVisible = w->visible;
  w->visible = command != PL_SW_HIDE;
  // Only the first show queues a paint. Hiding and showing again keeps the pixels, so nothing
  // needs repainting.
  if (w->visible && !w->shownOnce) {
    w->shownOnce = true;
    headless::invalidateClient(window, *w);
  }
  return wasVisible;
}

bool plSetForegroundWindow(PlWindow window) {
  record("SetForegroundWindow", {headless::num(window)});
  headless::WindowRecord* w = headless::live(window);
  if (!w) return false;
  // Clears the flag everywhere first, so at most one window has it. A bad handle has returned
  // already and leaves the foreground window as it was.
  for (auto& entry : headless::records) entry.second.foreground = false;
  w->foreground = true;
  return true;
}

bool plMoveWindow(PlWindow window, int32_t x, int32_t y, int32_t width, int32_t height,
                  bool repaint) {
  record("MoveWindow", {headless::num(window), x, y, width, height, repaint ? 1 : 0});
  headless::WindowRecord* w = headless::live(window);
  if (!w) return false;
  w->outer = PlRect{x, y, x + width, y + height};
  // Taken before setClientSize overwrites them, to tell a resize from a plain move, which sends no
  // WM_SIZE.
  const int32_t oldWidth = w->clientWidth;
  const int32_t oldHeight = w->clientHeight;
  headless::setClientSize(*w, width - w->insets.left - w->insets.right,
                          height - w->insets.top - w->insets.bottom);
  const int32_t newWidth = w->clientWidth;
  const int32_t newHeight = w->clientHeight;
  if (newWidth != oldWidth || newHeight != oldHeight)
    headless::send(window, PL_WM_SIZE, 0, headless::sizeParam(newWidth, newHeight));
  // The handler may have destroyed the window or reset the backend, so the old pointer cannot be
  // trusted. find is used because a window gone by now is no error and should not set the last
  // error.
  w = headless::find(window);
  if (repaint && w && !w->destroyed) headless::invalidateClient(window, *w);
  return true;
}

bool plSetWindowFullscreen(PlWindow window, bool fullscreen) {
  record("SetWindowFullscreen", {headless::num(window), fullscreen ? 1 : 0});
  headless::WindowRecord* w = headless::live(window);
  if (!w) {
    plSetLastError(PL_ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  if (w->fullscreen == fullscreen) return true;
  // Set before WM_SIZE goes out, so a handler that asks for the same state again returns at once
  // instead of recursing.
  w->fullscreen = fullscreen;
  // Fullscreen: no frame, the whole screen; back: the outer rectangle and frame it had.
  if (fullscreen) w->windowedOuter = w->outer;
  // A window at {100, 100, 740, 580} with the default frame goes from a 624 x 441 client to 1920 x
  // 1080, and back to 624 x 441 at its old place.
  const PlRect outer =
      fullscreen ? PlRect{0, 0, headless::screenWidth, headless::screenHeight} : w->windowedOuter;
  const PlRect in = fullscreen ? PlRect{0, 0, 0, 0} : w->insets;
  w->outer = outer;
  headless::setClientSize(*w, outer.right - outer.left - in.left - in.right,
                          outer.bottom - outer.top - in.top - in.bottom);
  headless::send(window, PL_WM_SIZE, 0, headless::sizeParam(w->clientWidth, w->clientHeight));
  if (headless::WindowRecord* still = headless::live(window))
    headless::invalidateClient(window, *still);
  return true;
}

// A handle that is unknown or destroyed counts as hidden, and sets the last error through live.
bool plIsWindowHidden(PlWindow window) {
  const headless::WindowRecord* w = headless::live(window);
  return !w || !w->visible || w->hidden;
}

bool plDestroyWindow(PlWindow window) {
  record("DestroyWindow", {headless::num(window)});
  headless::WindowRecord* w = headless::live(window);
  if (!w || w->destroying) return false;
  w->destroying = true;
  w->visible = false;
  w->foreground = false;
  // The window is still live here, so its handler can read the user data and rectangles one last
  // time.
  headless::send(window, PL_WM_DESTROY, 0, 0);
  w = headless::find(window);
  if (!w) return true;  // the backend was reset from inside the handler
  w->destroyed = true;
  w->update = PlRect{0, 0, 0, 0};
  // Done after the handler has run, so messages it posted to its own window are removed as well.
  headless::dropQueued(window);
  return true;
}

bool plIsWindow(PlWindow window) {
  record("IsWindow", {headless::num(window)});
  // Uses find rather than live, so asking about a dead handle does not set the last error.
  const headless::WindowRecord* w = headless::find(window);
  return w && !w->destroyed;
}

bool plGetWindowRect(PlWindow window, PlRect* rect) {
  record("GetWindowRect", {headless::num(window)});
  const headless::WindowRecord* w = headless::live(window);
  if (!w) return false;
  *rect = w->outer;
  return true;
}

bool plGetClientRect(PlWindow window, PlRect* rect) {
  record("GetClientRect", {headless::num(window)});
  const headless::WindowRecord* w = headless::live(window);
  if (!w) return false;
  *rect = PlRect{0, 0, w->clientWidth, w->clientHeight};
  return true;
}

// Hands over the pending area and a DC for the window. The DC reaches the whole client, not just
// paint->paint, and lives until plEndPaint releases it.
PlDC plBeginPaint(PlWindow window, PlPaint* paint) {
  record("BeginPaint", {headless::num(window)});
  headless::WindowRecord* w = headless::live(window);
  if (!w) return nullptr;
  paint->erase = false;
  paint->paint = headless::isEmpty(w->update) ? PlRect{0, 0, 0, 0} : w->update;
  // Beginning the paint validates what was pending.
  w->update = PlRect{0, 0, 0, 0};
  // Cleared before the caller draws, so an invalidation made during painting queues a new
  // WM_PAINT.
  w->paintQueued = false;
  paint->dc = headless::internal::makeWindowDC(window);
  return paint->dc;
}

bool plEndPaint(PlWindow window, const PlPaint* paint) {
  record("EndPaint", {headless::num(window)});
  // Does not look the window up, so the DC is released even if the window was destroyed while
  // painting.
  if (paint->dc) headless::internal::releaseWindowDC(paint->dc);
  return true;
}

// ---- stock handles ------------------------------------------------------------------------------

PlIcon plLoadApplicationIcon() {
  record("LoadApplicationIcon", {});
  return headless::kApplicationIcon;
}

PlCursor plLoadArrowCursor() {
  record("LoadArrowCursor", {});
  return headless::kArrowCursor;
}

PlGdiObject plGetStockWhiteBrush() {
  record("GetStockWhiteBrush", {});
  return headless::kWhiteBrush;
}

bool plDestroyIcon(PlIcon icon) {
  record("DestroyIcon", {headless::num(icon)});
  // Nothing is freed: any handle but null succeeds, the stock icon included.
  if (icon) return true;
  setLastError(PL_ERROR_INVALID_ICON_HANDLE);
  return false;
}

// ---- error texts and the message box ------------------------------------------------------------

char* plFormatSystemMessage(uint32_t flags, uint32_t code, uint32_t language) {
  // Flags and language are recorded but do not affect the text, which is chosen by code alone.
  record("FormatSystemMessage", {flags, code, language});
  const char* text = plErrorText(code);
  if (!text) {
    setLastError(PL_ERROR_MESSAGE_NOT_FOUND);
    return nullptr;
  }
  const size_t n = std::strlen(text) + 1;
  // A copy the caller owns and gives back through plFreeText, whose delete[] matches this new[].
  char* copy = new char[n];
  std::memcpy(copy, text, n);
  return copy;
}

void plFreeText(char* text) {
  record("FreeText", {headless::num(text)});
  delete[] text;
}

// Returns at once, without running any message loop; the texts are copied, so the caller's buffers
// may go.
int32_t plMessageBox(PlWindow owner, const char* text, const char* caption, uint32_t style) {
  record("MessageBox", {headless::num(owner), style}, text ? text : "");
  headless::boxes.push_back(headless::MessageBoxRecord{text ? text : "", caption ? caption : "", style});
  return 1;  // the OK button
}

// ---- shell and common controls ------------------------------------------------------------------

bool plShellNotifyIcon(uint32_t request, const PlNotifyIconData* data) {
  // The tip may fill its array with no terminator, so its length is bounded by the array before it
  // is made into a string for the record.
  record("ShellNotifyIcon", {request, data->flags, data->callbackMessage,
                             static_cast<int64_t>(data->id), headless::num(data->icon)},
         std::string(data->tip, strnlen(data->tip, sizeof data->tip)).c_str());
  headless::trays.push_back(headless::TrayRequest{request, *data});
  // There is no notification area: the shell holds no icon and takes no request.
  return false;
}

bool plInitCommonControls(const PlCommonControlsInit* init) {
  record("InitCommonControls", {init->size, init->classes});
  return true;
}
