// Shared by the files of the desktop model: the window records, the queue's entry points and its
// waits, the pace of presents, the device contexts of windows, and the last error with its
// detail.
#pragma once

#include <cstdint>
#include <string>

#include "platform/desktop/pace.h"
#include "platform/driver.h"
#include "platform/types.h"

namespace desktop {

// ---- last error (system.cpp) ------------------------------------------------------------------
// Sets the last error; the detail (the driver's reason) is added after the code's text. Answers
// false, what a call that fails answers.
bool fail(uint32_t code, const std::string& detail = std::string());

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
  bool foreign = false;  // another program's window: never shown, moved or sized from here
  bool paced = false;    // its presents come one per display refresh
  bool frameAsked = false;  // the display asked for its next picture since the last present
  PlPresentPace pace;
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
// Takes in the driver's events while a window or its bitmap may be in use (inside a present or
// a tick), waiting up to timeoutMs for the first: a window destroyed from outside is only noted
// then, and destroyed at the program's next look at its queue. False when none came.
bool takeEventsWhileBusy(uint32_t timeoutMs);
// Whether a message waits that must be handled at once: a quit request or termination signal,
// a posted message (a close, a size change), a window destroyed from outside.
bool urgentWaiting();
void dropMessagesOf(PlWindow window);
void forgetQueue();

// ---- paced presents (paced_presents.cpp) ------------------------------------------------------
// Whether windows made from now on are paced (a swap interval of 1).
bool pacingNewWindows();
// Before a present into the window: when it is paced and its presents do not wait for the
// display's refresh themselves, waits for its next deadline, taking its messages meanwhile.
void awaitRefresh(Window* window);
void forgetPacing();  // the model's end: interval 0

// ---- drawing (gdi.cpp) ------------------------------------------------------------------------
PlDC makeWindowDc(PlWindow window);
void releaseWindowDc(PlDC dc);
void forgetObjects();  // every object and context, and the faces they hold

}  // namespace desktop
