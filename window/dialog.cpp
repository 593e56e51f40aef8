// The dialog window class and its procedure.
#include "window/dialog.h"

#include "platform/types.h"
#include "platform/windows.h"
#include "window/window.h"

// Registers the class whose procedure finds the kxWindow in the window's user data, lets its
// HandleMessage decide, and turns kxHandled into 1 and kxDefault into 0; other values pass through
// unchanged.
uint16_t RegisterDialogClass(PlInstance instance) {
  const PlWindowClass dialogClass = {PL_CS_GLOBALCLASS | PL_CS_HREDRAW | PL_CS_VREDRAW,
                                     &DialogProc,
                                     0,
                                     0,
                                     instance,
                                     kxApplicationIcon(),
                                     plLoadArrowCursor(),
                                     plGetStockWhiteBrush(),
                                     nullptr,
                                     "kxDialog"};
  return plRegisterClass(&dialogClass);
}

PlResult DialogProc(PlWindow window, uint32_t message, PlWParam first, PlLParam second) {
  kxWindow* object = reinterpret_cast<kxWindow*>(plGetWindowUserData(window));
  if (!object) return 0;
  const PlResult r = object->HandleMessage(message, first, second);
  // From here on only r may be used: HandleMessage deletes the object when it handles
  // PL_WM_DESTROY.
  if (r == kxHandled) return 1;
  if (r == kxDefault) return 0;
  return r;
}
