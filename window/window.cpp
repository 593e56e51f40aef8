// kxWindow: creation of the system window, the message table, painting from the drawable, the
// notification-area icon, the "Error" box and the window's end.
#include "window/window.h"

#include <cstring>

#include "core/heap.h"
#include "core/mem.h"
#include "core/result.h"
#include "core/scheduler.h"
#include "core/string.h"
#include "platform/common/sync.h"
#include "platform/shell.h"
#include "platform/types.h"
#include "platform/windows.h"
#include "window/drawable.h"
#include "window/startup.h"

// Raised by both constructors once they have a system window, and lowered in Destroyed; popups
// made here are left out. Destroyed requests the stop when the last counted window goes.
volatile int32_t kxWindowCount = 0;

namespace {

// SetTrayIcon registers this as the icon's callback message; HandleMessage then receives it with
// the mouse message in its second parameter.
constexpr uint32_t kTrayMessage = 0x8002;
constexpr uint32_t kClassStyle = PL_CS_GLOBALCLASS | PL_CS_HREDRAW | PL_CS_VREDRAW;  // 0x4003
constexpr uint32_t kPopupStyle = PL_WS_POPUP | PL_WS_CLIPSIBLINGS;                     // 0x84000000
constexpr uint32_t kTraySize = 88;  // the record's first form, with a 64-character tip

PlIcon applicationIcon = nullptr;

kxEvent EventOf(uint32_t message, PlWParam first, PlLParam second) {
  return kxEvent{message, first, second, {0, 0}};
}

}  // namespace

PlIcon kxApplicationIcon() {
  if (!applicationIcon) applicationIcon = plLoadApplicationIcon();
  return applicationIcon;
}

// The frame's thickness is the outer size less the client size, whose left and top are 0. With an
// outer size of 416 x 339 around a client area of 400 x 300 the frame takes 16 x 39, so asking for
// 512 x 512 moves the window to an outer size of 528 x 551, its top left corner unchanged.
void kxSizeClient(kxWindow& window, int32_t width, int32_t height) {
  const kxRect outer = window.WindowRect();
  const kxRect client = window.ClientRect();
  const int32_t frameWidth = outer.right - outer.left - client.right;
  const int32_t frameHeight = outer.bottom - outer.top - client.bottom;
  window.MoveToRect(kxRect{outer.left, outer.top, outer.left + width + frameWidth,
                           outer.top + height + frameHeight});
}

uint16_t RegisterWindowClass(PlInstance instance) {
  const PlWindowClass windowClass = {kClassStyle,         &kxWindow::WindowProc, 0,
                                     0,                   instance,              kxApplicationIcon(),
                                     plLoadArrowCursor(), plGetStockWhiteBrush(), nullptr,
                                     "kxWindow"};
  return plRegisterClass(&windowClass);
}

// The "delete this" in Destroyed ends here, so a window's block must come from the framework's
// allocator.
void kxWindow::operator delete(void* block) noexcept { kxFree(block); }

// The two unnamed numbers are ignored: the window's rectangle starts at 0, 0 whatever they are.
kxWindow::kxWindow(const char* caption_, int32_t, int32_t, int32_t width, int32_t height, bool popup_,
                   bool hidden)
    : kxWindow(caption_, kxRect{0, 0, width, height}, popup_, hidden) {}

kxWindow::kxWindow(const char* caption_, const kxRect& rect_, bool popup_, bool hidden) {
  sharedCount = static_cast<int32_t*>(kxHeapAlloc(sizeof(int32_t)));
  if (sharedCount) *sharedCount = 1;
  rect = rect_;
  popup = popup_;
  caption = caption_;
  // Popups do not count, so an open popup does not keep the program from stopping when the last
  // main window closes.
  counted = !popup;

  systemWindow = plCreateWindow(popup ? uint32_t{PL_WS_EX_TOOLWINDOW} : 0u, "kxWindow", caption,
                                popup ? kPopupStyle : PL_WS_OVERLAPPEDWINDOW, rect.left, rect.top,
                                rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                                kxInstance, nullptr);
  // A failed creation leaves an object without a system window and the count untouched. Methods
  // such as Show and MoveToRect check for that and do nothing.
  if (!systemWindow) {
    ShowLastError();
    return;
  }
  if (counted) plInterlockedIncrement(&kxWindowCount);
  // Messages sent before this point found no object and went to the default procedure.
  plSetWindowUserData(systemWindow, reinterpret_cast<intptr_t>(this));
  wrapping = false;
  eraseBackground = false;
  if (!hidden) {
    plSetForegroundWindow(systemWindow);
    plShowWindow(systemWindow, PL_SW_SHOWNORMAL);
  }
}

// Attaches to a window made elsewhere. Only its user data is set, not its procedure, so WindowProc
// finds this object only if the window's class already uses it. A null window is neither counted
// nor attached.
kxWindow::kxWindow(PlWindow foreign) {
  sharedCount = static_cast<int32_t*>(kxHeapAlloc(sizeof(int32_t)));
  if (sharedCount) *sharedCount = 1;
  systemWindow = foreign;
  if (!systemWindow) return;
  plGetWindowRect(systemWindow, &rect);
  counted = true;
  wrapping = true;
  plInterlockedIncrement(&kxWindowCount);
  plSetWindowUserData(systemWindow, reinterpret_cast<intptr_t>(this));
}

kxWindow::~kxWindow() {
  if (!sharedCount) return;
  // Only the holder that brings the shared count to 0 cleans up; the others leave the window and
  // the drawable alone.
  if (--*sharedCount > 0) return;
  kxHeapFree(sharedCount);
  sharedCount = nullptr;

  if (systemWindow) SetTrayIcon(kxString(), nullptr, true);
  const bool exists = systemWindow && plIsWindow(systemWindow);
  // Cleared before the window is destroyed below, so the messages that sends find no object and go
  // to the default procedure instead of a half-destroyed one.
  if (exists) plSetWindowUserData(systemWindow, 0);
  if (drawable) {
    drawable->Destroy();
    drawable = nullptr;
  }
  // When Destroyed led here the system is already destroying the window, so it must not be asked
  // again.
  if (exists && !destroying) plDestroyWindow(systemWindow);
  systemWindow = nullptr;
}

int32_t kxWindow::MoveToRect(const kxRect& rect_) {
  if (!systemWindow) return kxOk;
  rect = rect_;
  plMoveWindow(systemWindow, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               true);
  return kxOk;
}

PlResult kxWindow::WindowProc(PlWindow window, uint32_t message, PlWParam first, PlLParam second) {
  kxWindow* object = reinterpret_cast<kxWindow*>(plGetWindowUserData(window));
  if (!object) return plDefWindowProc(window, message, first, second);
  // Handling PL_WM_DESTROY deletes the object, so from here on only the result and the arguments
  // are used. 1000001 runs the default procedure, 1000000 becomes 1, and anything else, such as
  // the 0 for PL_WM_GETDLGCODE, goes back as it is.
  const PlResult r = object->HandleMessage(message, first, second);
  if (r == kxDefault) return plDefWindowProc(window, message, first, second);
  if (r == kxHandled) return 1;
  return r;
}

// The tray icon's clicks come first, then HandleFrameMouse, then the window's own cases. A case
// that breaks still offers the message to the drawable, while one that returns keeps it from the
// drawable.
PlResult kxWindow::HandleMessage(uint32_t message, PlWParam first, PlLParam second) {
  if (message == kTrayMessage &&
      (second == PL_WM_LBUTTONDOWN || second == PL_WM_RBUTTONDOWN)) {
    Show();
    BringToFront();
    return kxHandled;
  }
  if (HandleFrameMouse(message, first, second) == kxHandled) return kxHandled;

  switch (message) {
    case PL_WM_DESTROY:
      return Destroyed();
    case PL_WM_SIZE: {
      // The low 16 bits hold the width and the high 16 the height: 0x02000300 gives 768 x 512.
      const uint32_t size = static_cast<uint32_t>(second);
      LayoutClient(static_cast<int32_t>(size & 0xFFFFu), static_cast<int32_t>(size >> 16));
      return kxDefault;
    }
    case PL_WM_PAINT:
      if (drawable) return Paint();
      break;
    case PL_WM_QUIT:
      kxStopRequested = true;
      break;
    case PL_WM_ERASEBKGND:
      // The drawable covers the client area: erasing would only flicker.
      if (!eraseBackground) return kxHandled;
      break;
    case PL_WM_GETDLGCODE:
      return 0;
    case PL_WM_KEYDOWN:
    case PL_WM_CHAR:
    case PL_WM_SYSKEYDOWN:
      // The window has first call on keys; the drawable gets those it does not handle.
      if (HandleEvent(EventOf(message, first, second)) == kxHandled) return kxHandled;
      break;
    default:
      break;
  }
  if (drawable && drawable->HandleEvent(EventOf(message, first, second)) == kxHandled)
    return kxHandled;
  return kxDefault;
}

PlResult kxWindow::HandleFrameMouse(uint32_t, PlWParam, PlLParam) { return kxDefault; }

PlResult kxWindow::HandleEvent(const kxEvent&) { return kxDefault; }

PlResult kxWindow::Destroyed() {
  // Tested before the decrement below, so a count of 1 means that this window is the last.
  if (counted && kxWindowCount == 1) kxStopRequested = true;
  if (systemWindow) SetTrayIcon(kxString(), nullptr, true);
  if (counted) plInterlockedDecrement(&kxWindowCount);
  plSetWindowUserData(systemWindow, 0);
  if (drawable) {
    drawable->Destroy();
    drawable = nullptr;
  }
  destroying = true;
  delete this;
  return kxHandled;  // the object is gone: nothing may touch it from here on
}

// Called only with a drawable set, which HandleMessage checks. Each successful begin is matched by
// an end, even when the area to paint is empty.
PlResult kxWindow::Paint() {
  PlPaint paint;
  if (plBeginPaint(systemWindow, &paint)) {
    if (!kxIsEmpty(paint.paint)) drawable->DrawTo(paint.dc, paint.paint);
    plEndPaint(systemWindow, &paint);
  }
  return kxHandled;
}

int32_t kxWindow::SetDrawable(kxDrawable* drawable_, bool fit) {
  // Setting the same drawable again must stop here, or the next line would free the one being
  // kept. The window owns what it is given and destroys it on replacement.
  if (drawable_ == drawable) return kxOk;
  if (drawable) drawable->Destroy();
  eraseBackground = false;
  drawable = drawable_;
  if (!drawable) return kxOk;
  drawable->SetWindow(this);
  if (fit) return FitDrawable();
  return kxOk;
}

int32_t kxWindow::FitDrawable() {
  if (!drawable) return kxOutOfMemory;
  const kxRect client = ClientRect();
  // Resized before it is presented, so that what is drawn already has the client area's size. An
  // empty client area has nothing to present.
  drawable->Resize(client);
  if (!kxIsEmpty(client)) drawable->Present(kxWholeArea);
  return kxOk;
}

int32_t kxWindow::LayoutClient(int32_t width, int32_t height) {
  if (drawable) drawable->Resize(kxRect{0, 0, width, height});
  return kxOk;
}

kxRect kxWindow::WindowRect() const {
  kxRect r = kxWholeArea;
  if (systemWindow) plGetWindowRect(systemWindow, &r);
  return r;
}

kxRect kxWindow::ClientRect() const {
  kxRect r = kxWholeArea;
  if (systemWindow) plGetClientRect(systemWindow, &r);
  return r;
}

int32_t kxWindow::Show() {
  if (!systemWindow) return 0;
  return plShowWindow(systemWindow, PL_SW_SHOWNORMAL) ? 1 : 0;
}

int32_t kxWindow::BringToFront() {
  if (systemWindow) plSetForegroundWindow(systemWindow);
  return kxOk;
}

// Removing wins over the icon; otherwise an icon adds an entry and no icon changes only the tip of
// the existing one. The object's address is the entry's id, so later calls reach the same entry.
int32_t kxWindow::SetTrayIcon(const kxString& text, PlIcon icon, bool remove) {
  PlNotifyIconData data;
  std::memset(&data, 0, sizeof data);
  data.size = kTraySize;
  data.window = systemWindow;
  data.id = reinterpret_cast<uintptr_t>(this);
  data.flags = icon ? (PL_NIF_MESSAGE | PL_NIF_ICON | PL_NIF_TIP) : PL_NIF_TIP;
  data.callbackMessage = kTrayMessage;
  data.icon = icon;
  uint32_t n = text.Length();
  // Cut to leave room for the closing NUL.
  if (n > sizeof data.tip - 1) n = sizeof data.tip - 1;
  if (n) std::memcpy(data.tip, text.Text(), n);
  data.tip[n] = '\0';

  const uint32_t request = remove ? PL_NIM_DELETE : (icon ? PL_NIM_ADD : PL_NIM_MODIFY);
  const bool accepted = plShellNotifyIcon(request, &data);
  // The icon is used up here, accepted or not, so the caller must not use or destroy it
  // afterwards.
  if (icon) plDestroyIcon(icon);
  return accepted ? kxOk : kxRefused;
}

// Call this right after the failure, before another system call can replace the last error.
void kxWindow::ShowLastError() {
  char* text = plFormatSystemMessage(PL_FORMAT_MESSAGE_FLAGS, plGetLastError(), PL_LANG_USER_DEFAULT);
  plMessageBox(nullptr, text ? text : "", "Error", PL_MB_ICONINFORMATION);
  if (text) plFreeText(text);
}
