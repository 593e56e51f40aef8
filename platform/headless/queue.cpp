// The headless thread message queue: messages posted by tests or by the backend wait in order;
// peeking takes the first that matches the window and the number range, and dispatching hands a
// message to its window's procedure and keeps a copy for tests.
#include <deque>
#include <vector>

#include "platform/headless/internal.h"

namespace headless {
namespace {

std::deque<PlMessage> queue;
std::vector<PlMessage> dispatchedList;

void resetQueue() {
  queue.clear();
  dispatchedList.clear();
}
const internal::ResetHook hook(&resetQueue);

// A null window takes messages of every window and those posted to the thread (window null);
// a given window takes only its own. Both filter bounds 0 take every number.
bool matches(const PlMessage& m, PlWindow window, uint32_t filterMin, uint32_t filterMax) {
  if (window && m.window != window) return false;
  if (filterMin == 0 && filterMax == 0) return true;
  return m.message >= filterMin && m.message <= filterMax;
}

}  // namespace

const std::vector<PlMessage>& dispatched() { return dispatchedList; }
size_t queueLength() { return queue.size(); }

}  // namespace headless

bool plPostMessage(PlWindow window, uint32_t message, PlWParam first, PlLParam second) {
  headless::queue.push_back(PlMessage{window, message, first, second, 0, PlPoint{0, 0}});
  return true;
}

bool plWaitMessage(uint32_t timeoutMs) {
  headless::internal::record("WaitMessage", {timeoutMs});
  return !headless::queue.empty();  // never waits: tests drive the clock themselves
}

void plPostQuitMessage(int32_t exitCode) {
  plPostMessage(nullptr, PL_WM_QUIT, static_cast<PlWParam>(exitCode), 0);
}

bool plPeekMessage(PlMessage* out, PlWindow window, uint32_t filterMin, uint32_t filterMax,
                   uint32_t removeFlag) {
  for (auto it = headless::queue.begin(); it != headless::queue.end(); ++it) {
    if (!headless::matches(*it, window, filterMin, filterMax)) continue;
    *out = *it;
    if (removeFlag & PL_PM_REMOVE) headless::queue.erase(it);
    return true;
  }
  return false;
}

bool plTranslateMessage(const PlMessage* message) {
  headless::internal::record("TranslateMessage", {message->message});
  return false;
}

PlResult plDispatchMessage(const PlMessage* message) {
  headless::dispatchedList.push_back(*message);
  PlWindowProc procedure =
      message->window ? headless::internal::procedureOf(message->window) : nullptr;
  if (!procedure) return 0;
  return procedure(message->window, message->message, message->first, message->second);
}
