// The ANSI code page of the desktop system (1252, Western): bytes 0x80 to 0x9F hold
// typographic characters; every other byte is the Latin-1 code point of the same number.
#include "platform/common/codepage.h"

namespace {

// Unicode of the bytes 0x80 to 0x9F; 0 where the code page leaves a byte undefined.
constexpr uint16_t kHigh[32] = {
    0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x0000, 0x017D, 0x0000, 0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0000, 0x017E, 0x0178,
};

}  // namespace

uint32_t plAnsiToUnicode(uint8_t byte) {
  return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte;
}

int32_t plUnicodeToAnsi(uint32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
    return static_cast<int32_t>(codePoint);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] != 0 && kHigh[i] == codePoint) return 0x80 + i;
  return -1;
}

