// Shared by the files of the desktop model: the window records, the queue's entry points, the
// device contexts of windows, and the last error with its detail.
#pragma once

#include <cstdint>
#include <string>

#include "platform/driver.h"
#include "platform/types.h"

namespace desktop {

// ---- last error (errors.cpp) ------------------------------------------------------------------
// Sets the last error; the detail (the driver's reason) is added after the code's text.
void fail(uint32_t code, const std::string& detail = std::string());

// ---- windows (windows.cpp) --------------------------------------------------------------------
struct Window {
  PlWindow handle;
  std::string className;
  std::string caption;
  uint32_t style, exStyle;
  PlWindowProc procedure;
  intptr_t userData;
  bool visible, foreground, destroying;
  PlRect invalid;                         // the client waiting for WM_PAINT; empty when none
  int32_t reportedWidth, reportedHeight;  // the client size last given in WM_SIZE
};
Window* findWindow(PlWindow window);  // null for none or a destroyed window
// The first window, in creation order, with a pending paint that `window` (null: any) admits.
Window* windowToPaint(PlWindow window);
void invalidate(Window* window, PlRect rect);  // clipped to the client
void invalidateClient(Window* window);
// Reports a changed client size: WM_SIZE sent at once (send) or queued, and the whole client
// invalidated. Nothing when the size is the one last reported.
void noteClientSize(Window* window, bool send);
bool destroyWindow(PlWindow window);
void destroyAllWindows();  // without messages: the model's end
void forgetWindows();      // and the classes: the model's end

// ---- queue (queue.cpp) ------------------------------------------------------------------------
void queueMessage(PlWindow window, uint32_t message, PlWParam first, PlLParam second);
void dropMessagesOf(PlWindow window);
void forgetQueue();

// ---- drawing (gdi.cpp) ------------------------------------------------------------------------
PlDC makeWindowDc(PlWindow window);
void releaseWindowDc(PlDC dc);
void forgetObjects();  // every object and context, and the faces they hold

}  // namespace desktop
