// The thread's message queue of the desktop model: the driver's events become the desktop's
// messages. As on the desktop system, posted messages (and the window manager's: size changes
// and close requests) are taken before keyboard and mouse input, WM_QUIT and WM_PAINT when
// nothing else is waiting; the driver's quit request (a termination signal) is taken before
// anything else, so that the program ends at its next look at the queue however much waits.
// The waits: for a message (plWaitMessage), and the paced present's, which take events while a
// window and its bitmap are in use and so leave a window destroyed from outside to the next
// look at the queue.
#include <algorithm>
#include <deque>
#include <vector>

#include "platform/common/codepage.h"
#include "platform/desktop/inspect.h"
#include "platform/desktop/internal.h"
#include "platform/windows.h"

namespace desktop {
namespace {

std::deque<PlMessage> posted;
std::deque<PlMessage> input;
bool quitPending = false;
int32_t quitCode = 0;
bool terminate = false;    // the driver's quit request, not yet taken
std::vector<PlWindow> goneLater;  // destroyed from outside during a wait, not yet destroyed here
bool controlHeld = false;  // at the last key or mouse event
PlPoint lastPoint = {0, 0};

// Input beyond this many waiting messages is refused, as by a full queue: a flood faster than
// the program takes its messages then holds memory level.
constexpr size_t kInputLimit = 10000;

constexpr PlWParam kMouseLeft = 0x01, kMouseRight = 0x02, kMouseShift = 0x04, kMouseControl = 0x08,
                   kMouseMiddle = 0x10;
constexpr uint32_t kVkReturn = 0x0D, kVkTab = 0x09, kVkEscape = 0x1B, kVkBack = 0x08, kVkF10 = 0x79;

PlMessage stamped(PlWindow window, uint32_t message, PlWParam first, PlLParam second) {
  const uint32_t ms = static_cast<uint32_t>(plDriver().nanoseconds() / 1000000);
  return PlMessage{window, message, first, second, ms, lastPoint};
}

PlLParam packPoint(int32_t x, int32_t y) {
  return static_cast<PlLParam>((static_cast<uint32_t>(y & 0xFFFF) << 16) |
                               static_cast<uint32_t>(x & 0xFFFF));
}

void queueInput(PlWindow window, uint32_t message, PlWParam first, PlLParam second) {
  if (input.size() < kInputLimit) input.push_back(stamped(window, message, first, second));
}

// Every character of typed text as WM_CHAR in the ANSI code page; one it lacks becomes '?'.
void queueText(PlWindow window, const char* utf8) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p) {
    uint32_t cp = *p;
    int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
    if (extra) cp &= 0x3Fu >> extra;
    ++p;
    for (; extra > 0 && (*p & 0xC0) == 0x80; --extra, ++p) cp = (cp << 6) | (*p & 0x3F);
    const int32_t byte = plUnicodeToAnsi(cp);
    queueInput(window, PL_WM_CHAR, static_cast<PlWParam>(byte < 0 ? '?' : byte), 1);
  }
}

// A key as WM_KEYDOWN, WM_SYSKEYDOWN or WM_KEYUP. Second parameter: repeat count 1, the context
// bit when Alt is held, the previous-state bit for a repeat or a release, the transition bit
// for a release.
void queueKey(const PlEvent& e) {
  uint32_t bits = 1;
  if (e.alt) bits |= 1u << 29;
  if (!e.down || e.repeat) bits |= 1u << 30;
  if (!e.down) bits |= 1u << 31;
  const uint32_t message = !e.down                      ? PL_WM_KEYUP
                           : (e.alt || e.key == kVkF10) ? PL_WM_SYSKEYDOWN
                                                        : PL_WM_KEYDOWN;
  queueInput(e.window, message, e.key, static_cast<PlLParam>(bits));
}

// One event into the model. While busy (a wait inside a present or a tick), a window destroyed
// from outside is only noted.
void take(const PlEvent& e, bool busy) {
  if (e.kind == PlEventKind::Quit) {
    terminate = true;
    return;
  }
  Window* w = findWindow(e.window);
  if (!w) return;
  switch (e.kind) {
    case PlEventKind::Close:
      queueMessage(w->handle, PL_WM_CLOSE, 0, 0);
      break;
    case PlEventKind::Size:
      noteClientSize(w, false);
      break;
    case PlEventKind::Paint:
      invalidate(w, e.rect);
      break;
    case PlEventKind::Key:
      controlHeld = e.control;
      queueKey(e);
      break;
    case PlEventKind::Text:
      queueText(w->handle, e.text);
      break;
    case PlEventKind::Mouse: {
      controlHeld = e.control;
      lastPoint = PlPoint{e.x, e.y};
      PlWParam keys = 0;
      if (e.buttons & 1) keys |= kMouseLeft;
      if (e.buttons & 2) keys |= kMouseRight;
      if (e.buttons & 4) keys |= kMouseMiddle;
      if (e.shift) keys |= kMouseShift;
      if (e.control) keys |= kMouseControl;
      queueInput(w->handle, PL_WM_MOUSEMOVE, keys, packPoint(e.x, e.y));
      break;
    }
    case PlEventKind::Gone:
      // Destroyed from outside: it ends as after a close.
      if (!busy)
        destroyWindow(w->handle);
      else if (std::find(goneLater.begin(), goneLater.end(), w->handle) == goneLater.end())
        goneLater.push_back(w->handle);
      break;
    case PlEventKind::Frame:
      w->frameAsked = true;
      break;
    case PlEventKind::Quit:
      break;
  }
}

// Destroys the windows a wait noted gone, and takes in every event the driver has.
void pump() {
  std::vector<PlWindow> gone;
  gone.swap(goneLater);
  for (PlWindow window : gone)
    if (findWindow(window)) destroyWindow(window);
  PlEvent e;
  while (plDriver().nextEvent(&e, 0)) take(e, false);
}

// Whether a message of any kind waits, paints included.
bool anythingWaiting() {
  return urgentWaiting() || !input.empty() || windowToPaint(nullptr) != nullptr;
}

bool admits(uint32_t message, uint32_t filterMin, uint32_t filterMax) {
  return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}

// The first message of the queue for the window (null: any) that the filter admits.
bool takeFrom(std::deque<PlMessage>& q, PlMessage* out, PlWindow window, uint32_t filterMin,
              uint32_t filterMax, uint32_t removeFlag) {
  for (auto it = q.begin(); it != q.end(); ++it) {
    if ((window && it->window != window) || !admits(it->message, filterMin, filterMax)) continue;
    *out = *it;
    if (removeFlag & PL_PM_REMOVE) q.erase(it);
    return true;
  }
  return false;
}

}  // namespace

void queueMessage(PlWindow window, uint32_t message, PlWParam first, PlLParam second) {
  posted.push_back(stamped(window, message, first, second));
}

bool takeEventsWhileBusy(uint32_t timeoutMs) {
  PlEvent e;
  bool any = false;
  while (plDriver().nextEvent(&e, any ? 0 : timeoutMs)) {
    take(e, true);
    any = true;
  }
  return any;
}

bool urgentWaiting() {
  return terminate || quitPending || !posted.empty() || !goneLater.empty();
}

void dropMessagesOf(PlWindow window) {
  for (std::deque<PlMessage>* q : {&posted, &input})
    for (auto it = q->begin(); it != q->end();) it = it->window == window ? q->erase(it) : it + 1;
}

void forgetQueue() {
  posted.clear();
  input.clear();
  quitPending = terminate = controlHeld = false;
  goneLater.clear();
  quitCode = 0;
  lastPoint = PlPoint{0, 0};
}

size_t queueLength() { return posted.size() + input.size() + (quitPending ? 1 : 0); }

}  // namespace desktop

using namespace desktop;

bool plPeekMessage(PlMessage* out, PlWindow window, uint32_t filterMin, uint32_t filterMax,
                   uint32_t removeFlag) {
  pump();
  // A quit request is taken whatever the filter says; the driver's before any message.
  if (terminate) {
    *out = stamped(nullptr, PL_WM_QUIT, 0, 0);
    if (removeFlag & PL_PM_REMOVE) terminate = false;
    return true;
  }
  if (takeFrom(posted, out, window, filterMin, filterMax, removeFlag) ||
      takeFrom(input, out, window, filterMin, filterMax, removeFlag))
    return true;
  if (quitPending) {
    *out = stamped(nullptr, PL_WM_QUIT, static_cast<PlWParam>(quitCode), 0);
    if (removeFlag & PL_PM_REMOVE) quitPending = false;
    return true;
  }
  // WM_PAINT stays until the window has been painted (BeginPaint or the default procedure).
  if (admits(PL_WM_PAINT, filterMin, filterMax)) {
    if (Window* w = windowToPaint(window)) {
      *out = stamped(w->handle, PL_WM_PAINT, 0, 0);
      return true;
    }
  }
  return false;
}

bool plTranslateMessage(const PlMessage* message) {
  if (!message) return false;
  const uint32_t m = message->message;
  if (m != PL_WM_KEYDOWN && m != PL_WM_KEYUP && m != PL_WM_SYSKEYDOWN) return false;
  if (m == PL_WM_KEYDOWN) {
    // The characters of keys that type no text: Enter, Tab, Escape, Backspace, Ctrl+letter.
    const PlWParam key = message->first;
    uint32_t c = 0;
    if (key == kVkReturn || key == kVkTab || key == kVkEscape || key == kVkBack)
      c = static_cast<uint32_t>(key);
    else if (controlHeld && key >= 'A' && key <= 'Z')
      c = static_cast<uint32_t>(key - 'A' + 1);
    if (c) queueMessage(message->window, PL_WM_CHAR, c, message->second);
  }
  return true;
}

PlResult plDispatchMessage(const PlMessage* message) {
  if (!message || !message->window) return 0;
  Window* w = findWindow(message->window);
  if (!w) return 0;
  return w->procedure(message->window, message->message, message->first, message->second);
}

bool plPostMessage(PlWindow window, uint32_t message, PlWParam first, PlLParam second) {
  if (window && !findWindow(window)) return fail(PL_ERROR_INVALID_WINDOW_HANDLE);
  queueMessage(window, message, first, second);
  return true;
}

bool plWaitMessage(uint32_t timeoutMs) {
  const int64_t end = plDriver().nanoseconds() + int64_t{timeoutMs} * 1000000;
  takeEventsWhileBusy(0);
  while (!anythingWaiting()) {
    const int64_t left = end - plDriver().nanoseconds();
    // Whole milliseconds, rounded up: the wait never ends before its time.
    if (left <= 0 || !takeEventsWhileBusy(static_cast<uint32_t>((left + 999999) / 1000000)))
      return false;
  }
  return true;
}

void plPostQuitMessage(int32_t exitCode) {
  quitPending = true;
  quitCode = exitCode;
}
