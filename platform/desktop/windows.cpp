// Window classes and windows of the desktop model: classes by name, one record per system window
// (its class, caption, styles, procedure, user-data slot, visibility, pending paint, the client
// size last reported and its pace), windows of other programs taken as windows of a class, the
// default procedure, showing, fullscreen, moving, destruction, the rectangles and the paint
// cycle. The display's side of each window is the driver's.
#include "platform/windows.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "platform/desktop/internal.h"

namespace desktop {
namespace {

struct WindowClass {
  PlWindowClass fields;
  std::string name;
};

// Class names are compared without regard to case, as the desktop system does.
std::map<std::string, WindowClass> classes;
uint16_t nextAtom = 0xC000;

// Windows by handle. Handles are increasing numbers, never reused (not even after the model's
// end), so a stale handle is simply no window; the map's order is the order of creation.
std::map<uintptr_t, Window> windows;
uintptr_t nextHandle = 0x10000;

constexpr uint32_t kThickFrame = 0x00040000u;  // resizable frame, part of the overlapped style
constexpr PlWParam kSizeRestored = 0;

std::string classKey(const char* name) {
  std::string key = name ? name : "";
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

bool isEmpty(const PlRect& r) { return r.left >= r.right || r.top >= r.bottom; }

// A window that can take calls; otherwise the last error says it is none.
Window* live(PlWindow window) {
  Window* w = findWindow(window);
  if (!w) fail(PL_ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

PlFrame frameOf(const Window* w) { return plDriver().frame(w->handle); }

PlRect clippedToClient(const Window* w, const PlRect& r) {
  const PlFrame f = frameOf(w);
  return PlRect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, f.clientWidth),
                std::min(r.bottom, f.clientHeight)};
}

WindowClass* findClass(const char* name) {
  auto cls = classes.find(classKey(name));
  if (cls == classes.end()) {
    fail(PL_ERROR_CLASS_NOT_FOUND);
    return nullptr;
  }
  return &cls->second;
}

// The driver makes (or takes) the system window the plan asks for, and the model its record: null,
// with the last error set, when the display cannot. A foreign window that cannot be had is no
// such window, or one of a display without windows of other programs to draw into.
PlWindow addWindow(const WindowClass& cls, const PlWindowPlan& plan, uint32_t style,
                   uint32_t exStyle) {
  std::string problem;
  if (!plDriver().open(&problem)) {
    fail(PL_ERROR_NO_DISPLAY, problem);
    return nullptr;
  }
  const PlWindow handle = reinterpret_cast<PlWindow>(nextHandle++);
  if (!plDriver().createWindow(handle, plan, &problem)) {
    const uint32_t code = !plan.foreign                    ? PL_ERROR_GEN_FAILURE
                          : plDriver().display().otherWindows ? PL_ERROR_INVALID_WINDOW_HANDLE
                                                              : PL_ERROR_NOT_SUPPORTED;
    fail(code, problem);
    return nullptr;
  }
  Window& w = windows[reinterpret_cast<uintptr_t>(handle)];
  w = Window{};
  w.handle = handle;
  w.className = cls.name;
  w.caption = plan.caption;
  w.style = style;
  w.exStyle = exStyle;
  w.procedure = cls.fields.procedure;
  w.visible = plan.foreign;  // another program's window is shown by its owner
  w.foreign = plan.foreign;
  w.paced = plan.paced;
  const PlFrame f = frameOf(&w);
  w.reportedWidth = f.clientWidth;
  w.reportedHeight = f.clientHeight;
  return handle;
}

}  // namespace

Window* findWindow(PlWindow window) {
  auto it = windows.find(reinterpret_cast<uintptr_t>(window));
  return it == windows.end() ? nullptr : &it->second;
}

Window* windowToPaint(PlWindow window) {
  for (auto& entry : windows) {
    Window& w = entry.second;
    if ((!window || w.handle == window) && !w.destroying && !isEmpty(w.invalid)) return &w;
  }
  return nullptr;
}

void invalidate(Window* w, PlRect r) {
  r = clippedToClient(w, r);
  if (isEmpty(r)) return;
  if (isEmpty(w->invalid)) {
    w->invalid = r;
    return;
  }
  w->invalid = PlRect{std::min(r.left, w->invalid.left), std::min(r.top, w->invalid.top),
                      std::max(r.right, w->invalid.right), std::max(r.bottom, w->invalid.bottom)};
}

void invalidateClient(Window* w) {
  const PlFrame f = frameOf(w);
  invalidate(w, PlRect{0, 0, f.clientWidth, f.clientHeight});
}

void noteClientSize(Window* w, bool send) {
  const PlFrame f = frameOf(w);
  if (f.clientWidth == w->reportedWidth && f.clientHeight == w->reportedHeight) return;
  w->reportedWidth = f.clientWidth;
  w->reportedHeight = f.clientHeight;
  // Paint waiting outside the new client is gone; the whole new client waits.
  w->invalid = PlRect{0, 0, 0, 0};
  invalidateClient(w);
  const PlLParam size =
      static_cast<PlLParam>((static_cast<uint32_t>(f.clientHeight & 0xFFFF) << 16) |
                            static_cast<uint32_t>(f.clientWidth & 0xFFFF));
  if (send)
    w->procedure(w->handle, PL_WM_SIZE, kSizeRestored, size);
  else
    queueMessage(w->handle, PL_WM_SIZE, kSizeRestored, size);
}

bool destroyWindow(PlWindow window) {
  Window* w = live(window);
  if (!w) return false;
  if (w->destroying) return true;
  // The window is still a window while its procedure handles WM_DESTROY.
  w->destroying = true;
  w->visible = w->foreground = false;
  w->procedure(window, PL_WM_DESTROY, 0, 0);
  plDriver().destroyWindow(window);
  windows.erase(reinterpret_cast<uintptr_t>(window));
  dropMessagesOf(window);
  return true;
}

void destroyAllWindows() {
  for (auto& entry : windows) plDriver().destroyWindow(entry.second.handle);
  windows.clear();
}

void forgetWindows() {
  destroyAllWindows();
  classes.clear();
  nextAtom = 0xC000;
}

}  // namespace desktop

using namespace desktop;

uint16_t plRegisterClass(const PlWindowClass* windowClass) {
  if (!windowClass || !windowClass->procedure || !windowClass->className ||
      !*windowClass->className) {
    fail(PL_ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::string key = classKey(windowClass->className);
  if (classes.count(key)) {
    fail(PL_ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  WindowClass& c = classes[key];
  c.fields = *windowClass;
  c.name = windowClass->className;
  c.fields.className = c.name.c_str();
  c.fields.menuName = nullptr;
  return nextAtom++;
}

PlWindow plCreateWindow(uint32_t exStyle, const char* className, const char* caption,
                        uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                        PlWindow, void*, PlInstance, void*) {
  const WindowClass* cls = findClass(className);
  if (!cls) return nullptr;
  width = std::max(1, width);
  height = std::max(1, height);
  const PlWindowPlan plan{caption ? caption : "",
                          PlRect{x, y, x + width, y + height},
                          (style & PL_WS_POPUP) != 0,
                          (style & kThickFrame) != 0,
                          (exStyle & PL_WS_EX_TOOLWINDOW) != 0,
                          pacingNewWindows(),
                          false,
                          0};
  return addWindow(*cls, plan, style, exStyle);
}

PlWindow plAttachWindow(const char* className, uint64_t systemId) {
  const WindowClass* cls = findClass(className);
  if (!cls) return nullptr;
  const PlWindowPlan plan{"", PlRect{0, 0, 0, 0}, false, false, false, pacingNewWindows(),
                          true, systemId};
  return addWindow(*cls, plan, 0, 0);
}

intptr_t plSetWindowUserData(PlWindow window, intptr_t value) {
  Window* w = live(window);
  if (!w) return 0;
  std::swap(w->userData, value);
  return value;
}

intptr_t plGetWindowUserData(PlWindow window) {
  Window* w = live(window);
  return w ? w->userData : 0;
}

PlResult plDefWindowProc(PlWindow window, uint32_t message, PlWParam, PlLParam) {
  Window* w = live(window);
  if (!w) return 0;
  if (message == PL_WM_CLOSE) {
    destroyWindow(window);
  } else if (message == PL_WM_PAINT) {
    // Nobody painted: the client counts as painted.
    w->invalid = PlRect{0, 0, 0, 0};
  }
  return 0;
}

bool plShowWindow(PlWindow window, int32_t command) {
  Window* w = live(window);
  if (!w) return false;
  const bool wasVisible = w->visible;
  if (w->foreign) return wasVisible;  // its owner shows it
  const PlShow how = command == PL_SW_HIDE       ? PlShow::Hide
                     : command == PL_SW_MINIMIZE ? PlShow::Minimize
                     : command == PL_SW_MAXIMIZE ? PlShow::Maximize
                                                 : PlShow::Normal;
  plDriver().showWindow(window, how);
  w->visible = how != PlShow::Hide;
  if (w->visible && !wasVisible) invalidateClient(w);
  // A window manager may give a window its frame only as it is shown.
  if (w->visible) noteClientSize(w, true);
  return wasVisible;
}

bool plSetForegroundWindow(PlWindow window) {
  Window* w = live(window);
  if (!w) return false;
  for (auto& entry : windows) entry.second.foreground = false;
  w->foreground = true;
  if (!w->foreign) plDriver().showWindow(window, PlShow::Raise);
  return true;
}

bool plMoveWindow(PlWindow window, int32_t x, int32_t y, int32_t width, int32_t height,
                  bool repaint) {
  Window* w = live(window);
  if (!w) return false;
  if (!w->foreign) plDriver().placeWindow(window, PlRect{x, y, x + width, y + height});
  if (repaint) invalidateClient(w);
  noteClientSize(w, true);
  return true;
}

bool plSetWindowFullscreen(PlWindow window, bool fullscreen) {
  Window* w = live(window);
  if (!w) return false;
  if (w->foreign) return fail(PL_ERROR_NOT_SUPPORTED);  // its owner sizes it
  plDriver().showWindow(window, fullscreen ? PlShow::Fullscreen : PlShow::Windowed);
  noteClientSize(w, true);
  return true;
}

bool plIsWindowHidden(PlWindow window) {
  const Window* w = findWindow(window);
  return !w || !w->visible || frameOf(w).hidden;
}

bool plDestroyWindow(PlWindow window) { return destroyWindow(window); }

bool plIsWindow(PlWindow window) { return findWindow(window) != nullptr; }

bool plGetWindowRect(PlWindow window, PlRect* rect) {
  Window* w = live(window);
  if (!w || !rect) return false;
  *rect = frameOf(w).outer;
  return true;
}

bool plGetClientRect(PlWindow window, PlRect* rect) {
  Window* w = live(window);
  if (!w || !rect) return false;
  const PlFrame f = frameOf(w);
  *rect = PlRect{0, 0, f.clientWidth, f.clientHeight};
  return true;
}

PlDC plBeginPaint(PlWindow window, PlPaint* paint) {
  Window* w = live(window);
  if (!w || !paint) return nullptr;
  PlRect r = clippedToClient(w, w->invalid);
  if (isEmpty(r)) r = PlRect{0, 0, 0, 0};
  // Beginning the paint validates what was pending.
  w->invalid = PlRect{0, 0, 0, 0};
  paint->dc = makeWindowDc(window);
  paint->erase = false;
  paint->paint = r;
  return paint->dc;
}

bool plEndPaint(PlWindow, const PlPaint* paint) {
  if (paint && paint->dc) releaseWindowDc(paint->dc);
  return true;
}
