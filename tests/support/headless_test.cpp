// The tests' side of the headless driver: the seam's calls wrapped at link time (each __wrap_
// function below stands for the seam function of its name, which it reaches as __real_), the
// record and forced failures they keep, the driven clock, and the testing driver around the
// headless one (tests/support/headless_test.h).
#include "tests/support/headless_test.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <set>

namespace headless {
namespace {

// One forced failure: the next skip calls go through, the count calls after them fail with error,
// and later calls go through again.
struct Failure {
  int skip;
  int count;
  uint32_t error;
};

// A glyph a test injects, handed back by the driver's glyph() below in place of the font's own.
struct Glyph {
  PlGlyphMetrics metrics;
  std::vector<uint8_t> bitmap;
};

// What each window was shown: its client's pixels as the last presents left them.
struct Shown {
  // Rows run from the top with no padding, so pixel (x, y) is at y * width + x, and the top byte
  // of each value is zero.
  std::vector<uint32_t> pixels;
  int32_t width = 0, height = 0;
};

// Everything a test can set or read back here. reset() assigns a fresh State, so the initial
// values below are also what a test starts with, and a new field needs one that fits.
struct State {
  std::vector<Call> calls;
  // Keyed by the names the wrappers pass to shouldFail, which have no pl prefix: "GetDC", not
  // "plGetDC".
  std::map<std::string, Failure> failures;
  std::vector<PlMessage> dispatched;
  // Created and attached windows in the order they came; destroying one does not take it out.
  std::vector<PlWindow> windows;
  // What windowInfo last saw of each window, kept so that it can still answer once the window is
  // gone.
  std::map<PlWindow, WindowInfo> lastInfo;
  std::vector<TrayRequest> trays;
  std::vector<MessageBoxRecord> boxes;
  // The clock.
  int64_t counter = 0;
  int64_t frequency = 10000000;  // 10 MHz
  // Ticks added after each read of the counter; at zero, repeated reads give the same time.
  int64_t counterStep = 0;
  uint64_t frequencyQueries = 0;
  bool sleepAdvances = true;
  std::vector<uint32_t> sleeps;
  // The testing driver.
  int32_t depth = 32;
  std::map<uint32_t, Glyph> glyphs;
  // Tells an injected empty list, meaning no pairs at all, from no injection, where the font's own
  // pairs are used.
  bool pairsSet = false;
  std::vector<PlKerningPair> pairs;
  // Events the tests make, handed out before the headless driver's own.
  std::deque<PlEvent> events;
  // Entries outlive their windows, so a destroyed window's last pixels can still be read.
  std::map<PlWindow, Shown> shown;
  size_t destroyed = 0;
  std::map<uint64_t, PlRect> foreign;  // windows of other programs by system id
  // Windows that frame() reports as hidden whatever the headless driver says.
  std::set<PlWindow> hidden;
};

// A local static is built on first use, so a call made while other static objects are still being
// set up finds it ready. It also stays the same object across reset(), which only replaces its
// contents.
State& state() {
  static State s;
  return s;
}

// Turns a handle into a number, so that handles and plain arguments share one list in a Call; null
// becomes 0.
int64_t num(const void* handle) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(handle)); }

// A braced list refuses narrowing, so callers must cast 64-bit unsigned arguments themselves. A
// uint32_t widens without a sign: 0xFFFFFFFF is recorded as 4294967295, not -1. A null text is
// kept as an empty string.
void record(const char* name, std::initializer_list<int64_t> args, const char* text = nullptr) {
  state().calls.push_back(Call{name, std::vector<int64_t>(args), text ? text : ""});
}

}  // namespace
}  // namespace headless

// The seam functions themselves, as the desktop model defines them.
extern "C" {
// The linker ties these to the wrapped functions by name alone. With C linkage nothing checks the
// parameters, so each declaration must be kept equal to the seam's by hand.
uint16_t __real_plRegisterClass(const PlWindowClass*);
PlWindow __real_plCreateWindow(uint32_t, const char*, const char*, uint32_t, int32_t, int32_t,
                               int32_t, int32_t, PlWindow, void*, PlInstance, void*);
intptr_t __real_plSetWindowUserData(PlWindow, intptr_t);
intptr_t __real_plGetWindowUserData(PlWindow);
PlResult __real_plDefWindowProc(PlWindow, uint32_t, PlWParam, PlLParam);
bool __real_plShowWindow(PlWindow, int32_t);
bool __real_plSetForegroundWindow(PlWindow);
bool __real_plMoveWindow(PlWindow, int32_t, int32_t, int32_t, int32_t, bool);
bool __real_plDestroyWindow(PlWindow);
PlWindow __real_plAttachWindow(const char*, uint64_t);
bool __real_plSetWindowFullscreen(PlWindow, bool);
bool __real_plWaitMessage(uint32_t);
bool __real_plSetSwapInterval(int32_t);
bool __real_plIsWindow(PlWindow);
bool __real_plGetWindowRect(PlWindow, PlRect*);
bool __real_plGetClientRect(PlWindow, PlRect*);
PlDC __real_plBeginPaint(PlWindow, PlPaint*);
bool __real_plEndPaint(PlWindow, const PlPaint*);
PlIcon __real_plLoadApplicationIcon();
PlCursor __real_plLoadArrowCursor();
PlGdiObject __real_plGetStockWhiteBrush();
bool __real_plDestroyIcon(PlIcon);
char* __real_plFormatSystemMessage(uint32_t, uint32_t, uint32_t);
void __real_plFreeText(char*);
int32_t __real_plMessageBox(PlWindow, const char*, const char*, uint32_t);
bool __real_plShellNotifyIcon(uint32_t, const PlNotifyIconData*);
bool __real_plInitCommonControls(const PlCommonControlsInit*);
bool __real_plTranslateMessage(const PlMessage*);
PlResult __real_plDispatchMessage(const PlMessage*);
PlDC __real_plGetDC(PlWindow);
int32_t __real_plReleaseDC(PlWindow, PlDC);
PlGdiObject __real_plCreateDIBSection(PlDC, const PlBitmapInfoHeader*, uint32_t, void**, void*,
                                      uint32_t);
PlDC __real_plCreateCompatibleDC(PlDC);
PlGdiObject __real_plSelectObject(PlDC, PlGdiObject);
bool __real_plDeleteObject(PlGdiObject);
bool __real_plDeleteDC(PlDC);
bool __real_plBitBlt(PlDC, int32_t, int32_t, int32_t, int32_t, PlDC, int32_t, int32_t, uint32_t);
int32_t __real_plGetDeviceCaps(PlDC, int32_t);
PlDrawDib __real_plDrawDibOpen();
bool __real_plDrawDibDraw(PlDrawDib, PlDC, int32_t, int32_t, int32_t, int32_t,
                          const PlBitmapInfoHeader*, const void*, int32_t, int32_t, int32_t,
                          int32_t, uint32_t);
bool __real_plDrawDibClose(PlDrawDib);
PlGdiObject __real_plCreateFontIndirect(const PlLogFont*);
int32_t __real_plSetBkMode(PlDC, int32_t);
uint32_t __real_plGetGlyphOutline(PlDC, uint32_t, uint32_t, PlGlyphMetrics*, uint32_t, void*,
                                  const PlMat2*);
uint32_t __real_plGetKerningPairs(PlDC, uint32_t, PlKerningPair*);
}

namespace headless {
namespace {

// True when a forced failure applies to this call; it then sets the last error.
bool shouldFail(const char* name) {
  auto it = state().failures.find(name);
  if (it == state().failures.end()) return false;
  Failure& f = it->second;
  // Skips are used up before failures: with skip 2 and count 1, the first two calls pass, the
  // third fails and the fourth passes.
  if (f.skip > 0) {
    --f.skip;
    return false;
  }
  // A used-up entry stays in the map at zero and lets calls through, as does one set with a count
  // of zero or less.
  if (f.count <= 0) return false;
  --f.count;
  // The wrapper returns without reaching the real function, so the error the caller will look up
  // has to be set here.
  plSetLastError(f.error);
  return true;
}

// ---- the testing driver ---------------------------------------------------------------------

const PlDriver& inner() { return plLinkedDriver; }

// The window's shown pixels at its client's present size; the part both sizes share is kept.
Shown& shownOf(PlWindow window) {
  // A window not seen before gets an empty 0 by 0 picture, which the size check below then grows.
  Shown& s = state().shown[window];
  const PlFrame f = inner().frame(window);
  if (f.clientWidth == s.width && f.clientHeight == s.height) return s;
  std::vector<uint32_t> pixels(static_cast<size_t>(f.clientWidth) * f.clientHeight, 0);
  // Going from 4x3 to 6x2 copies two rows of four pixels; the two new columns stay zero and the
  // third row is dropped. An empty old picture copies nothing.
  for (int32_t y = 0; y < std::min(s.height, f.clientHeight); ++y)
    std::memcpy(&pixels[static_cast<size_t>(y) * f.clientWidth],
                &s.pixels[static_cast<size_t>(y) * s.width],
                sizeof(uint32_t) * static_cast<size_t>(std::min(s.width, f.clientWidth)));
  // Pixels, width and height change together, because present() finds a row by the stored width.
  s.pixels.swap(pixels);
  s.width = f.clientWidth;
  s.height = f.clientHeight;
  return s;
}

// The headless driver's display with the depth a test chose. otherWindows is set in any case,
// because createWindow below handles foreign plans itself.
PlDisplayInfo display() {
  PlDisplayInfo d = inner().display();
  d.depth = state().depth;
  d.otherWindows = true;
  return d;
}

// A window of another program is a popup window of the driver's at its rectangle.
bool createWindow(PlWindow window, const PlWindowPlan& plan, std::string* problem) {
  if (!plan.foreign) return inner().createWindow(window, plan, problem);
  // Only ids given to addForeignWindow exist; for another id the caller gets the text in problem
  // and no window is made.
  auto it = state().foreign.find(plan.systemId);
  if (it == state().foreign.end()) {
    char text[64];
    std::snprintf(text, sizeof text, "The display has no window 0x%llx.",
                  static_cast<unsigned long long>(plan.systemId));
    *problem = text;
    return false;
  }
  // The plan is const, so a copy is changed. Clearing foreign makes the headless driver treat it
  // as an ordinary window of its own.
  PlWindowPlan own = plan;
  own.outer = it->second;
  own.popup = true;
  own.foreign = false;
  if (!inner().createWindow(window, own, problem)) return false;
  inner().showWindow(window, PlShow::Normal);  // its owner shows it
  return true;
}

PlFrame frame(PlWindow window) {
  PlFrame f = inner().frame(window);
  // The flag is only ever added: a window the headless driver already reports as hidden stays so
  // when a test has not hidden it.
  if (state().hidden.count(window)) f.hidden = true;
  return f;
}

bool nextEvent(PlEvent* event, uint32_t timeoutMs) {
  // While a test's events wait, the oldest is returned at once and the timeout is not used; the
  // headless driver is asked only when none are left.
  if (state().events.empty()) return inner().nextEvent(event, timeoutMs);
  *event = state().events.front();
  state().events.pop_front();
  return true;
}

// A window's pixels have no alpha byte.
bool present(PlWindow window, const PlPicture& picture, const PlRect& source, int32_t x,
             int32_t y) {
  // Fetched first so that the stored picture has the client's present size. The copy below does
  // not clip, so the source rectangle placed at (x, y) must lie inside the client.
  Shown& s = shownOf(window);
  for (int32_t j = 0; j < source.bottom - source.top; ++j)
    for (int32_t i = 0; i < source.right - source.left; ++i)
      s.pixels[static_cast<size_t>(y + j) * s.width + x + i] =
          picture.top[(source.top + j) * picture.pitch + source.left + i] & 0x00FFFFFFu;
  // The pixels are stored before this call, so they stay recorded even if the headless driver
  // reports a failure.
  return inner().present(window, picture, source, x, y);
}

void destroyWindow(PlWindow window) {
  ++state().destroyed;
  inner().destroyWindow(window);
}

// An injected glyph answers the usual two calls. For a 12-byte bitmap, a null buffer or zero size
// gives the metrics and 12, a buffer of 8 bytes gives PL_GDI_ERROR with the metrics untouched, and
// one of 12 or more is filled and gives 12.
uint32_t glyph(PlFace face, uint32_t code, const PlMat2& transform, PlGlyphMetrics* metrics,
               uint32_t bufferSize, void* buffer) {
  // Looked up by code alone, so an injected glyph replaces that code in every face and under every
  // transform.
  auto injected = state().glyphs.find(code);
  if (injected == state().glyphs.end())
    return inner().glyph(face, code, transform, metrics, bufferSize, buffer);
  const Glyph& g = injected->second;
  const uint32_t size = static_cast<uint32_t>(g.bitmap.size());
  if (buffer && bufferSize != 0) {
    if (bufferSize < size) return PL_GDI_ERROR;
    // An empty vector's data may be null, which memcpy does not allow even for a length of zero.
    if (size) std::memcpy(buffer, g.bitmap.data(), size);
  }
  *metrics = g.metrics;
  return size;
}

void kerningPairs(PlFace face, std::vector<PlKerningPair>* pairs) {
  if (state().pairsSet)
    *pairs = state().pairs;
  else
    inner().kerningPairs(face, pairs);
}

// A copy of the linked headless driver with some functions replaced; those not assigned here go
// straight to it. The replacements reach it through inner() rather than through this table, so
// they do not call themselves. The static gives plUseDriver an address that lasts for the whole
// run.
const PlDriver& testingDriver() {
  static const PlDriver driver = [] {
    PlDriver d = plLinkedDriver;
    d.name = "headless, as the tests drive it";
    d.display = display;
    d.createWindow = createWindow;
    d.frame = frame;
    d.nextEvent = nextEvent;
    d.present = present;
    d.destroyWindow = destroyWindow;
    d.glyph = glyph;
    d.kerningPairs = kerningPairs;
    return d;
  }();
  return driver;
}

// The tests run on the testing driver from the start.
[[maybe_unused]] const bool installed = (plUseDriver(&testingDriver()), true);

// The event starts out zeroed, so a kind that needs more, such as the rectangle of a paint, must
// fill it in afterwards.
PlEvent eventFor(PlEventKind kind, PlWindow window) {
  PlEvent e{};
  e.kind = kind;
  e.window = window;
  return e;
}

// The model takes the events in, and the window handles its message of the kind at once.
void handleAtOnce(PlWindow window, uint32_t message) {
  // The window and message filters leave other waiting messages in the queue. Dispatching through
  // __real_ keeps these messages out of dispatched(), which then shows only what the program's own
  // loop sent on.
  PlMessage m;
  while (plPeekMessage(&m, window, message, message, PL_PM_REMOVE)) __real_plDispatchMessage(&m);
}

}  // namespace

// Puts a test back at the start. The testing driver goes in first, in case a test chose another,
// and plShutdown runs before the state is replaced, so that whatever the shutdown records or
// counts is thrown away with the old state.
void reset() {
  plUseDriver(&testingDriver());
  plShutdown();
  state() = State();
  setFrameInsets(8, 31, 8, 8);
  setScreenSize(1920, 1080);
}

void setCounter(int64_t ticks) { state().counter = ticks; }
void advanceCounter(int64_t ticks) { state().counter += ticks; }
// The counter is not rescaled; only the ticks that later sleeps add follow the new frequency.
void setFrequency(int64_t ticksPerSecond) { state().frequency = ticksPerSecond; }
uint64_t frequencyQueries() { return state().frequencyQueries; }
const std::vector<uint32_t>& sleeps() { return state().sleeps; }
void setSleepAdvancesClock(bool on) { state().sleepAdvances = on; }
// With the counter at 100 and a step of 5, successive reads give 100, 105 and 110, so a loop that
// waits on the clock without sleeping can end.
void setCounterStep(int64_t ticks) { state().counterStep = ticks; }

// This is the live list: the next recorded call may move its elements, so a reference to one of
// them must not be held across calls into the seam. callsNamed gives copies instead.
const std::vector<Call>& calls() { return state().calls; }
void clearCalls() { state().calls.clear(); }
std::vector<Call> callsNamed(const std::string& name) {
  std::vector<Call> out;
  for (const Call& c : state().calls)
    if (c.name == name) out.push_back(c);
  return out;
}

// Replaces any earlier entry for the name, with whatever was left of its counts. Only wrappers
// that ask shouldFail react: "GetDC" can be made to fail, while "ShowWindow" is stored without
// effect.
void failCall(const std::string& name, int count, int skip, uint32_t error) {
  state().failures[name] = Failure{skip, count, error};
}
// Drops half-used failures too; the record of calls is kept.
void clearFailures() { state().failures.clear(); }

void setDisplayDepth(int32_t bitsPerPixel) { state().depth = bitsPerPixel; }

const std::vector<PlMessage>& dispatched() { return state().dispatched; }
size_t queueLength() { return desktop::queueLength(); }

// Answers for windows made through the create and attach wrappers; for another handle it returns
// false and leaves out alone.
bool windowInfo(PlWindow window, WindowInfo* out) {
  auto known = state().lastInfo.find(window);
  if (known == state().lastInfo.end()) return false;
  desktop::WindowState s;
  if (desktop::windowState(window, &s)) {
    const PlFrame f = plDriver().frame(window);
    // The copy is refreshed only when a test asks. If a window is asked about at 640 wide, then
    // resized to 800 and destroyed, the next answer still says 640.
    known->second = WindowInfo{s.className,   s.caption,      s.style,   s.exStyle,    f.outer,
                               f.clientWidth, f.clientHeight, s.visible, s.foreground, false};
  } else {
    // The window is gone, so the other fields keep what the last query saw, or stay at their
    // defaults if there was none.
    known->second.visible = known->second.foreground = false;
    known->second.destroyed = true;
  }
  *out = known->second;
  return true;
}

std::vector<PlWindow> windows() { return state().windows; }
// Counts windows taken down at the driver, however that came about; calls of the seam function are
// in calls() as "DestroyWindow".
size_t windowsDestroyed() { return state().destroyed; }

// Resizes as a user dragging the frame would: the client gets the size asked for and the top left
// corner stays.
void userResize(PlWindow window, int32_t clientWidth, int32_t clientHeight) {
  // Nothing happens for a window that is gone. The check goes through the wrapped function, so it
  // adds an "IsWindow" entry to calls().
  if (!plIsWindow(window)) return;
  const PlFrame f = inner().frame(window);
  // The frame's share is the outer size less the client's. With an outer 656x519 around a client
  // of 640x480 it is 16 by 39, so asking for 800x600 makes the outer rectangle 816x639.
  const int32_t frameWidth = f.outer.right - f.outer.left - f.clientWidth;
  const int32_t frameHeight = f.outer.bottom - f.outer.top - f.clientHeight;
  inner().placeWindow(window,
                      PlRect{f.outer.left, f.outer.top, f.outer.left + clientWidth + frameWidth,
                             f.outer.top + clientHeight + frameHeight});
  // Queued after the window has been placed, so the handler already finds the new size when it
  // asks.
  state().events.push_back(eventFor(PlEventKind::Size, window));
  handleAtOnce(window, PL_WM_SIZE);
}

// Only asks the window to close; whether it is destroyed is up to its handler.
void userClose(PlWindow window) {
  state().events.push_back(eventFor(PlEventKind::Close, window));
  handleAtOnce(window, PL_WM_CLOSE);
}

// Must come before the window is attached, and again after a reset(). Giving an id a second time
// changes its rectangle for later attaches only.
void addForeignWindow(uint64_t systemId, int32_t width, int32_t height) {
  state().foreign[systemId] = PlRect{0, 0, width, height};
}

// No event is sent, so the change shows the next time the window's frame is read.
void setWindowHidden(PlWindow window, bool hidden) {
  if (hidden)
    state().hidden.insert(window);
  else
    state().hidden.erase(window);
}

void invalidate(PlWindow window, const PlRect& rect) {
  PlEvent e = eventFor(PlEventKind::Paint, window);
  e.rect = rect;
  state().events.push_back(e);
  PlMessage m;
  // PL_PM_NOREMOVE leaves the message waiting, so unlike a resize or a close the paint is handled
  // only when the program's own loop gets to it.
  plPeekMessage(&m, window, 0, 0, PL_PM_NOREMOVE);  // the model takes the event in
}

const std::vector<uint32_t>& windowPixels(PlWindow window, int32_t* width, int32_t* height) {
  // A live window's picture is first fitted to its present client size; a destroyed one is
  // returned as last stored, and a handle never shown gives an empty 0 by 0 picture.
  Shown& s = plIsWindow(window) ? shownOf(window) : state().shown[window];
  *width = s.width;
  *height = s.height;
  return s.pixels;
}

int32_t liveGdiObjects() { return desktop::liveObjects(); }
int32_t liveDCs() { return desktop::liveContexts(); }

const std::vector<TrayRequest>& trayRequests() { return state().trays; }
const std::vector<MessageBoxRecord>& messageBoxes() { return state().boxes; }

// A later glyph for the same code replaces the earlier one. An empty bitmap is allowed and makes
// glyph() return 0.
void setGlyph(uint32_t code, const PlGlyphMetrics& metrics, const std::vector<uint8_t>& bitmap) {
  state().glyphs[code] = Glyph{metrics, bitmap};
}

// The list applies to every face until reset(); an empty one means a font without pairs.
void setKerningPairs(const std::vector<PlKerningPair>& pairs) {
  state().pairsSet = true;
  state().pairs = pairs;
}

}  // namespace headless

// ---- the wrapped seam -----------------------------------------------------------------------

using headless::num;
using headless::record;
using headless::shouldFail;
using headless::state;

extern "C" {

uint16_t __wrap_plRegisterClass(const PlWindowClass* c) {
  // Recorded before the failure check, as in the wrappers below that can be made to fail, so
  // calls() also shows the attempts that failed.
  record("RegisterClass",
         {c->style, c->classExtra, c->windowExtra, num(c->instance), num(c->icon), num(c->cursor),
          num(c->background)},
         c->className ? c->className : "");
  if (shouldFail("RegisterClass")) return 0;
  return __real_plRegisterClass(c);
}

PlWindow __wrap_plCreateWindow(uint32_t exStyle, const char* className, const char* caption,
                               uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                               PlWindow parent, void* menu, PlInstance instance, void* param) {
  // The text kept is the caption; the class name is not recorded here, but windowInfo gives it for
  // a live window.
  record("CreateWindow",
         {exStyle, style, x, y, width, height, num(parent), num(menu), num(instance), num(param)},
         caption ? caption : "");
  if (shouldFail("CreateWindow")) return nullptr;
  const PlWindow w = __real_plCreateWindow(exStyle, className, caption, style, x, y, width, height,
                                           parent, menu, instance, param);
  // The window is listed only once the real call has returned, so code that runs inside that call
  // cannot find it through windows() or windowInfo yet.
  if (w) {
    state().windows.push_back(w);
    // Assigned rather than inserted, so a handle value that comes back after an earlier window
    // does not inherit that window's old information.
    state().lastInfo[w] = headless::WindowInfo{};
  }
  return w;
}

intptr_t __wrap_plSetWindowUserData(PlWindow window, intptr_t value) {
  record("SetWindowUserData", {num(window), value});
  return __real_plSetWindowUserData(window, value);
}

intptr_t __wrap_plGetWindowUserData(PlWindow window) {
  record("GetWindowUserData", {num(window)});
  return __real_plGetWindowUserData(window);
}

PlResult __wrap_plDefWindowProc(PlWindow window, uint32_t message, PlWParam first,
                                PlLParam second) {
  record("DefWindowProc", {num(window), message, static_cast<int64_t>(first), second});
  return __real_plDefWindowProc(window, message, first, second);
}

bool __wrap_plShowWindow(PlWindow window, int32_t command) {
  record("ShowWindow", {num(window), command});
  return __real_plShowWindow(window, command);
}

bool __wrap_plSetForegroundWindow(PlWindow window) {
  record("SetForegroundWindow", {num(window)});
  return __real_plSetForegroundWindow(window);
}

bool __wrap_plMoveWindow(PlWindow window, int32_t x, int32_t y, int32_t width, int32_t height,
                         bool repaint) {
  record("MoveWindow", {num(window), x, y, width, height, repaint ? 1 : 0});
  return __real_plMoveWindow(window, x, y, width, height, repaint);
}

bool __wrap_plDestroyWindow(PlWindow window) {
  record("DestroyWindow", {num(window)});
  return __real_plDestroyWindow(window);
}

PlWindow __wrap_plAttachWindow(const char* className, uint64_t systemId) {
  // An id with the top bit set is recorded as a negative number.
  record("AttachWindow", {static_cast<int64_t>(systemId)}, className ? className : "");
  const PlWindow w = __real_plAttachWindow(className, systemId);
  // Attached windows join the same list as created ones, so windowInfo answers for both.
  if (w) {
    state().windows.push_back(w);
    state().lastInfo[w] = headless::WindowInfo{};
  }
  return w;
}

bool __wrap_plSetWindowFullscreen(PlWindow window, bool fullscreen) {
  record("SetWindowFullscreen", {num(window), fullscreen ? 1 : 0});
  return __real_plSetWindowFullscreen(window, fullscreen);
}

bool __wrap_plWaitMessage(uint32_t timeoutMs) {
  record("WaitMessage", {timeoutMs});
  return __real_plWaitMessage(timeoutMs);
}

bool __wrap_plSetSwapInterval(int32_t interval) {
  record("SetSwapInterval", {interval});
  return __real_plSetSwapInterval(interval);
}

bool __wrap_plIsWindow(PlWindow window) {
  record("IsWindow", {num(window)});
  return __real_plIsWindow(window);
}

bool __wrap_plGetWindowRect(PlWindow window, PlRect* rect) {
  record("GetWindowRect", {num(window)});
  return __real_plGetWindowRect(window, rect);
}

bool __wrap_plGetClientRect(PlWindow window, PlRect* rect) {
  record("GetClientRect", {num(window)});
  return __real_plGetClientRect(window, rect);
}

PlDC __wrap_plBeginPaint(PlWindow window, PlPaint* paint) {
  record("BeginPaint", {num(window)});
  return __real_plBeginPaint(window, paint);
}

bool __wrap_plEndPaint(PlWindow window, const PlPaint* paint) {
  record("EndPaint", {num(window)});
  return __real_plEndPaint(window, paint);
}

PlIcon __wrap_plLoadApplicationIcon() {
  record("LoadApplicationIcon", {});
  return __real_plLoadApplicationIcon();
}

PlCursor __wrap_plLoadArrowCursor() {
  record("LoadArrowCursor", {});
  return __real_plLoadArrowCursor();
}

PlGdiObject __wrap_plGetStockWhiteBrush() {
  record("GetStockWhiteBrush", {});
  return __real_plGetStockWhiteBrush();
}

bool __wrap_plDestroyIcon(PlIcon icon) {
  record("DestroyIcon", {num(icon)});
  return __real_plDestroyIcon(icon);
}

char* __wrap_plFormatSystemMessage(uint32_t flags, uint32_t code, uint32_t language) {
  record("FormatSystemMessage", {flags, code, language});
  return __real_plFormatSystemMessage(flags, code, language);
}

void __wrap_plFreeText(char* text) {
  record("FreeText", {num(text)});
  __real_plFreeText(text);
}

int32_t __wrap_plMessageBox(PlWindow owner, const char* text, const char* caption, uint32_t style) {
  record("MessageBox", {num(owner), style}, text ? text : "");
  // Kept apart from the call record because that has room for one text, and a message box has a
  // text and a caption.
  state().boxes.push_back(
      headless::MessageBoxRecord{text ? text : "", caption ? caption : "", style});
  return __real_plMessageBox(owner, text, caption, style);
}

bool __wrap_plShellNotifyIcon(uint32_t request, const PlNotifyIconData* data) {
  // The tip is an array that may be full with no terminator, so its length is bounded by the
  // array's size before it is made into a string.
  record("ShellNotifyIcon",
         {request, data->flags, data->callbackMessage, static_cast<int64_t>(data->id),
          num(data->icon)},
         std::string(data->tip, strnlen(data->tip, sizeof data->tip)).c_str());
  // The whole structure is copied, so the caller may change or reuse its own afterwards.
  state().trays.push_back(headless::TrayRequest{request, *data});
  return __real_plShellNotifyIcon(request, data);
}

bool __wrap_plInitCommonControls(const PlCommonControlsInit* init) {
  record("InitCommonControls", {init->size, init->classes});
  return __real_plInitCommonControls(init);
}

bool __wrap_plTranslateMessage(const PlMessage* message) {
  record("TranslateMessage", {message->message});
  return __real_plTranslateMessage(message);
}

// Goes into dispatched() rather than calls(), and before the real call, so a message dispatched
// from inside a handler comes after the one being handled.
PlResult __wrap_plDispatchMessage(const PlMessage* message) {
  state().dispatched.push_back(*message);
  return __real_plDispatchMessage(message);
}

PlDC __wrap_plGetDC(PlWindow window) {
  record("GetDC", {num(window)});
  if (shouldFail("GetDC")) return nullptr;
  return __real_plGetDC(window);
}

int32_t __wrap_plReleaseDC(PlWindow window, PlDC dc) {
  record("ReleaseDC", {num(window), num(dc)});
  return __real_plReleaseDC(window, dc);
}

PlGdiObject __wrap_plCreateDIBSection(PlDC dc, const PlBitmapInfoHeader* info, uint32_t usage,
                                      void** bits, void* section, uint32_t offset) {
  // A null header is recorded as zeros, while the null itself is still passed to the real
  // function.
  const PlBitmapInfoHeader none = {};
  const PlBitmapInfoHeader& i = info ? *info : none;
  record("CreateDIBSection", {num(dc), i.size, i.width, i.height, i.planes, i.bitCount,
                              i.compression, i.sizeImage, i.xPelsPerMeter, i.yPelsPerMeter,
                              i.clrUsed, i.clrImportant, usage, num(section), offset});
  if (shouldFail("CreateDIBSection")) {
    // Clears the caller's pointer, so a forced failure does not leave an old address there to be
    // drawn into.
    if (bits) *bits = nullptr;
    return nullptr;
  }
  return __real_plCreateDIBSection(dc, info, usage, bits, section, offset);
}

PlDC __wrap_plCreateCompatibleDC(PlDC dc) {
  record("CreateCompatibleDC", {num(dc)});
  if (shouldFail("CreateCompatibleDC")) return nullptr;
  return __real_plCreateCompatibleDC(dc);
}

PlGdiObject __wrap_plSelectObject(PlDC dc, PlGdiObject object) {
  record("SelectObject", {num(dc), num(object)});
  return __real_plSelectObject(dc, object);
}

bool __wrap_plDeleteObject(PlGdiObject object) {
  record("DeleteObject", {num(object)});
  return __real_plDeleteObject(object);
}

bool __wrap_plDeleteDC(PlDC dc) {
  record("DeleteDC", {num(dc)});
  return __real_plDeleteDC(dc);
}

bool __wrap_plBitBlt(PlDC target, int32_t x, int32_t y, int32_t width, int32_t height, PlDC source,
                     int32_t sourceX, int32_t sourceY, uint32_t rasterOp) {
  record("BitBlt", {num(target), x, y, width, height, num(source), sourceX, sourceY, rasterOp});
  return __real_plBitBlt(target, x, y, width, height, source, sourceX, sourceY, rasterOp);
}

int32_t __wrap_plGetDeviceCaps(PlDC dc, int32_t index) {
  record("GetDeviceCaps", {num(dc), index});
  return __real_plGetDeviceCaps(dc, index);
}

PlDrawDib __wrap_plDrawDibOpen() {
  record("DrawDibOpen", {});
  if (shouldFail("DrawDibOpen")) return nullptr;
  return __real_plDrawDibOpen();
}

// Recorded with the header's width, height and bit count in place of the header pointer.
bool __wrap_plDrawDibDraw(PlDrawDib drawDib, PlDC target, int32_t x, int32_t y, int32_t width,
                          int32_t height, const PlBitmapInfoHeader* info, const void* bits,
                          int32_t sourceX, int32_t sourceY, int32_t sourceWidth,
                          int32_t sourceHeight, uint32_t flags) {
  // The header's fields are read only when there is one; a null header records zeros for all
  // three.
  record("DrawDibDraw", {num(drawDib), num(target), x, y, width, height, info ? info->width : 0,
                         info ? info->height : 0, info ? info->bitCount : 0, num(bits), sourceX,
                         sourceY, sourceWidth, sourceHeight, flags});
  return __real_plDrawDibDraw(drawDib, target, x, y, width, height, info, bits, sourceX, sourceY,
                              sourceWidth, sourceHeight, flags);
}

bool __wrap_plDrawDibClose(PlDrawDib drawDib) {
  record("DrawDibClose", {num(drawDib)});
  return __real_plDrawDibClose(drawDib);
}

PlGdiObject __wrap_plCreateFontIndirect(const PlLogFont* font) {
  // A null font is passed on before anything else, so it is neither recorded nor counted against a
  // forced failure.
  if (!font) return __real_plCreateFontIndirect(font);
  PlLogFont request = *font;
  // Ends the name inside its array so that reading it as text stops there. This is done on the
  // copy; the real function gets the caller's font unchanged.
  request.faceName[sizeof request.faceName - 1] = 0;
  record("CreateFontIndirect", {request.height, request.weight, request.italic, request.quality},
         request.faceName);
  if (shouldFail("CreateFontIndirect")) return nullptr;
  return __real_plCreateFontIndirect(font);
}

int32_t __wrap_plSetBkMode(PlDC dc, int32_t mode) {
  record("SetBkMode", {mode});
  return __real_plSetBkMode(dc, mode);
}

uint32_t __wrap_plGetGlyphOutline(PlDC dc, uint32_t code, uint32_t format, PlGlyphMetrics* metrics,
                                  uint32_t bufferSize, void* buffer, const PlMat2* transform) {
  // The buffer size tells the call that asks for the size, where it is 0, from the one that
  // fetches the bitmap.
  record("GetGlyphOutline", {code, format, bufferSize});
  // Failure needs its own value here, since 0 is a good answer for a glyph with an empty bitmap.
  if (shouldFail("GetGlyphOutline")) return PL_GDI_ERROR;
  return __real_plGetGlyphOutline(dc, code, format, metrics, bufferSize, buffer, transform);
}

uint32_t __wrap_plGetKerningPairs(PlDC dc, uint32_t count, PlKerningPair* pairs) {
  record("GetKerningPairs", {count});
  if (shouldFail("GetKerningPairs")) return 0;
  return __real_plGetKerningPairs(dc, count, pairs);
}

// The clock moves only when driven.
int64_t __wrap_plQueryCounter() {
  // The reader gets the value from before the step, so the first read after setCounter returns
  // exactly what was set. Clock reads are not in calls().
  const int64_t now = state().counter;
  state().counter += state().counterStep;
  return now;
}

int64_t __wrap_plQueryFrequency() {
  // Counted so that a test can tell whether the program asks once and keeps the answer or asks
  // each time.
  ++state().frequencyQueries;
  return state().frequency;
}

void __wrap_plSleep(uint32_t milliseconds) {
  // No real time passes: the request is noted and the driven clock moves instead.
  state().sleeps.push_back(milliseconds);
  // Multiplying before dividing keeps the fraction: 3 ms at 32768 ticks a second is 98304 / 1000 =
  // 98 ticks, where dividing first would give 96. At the default frequency 16 ms adds 160000
  // ticks.
  if (state().sleepAdvances) state().counter += state().frequency * milliseconds / 1000;
}

}  // extern "C"
