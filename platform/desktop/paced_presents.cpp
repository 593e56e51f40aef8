// The desktop model's pace of presents: the swap interval asked for, which the windows made
// after it keep, and the wait before a paced window's present. The wait is the one schedule of
// pace.h on the driver's clock and the driver's wait for events; it ends at the deadline, when
// the display asks for the picture (a Frame event, a compositor's frame callback), or when a
// message must be handled at once. A window whose presents wait for the display's vertical sync
// themselves is left to them, and a display on which no event can come never waits.
#include <cmath>

#include "platform/desktop/internal.h"
#include "platform/draw.h"

namespace desktop {
namespace {

int32_t swapInterval = 0;

double seconds(void*) { return static_cast<double>(plDriver().nanoseconds()) * 1e-9; }

bool takeMessages(void* window) {
  takeEventsWhileBusy(0);
  const Window* w = findWindow(static_cast<PlWindow>(window));
  return !w || w->frameAsked || urgentWaiting();
}

bool sleepUntil(double deadline, void*) {
  // Whole milliseconds, rounded up from the nanosecond the deadline falls on: the present never
  // comes before its deadline, nor a millisecond late for the rounding of the seconds.
  const int64_t left = std::llround(deadline * 1e9) - plDriver().nanoseconds();
  return takeEventsWhileBusy(left <= 1000000 ? 1u : static_cast<uint32_t>((left + 999999) / 1000000));
}

}  // namespace

bool pacingNewWindows() { return swapInterval == 1; }

void awaitRefresh(Window* window) {
  if (!window->paced || plDriver().frame(window->handle).synced) return;
  window->pace.SetRate(plDriver().display().refreshHz);
  const PlWindow handle = window->handle;
  window->pace.Wait(PlPaceDriver{seconds, takeMessages, sleepUntil, handle});
  // No window is destroyed during the wait: a gone one waits for the next look at the queue.
  if (Window* still = findWindow(handle)) still->frameAsked = false;
}

void forgetPacing() { swapInterval = 0; }

}  // namespace desktop

bool plSetSwapInterval(int32_t interval) {
  if (interval != 0 && interval != 1) return false;
  desktop::swapInterval = interval;
  return true;
}
