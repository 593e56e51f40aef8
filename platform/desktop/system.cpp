// The rest of the desktop model: the last error and the system's texts, the message box, the
// notification area (there is none), the common controls, the shared icons and cursor, time,
// the driver in use, the main loop (the model's own, or the display host's), and the model's
// end.
#include <cstdlib>
#include <cstring>

#include "platform/desktop/error_texts.h"
#include "platform/desktop/inspect.h"
#include "platform/desktop/internal.h"
#include "platform/entry.h"
#include "platform/shell.h"
#include "platform/time.h"
#include "platform/windows.h"

namespace desktop {
namespace {

uint32_t lastError = 0;
uint32_t detailCode = 0;
std::string detail;

const PlDriver* active = &plLinkedDriver;

constexpr uint32_t kCommonControlsInitSize = 8;
// The shared handles: the system's own icon and arrow, which nothing frees.
PlIcon const kApplicationIcon = reinterpret_cast<PlIcon>(uintptr_t{0x7F00});
PlCursor const kArrowCursor = reinterpret_cast<PlCursor>(uintptr_t{0x7F01});

}  // namespace

bool fail(uint32_t code, const std::string& reason) {
  lastError = code;
  detailCode = code;
  detail = reason;
  return false;
}

bool windowState(PlWindow window, WindowState* out) {
  const Window* w = findWindow(window);
  if (!w) return false;
  *out = WindowState{w->className, w->caption, w->style, w->exStyle, w->visible, w->foreground};
  return true;
}

}  // namespace desktop

using namespace desktop;

const PlDriver& plDriver() { return *active; }
void plUseDriver(const PlDriver* driver) { active = driver ? driver : &plLinkedDriver; }

void plRunLoop(bool (*pass)(void*), void* context) {
  if (plDriver().takeLoop(pass, context)) return;
  while (pass(context)) {
  }
}

void plShutdown() {
  forgetWindows();
  forgetObjects();
  forgetQueue();
  forgetPacing();
  lastError = detailCode = 0;
  detail.clear();
  plDriver().close();
}

uint32_t plGetLastError() { return lastError; }

void plSetLastError(uint32_t code) {
  lastError = code;
  detail.clear();
}

char* plFormatSystemMessage(uint32_t, uint32_t code, uint32_t) {
  const char* known = plErrorText(code);
  if (!known) {
    fail(PL_ERROR_MESSAGE_NOT_FOUND);
    return nullptr;
  }
  std::string text = known;
  if (code == detailCode && !detail.empty()) text += " " + detail;
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

void plFreeText(char* text) { std::free(text); }

int32_t plMessageBox(PlWindow owner, const char* text, const char* caption, uint32_t style) {
  plDriver().messageBox(findWindow(owner) ? owner : nullptr, text ? text : "",
                        caption ? caption : "Error", style);  // the system's default caption
  return 1;                                                   // the OK button
}

// There is no notification area: no request finds or makes an icon.
bool plShellNotifyIcon(uint32_t, const PlNotifyIconData*) { return false; }

bool plInitCommonControls(const PlCommonControlsInit* init) {
  return init && init->size == kCommonControlsInitSize;
}

PlIcon plLoadApplicationIcon() { return kApplicationIcon; }

PlCursor plLoadArrowCursor() { return kArrowCursor; }

bool plDestroyIcon(PlIcon icon) {
  if (icon == kApplicationIcon) return true;  // a shared icon stays
  return fail(PL_ERROR_INVALID_ICON_HANDLE);
}

int64_t plQueryCounter() { return plDriver().nanoseconds(); }

int64_t plQueryFrequency() { return 1000000000; }  // the driver's clock counts nanoseconds

void plSleep(uint32_t milliseconds) { plDriver().sleep(milliseconds); }
