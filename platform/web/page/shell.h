// The page's shell as the WebAssembly module calls it (shell_library.js, shell.js): the canvas's
// size, showing a frame, a line of text, the page's clock.
#pragma once

#include <cstdint>

extern "C" {
// The canvas's size in CSS pixels.
void shellCanvasSize(int32_t* width, int32_t* height);
// Shows width x height RGBA pixels (webOpaqueRgba's), rows top first with no gaps.
void shellPresent(const uint32_t* rgba, int32_t width, int32_t height);
// Shows one line of text in place of the canvas.
void shellMessage(const char* text);
// performance.now(): milliseconds on the page's clock.
double shellNow();
}
