// The ANSI code page of the desktop system (1252, Western), implemented once: the model types
// text in it, and drivers find glyphs by it.
#pragma once

#include <cstdint>

// Unicode of a byte, 0 when the byte has none.
uint32_t plAnsiToUnicode(uint8_t byte);
// The byte of a code point, -1 when the page has none.
int32_t plUnicodeToAnsi(uint32_t codePoint);
