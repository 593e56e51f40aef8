// The last error of the SDL2 backend and the system's text for an error code. A failure that
// SDL explained keeps that reason, a sentence added after the code's text.
#include <cstdlib>
#include <cstring>

#include "platform/common/error_texts.h"
#include "platform/sdl/internal.h"

namespace {

uint32_t lastError = 0;
uint32_t detailCode = 0;
std::string detail;

}  // namespace

namespace sdlbackend {

void fail(uint32_t code, const std::string& reason) {
  lastError = code;
  detailCode = code;
  detail = reason;
}

}  // namespace sdlbackend

uint32_t plGetLastError() { return lastError; }

void plSetLastError(uint32_t code) {
  lastError = code;
  detail.clear();
}

char* plFormatSystemMessage(uint32_t, uint32_t code, uint32_t) {
  if (const char* known = plErrorText(code)) {
    std::string text = known;
    if (code == detailCode && !detail.empty()) text += " " + detail;
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (out) std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
  }
  return nullptr;
}

void plFreeText(char* text) { std::free(text); }
