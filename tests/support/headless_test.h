// What the tests on the headless driver see and drive, none of it in the product: the record of
// the seam calls the framework makes (each seam function is wrapped when a test program links,
// tests/CMakeLists.txt), forced failures of the creation calls, a clock that moves only when
// driven, and a wrapper around the headless driver that keeps what each window was shown, plays
// the user (resizing, closing, exposing), sets the display's depth and gives glyphs of the
// test's own. reset() puts all of it, and the desktop model, back to its start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/desktop/inspect.h"
#include "platform/driver.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace headless {

// Every window, object, class and queued message gone; records, failures and the test's
// settings cleared; counter at 0 with frequency 10 MHz; display depth 32; the default frame and
// screen; no windows of other programs; the swap interval 0.
void reset();

// ---- time -----------------------------------------------------------------------------------
void setCounter(int64_t ticks);
void advanceCounter(int64_t ticks);
void setFrequency(int64_t ticksPerSecond);
uint64_t frequencyQueries();  // how often plQueryFrequency was called
// Every plSleep argument, in order. A sleep also advances the counter by that many
// milliseconds when sleepAdvancesClock is on (the default).
const std::vector<uint32_t>& sleeps();
void setSleepAdvancesClock(bool on);
// Ticks the counter moves on by at every plQueryCounter call (0 by default).
void setCounterStep(int64_t ticks);

// ---- the record of calls ----------------------------------------------------------------------
// One entry per seam call the tests may assert: the call's name as in platform.h without the
// "pl" prefix ("CreateWindow", "ShowWindow", "BitBlt", ...), its integer arguments in order and
// its text argument, if any. Calls the desktop model makes within itself are not seam calls.
struct Call {
  std::string name;
  std::vector<int64_t> args;
  std::string text;
};
const std::vector<Call>& calls();
void clearCalls();
std::vector<Call> callsNamed(const std::string& name);

// ---- forced failures --------------------------------------------------------------------------
// The named creation call ("CreateWindow", "CreateDIBSection", "CreateCompatibleDC",
// "CreateFontIndirect", "RegisterClass", "GetDC", "DrawDibOpen", "GetGlyphOutline",
// "GetKerningPairs") fails on its next `count` calls, after skipping `skip` successful ones. A
// failing call sets the last error to `error`.
void failCall(const std::string& name, int count = 1, int skip = 0, uint32_t error = 8);
void clearFailures();

// ---- C runtime generator -------------------------------------------------------------------
// Puts rand() back where it stood after the first `calls` values of the process
// (platform/common/crt.cpp). reset() leaves the generator alone.
void rewindRand(uint64_t calls);

// ---- display ----------------------------------------------------------------------------------
void setDisplayDepth(int32_t bitsPerPixel);  // what plGetDeviceCaps(BITSPIXEL) answers

// ---- queue ------------------------------------------------------------------------------------
// Messages dispatched so far, in order.
const std::vector<PlMessage>& dispatched();
size_t queueLength();  // posted and input messages waiting, and a quit request

// ---- windows ----------------------------------------------------------------------------------
struct WindowInfo {
  std::string className;
  std::string caption;
  uint32_t style;
  uint32_t exStyle;
  PlRect outer;  // screen coordinates
  int32_t clientWidth;
  int32_t clientHeight;
  bool visible;
  bool foreground;
  bool destroyed;
};
bool windowInfo(PlWindow window, WindowInfo* out);
std::vector<PlWindow> windows();  // every window created, destroyed ones included
size_t windowsDestroyed();        // windows the display destroyed
// Resizes the client as the user would: the window gets WM_SIZE at once and waits for paint.
void userResize(PlWindow window, int32_t clientWidth, int32_t clientHeight);
// Asks the window to close as the frame's close box does; its WM_CLOSE is handled at once.
void userClose(PlWindow window);
// A window of another program that plAttachWindow can then take, with its client's size. The
// testing driver can draw into windows of other programs; the headless driver alone cannot.
void addForeignWindow(uint64_t systemId, int32_t width, int32_t height);
// Makes nothing of the window visible, as when it is minimised or wholly covered, or visible
// again: what the driver tells of a shown window.
void setWindowHidden(PlWindow window, bool hidden);
// The display asks for the rectangle of the client to be painted again.
void invalidate(PlWindow window, const PlRect& rect);
// The pixels the window shows (its client area, 0x00RRGGBB words, row 0 at the top).
const std::vector<uint32_t>& windowPixels(PlWindow window, int32_t* width, int32_t* height);

// ---- drawing ----------------------------------------------------------------------------------
int32_t liveGdiObjects();  // bitmaps and fonts made and not yet deleted
int32_t liveDCs();         // memory, window and screen contexts not yet deleted or released

// ---- shell and message box ----------------------------------------------------------------------
struct TrayRequest {
  uint32_t request;
  PlNotifyIconData data;
};
const std::vector<TrayRequest>& trayRequests();
struct MessageBoxRecord {
  std::string text;
  std::string caption;
  uint32_t style;
};
const std::vector<MessageBoxRecord>& messageBoxes();

// ---- text -------------------------------------------------------------------------------------
// The headless driver draws synthetic glyphs (platform/headless/driver.cpp). setGlyph gives
// code its metrics and bitmap for every font instead, in the 17-level gray format (rows padded
// to 4 bytes, values 0..16); an empty bitmap makes a glyph with no bitmap.
void setGlyph(uint32_t code, const PlGlyphMetrics& metrics, const std::vector<uint8_t>& bitmap);
// The pairs every font reports from now on, in this order, in place of the driver's four.
void setKerningPairs(const std::vector<PlKerningPair>& pairs);

}  // namespace headless
