// Controls of the headless backend for tests and tools: post messages, drive the clock, count
// sleeps, read the record of calls, make creation calls fail, choose the display depth and look
// into windows and device contexts. Nothing here exists in the real backend.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace headless {

// Puts the whole backend back to its start: no windows, classes, objects, queued messages,
// records or forced failures; counter at 0 with frequency 10 MHz; display depth 32.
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
// One entry per seam call that tests may assert: the call's name as in platform.h without the
// "pl" prefix ("CreateWindow", "ShowWindow", "BitBlt", ...), its integer arguments in order and
// its text argument, if any.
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
// "CreateFontIndirect", "RegisterClass", "GetDC", ...) fails on its next `count` calls, after
// skipping `skip` successful ones. A failing call sets the last error to `error`.
void failCall(const std::string& name, int count = 1, int skip = 0, uint32_t error = 8);
void clearFailures();

// ---- C runtime generator -------------------------------------------------------------------
// Puts rand() back where it stood after the first `calls` values of the process, so that a test
// can make the same scene again. reset() leaves the generator alone.
void rewindRand(uint64_t calls);

// ---- display ----------------------------------------------------------------------------------
void setDisplayDepth(int32_t bitsPerPixel);  // what plGetDeviceCaps(BITSPIXEL) answers
void setScreenSize(int32_t width, int32_t height);  // what a fullscreen window covers; 1920x1080

// ---- queue ------------------------------------------------------------------------------------
// Messages dispatched so far (after translation), in order.
const std::vector<PlMessage>& dispatched();
size_t queueLength();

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
// Frame thickness given to windows created from now on: the client is the outer rectangle
// less these (defaults 8, 31, 8, 8, as an ordinary desktop frame with a caption bar).
void setFrameInsets(int32_t left, int32_t top, int32_t right, int32_t bottom);
bool windowInfo(PlWindow window, WindowInfo* out);
std::vector<PlWindow> windows();  // every window created, destroyed ones included
// Resizes the client as the user would: the window gets WM_SIZE (sent at once) and an
// invalidated client, whose WM_PAINT is queued.
void userResize(PlWindow window, int32_t clientWidth, int32_t clientHeight);
// Asks the window to close as the frame's close box does (WM_CLOSE sent at once).
void userClose(PlWindow window);
// A window of another program that plAttachWindow can then take, with its client's size.
void addForeignWindow(uint64_t systemId, int32_t width, int32_t height);
// Makes nothing of the window visible, as when it is minimised or wholly covered, or visible
// again: what plIsWindowHidden answers for a shown window.
void setWindowHidden(PlWindow window, bool hidden);
// Queues a WM_PAINT for the given rectangle of the client.
void invalidate(PlWindow window, const PlRect& rect);
// The pixels the window shows (its client area, 0x00RRGGBB words, row 0 at the top).
const std::vector<uint32_t>& windowPixels(PlWindow window, int32_t* width, int32_t* height);

// ---- drawing ----------------------------------------------------------------------------------
int32_t liveGdiObjects();  // bitmaps, fonts and brushes made and not yet deleted
int32_t liveDCs();         // memory and window DCs not yet deleted or released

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
// Fonts made by plCreateFontIndirect draw synthetic glyphs that depend on the code and on the
// font's cell height (the request's height; 0 asks for the default of 16). Codes up to 32 and
// 127 are blank: a 1 x 1 black box and no bitmap. Every other code has a black box of its own
// size, edge pixels of 16 and an inside pattern of the other levels; codes that are multiples
// of 6 reach below the baseline. Calls are recorded as "CreateFontIndirect" (height, weight,
// italic, quality; text: the face), "SetBkMode" (mode), "GetGlyphOutline" (code, format,
// buffer size) and "GetKerningPairs" (count); "GetGlyphOutline" and "GetKerningPairs" can be
// made to fail with failCall.
//
// setGlyph gives code its metrics and bitmap for every font, in the 17-level gray format
// (rows padded to 4 bytes, values 0..16); an empty bitmap makes a glyph with no bitmap.
void setGlyph(uint32_t code, const PlGlyphMetrics& metrics, const std::vector<uint8_t>& bitmap);
// The pairs every font reports from now on, in this order. By default a font reports four:
// (A, V), (V, A), (T, o), (L, T), each kerned by -cell height / 14 pixels.
void setKerningPairs(const std::vector<PlKerningPair>& pairs);

}  // namespace headless
