// SDL's keys as the desktop system's virtual-key codes.
#include "platform/sdl/internal.h"

namespace sdlbackend {
namespace {

// Turns an SDL keycode into a one-byte virtual-key code: letters, digits and F1 to F12 by
// arithmetic on their ranges, other keys by a linear search through a constant table of these
// pairs.
struct KeyCode {
  SDL_Keycode sdl;
  uint8_t virtualKey;
};
// Left and right Shift, Ctrl and Alt share one code, as do Return and keypad Enter, so the result
// cannot be mapped back to a single SDL key.
constexpr KeyCode kKeys[] = {
    {SDLK_BACKSPACE, 0x08},   {SDLK_TAB, 0x09},          {SDLK_RETURN, 0x0D},
    {SDLK_KP_ENTER, 0x0D},    {SDLK_PAUSE, 0x13},        {SDLK_CAPSLOCK, 0x14},
    {SDLK_ESCAPE, 0x1B},      {SDLK_SPACE, 0x20},        {SDLK_PAGEUP, 0x21},
    {SDLK_PAGEDOWN, 0x22},    {SDLK_END, 0x23},          {SDLK_HOME, 0x24},
    {SDLK_LEFT, 0x25},        {SDLK_UP, 0x26},           {SDLK_RIGHT, 0x27},
    {SDLK_DOWN, 0x28},        {SDLK_PRINTSCREEN, 0x2C},  {SDLK_INSERT, 0x2D},
    {SDLK_DELETE, 0x2E},      {SDLK_LSHIFT, 0x10},       {SDLK_RSHIFT, 0x10},
    {SDLK_LCTRL, 0x11},       {SDLK_RCTRL, 0x11},        {SDLK_LALT, 0x12},
    {SDLK_RALT, 0x12},        {SDLK_LGUI, 0x5B},         {SDLK_RGUI, 0x5C},
    {SDLK_APPLICATION, 0x5D}, {SDLK_SEMICOLON, 0xBA},    {SDLK_EQUALS, 0xBB},
    {SDLK_COMMA, 0xBC},       {SDLK_MINUS, 0xBD},        {SDLK_PERIOD, 0xBE},
    {SDLK_SLASH, 0xBF},       {SDLK_BACKQUOTE, 0xC0},    {SDLK_LEFTBRACKET, 0xDB},
    {SDLK_BACKSLASH, 0xDC},   {SDLK_RIGHTBRACKET, 0xDD}, {SDLK_QUOTE, 0xDE},
};

}  // namespace

uint8_t virtualKeyOf(SDL_Keycode key) {
  // SDL names letter keys by their lowercase ASCII value, the result is the capital: SDLK_c gives
  // 'A' + 2 = 0x43.
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint8_t>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint8_t>(key);
  // SDLK_F5 gives 0x70 + 4 = 0x74; F13 and up are not consecutive with F12 in SDL and end at 0.
  if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<uint8_t>(0x70 + (key - SDLK_F1));
  for (const KeyCode& k : kKeys)
    if (k.sdl == key) return k.virtualKey;
  return 0;
}

}  // namespace sdlbackend
