// The page's shell as the WebAssembly module calls it (page/shell_library.js, page/shell.js):
// the canvas and its size, showing a block of a picture on it, a line of text, the page's clock,
// whether the page can be seen, fullscreen, the keys, and the start of the page's loop.
#pragma once

#include <cstdint>

extern "C" {
// Non-zero when the page has the canvas to draw on (the element of id "orbwick").
int32_t shellHasCanvas();
// The canvas's size in CSS pixels, as laid out (or as size=WxH asked).
void shellCanvasSize(int32_t* width, int32_t* height);
// Puts width x height RGBA pixels (rows top first, no gaps) at (x, y) of the canvas, whose
// pixels are first made canvasWidth x canvasHeight where they are not.
void shellPresent(const uint32_t* rgba, int32_t width, int32_t height, int32_t x, int32_t y,
                  int32_t canvasWidth, int32_t canvasHeight);
// Shows one line of text in place of the canvas.
void shellMessage(const char* text);
// performance.now(): milliseconds on the page's clock.
double shellNow();
// Non-zero while the page cannot be seen (a hidden tab, a minimised window).
int32_t shellHidden();
// Makes the canvas cover the screen (non-zero), or brings it back into the page.
void shellFullscreen(int32_t on);
// The next key pressed or released on the page: its virtual-key code and kKey* flags; 0 when
// none is waiting.
int32_t shellNextKey(int32_t* key, int32_t* flags);
enum : int32_t { kKeyDown = 1, kKeyRepeat = 2, kKeyAlt = 4, kKeyControl = 8, kKeyShift = 16 };
// Starts the page's loop: from the next display refresh on, it calls orbwick_pass().
void shellStart();
}
