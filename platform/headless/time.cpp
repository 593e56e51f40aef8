// The headless clock: a counter that only moves when a test (or a sleep) moves it, a frequency
// a test can choose, and a list of every sleep asked for, so timing never depends on real time.
#include <vector>

#include "platform/headless/internal.h"

namespace headless {
namespace {

constexpr int64_t kDefaultFrequency = 10000000;  // 10 MHz

int64_t counter = 0;
int64_t frequency = kDefaultFrequency;
int64_t counterStep = 0;
uint64_t queries = 0;
bool sleepAdvances = true;
std::vector<uint32_t> sleepList;

void resetTime() {
  counter = 0;
  frequency = kDefaultFrequency;
  counterStep = 0;
  queries = 0;
  sleepAdvances = true;
  sleepList.clear();
}
const internal::ResetHook hook(&resetTime);

}  // namespace

void setCounter(int64_t ticks) { counter = ticks; }
void advanceCounter(int64_t ticks) { counter += ticks; }
void setFrequency(int64_t ticksPerSecond) { frequency = ticksPerSecond; }
uint64_t frequencyQueries() { return queries; }
const std::vector<uint32_t>& sleeps() { return sleepList; }
void setSleepAdvancesClock(bool on) { sleepAdvances = on; }
void setCounterStep(int64_t ticks) { counterStep = ticks; }

}  // namespace headless

int64_t plQueryCounter() {
  const int64_t now = headless::counter;
  headless::counter += headless::counterStep;
  return now;
}

int64_t plQueryFrequency() {
  ++headless::queries;
  return headless::frequency;
}

void plSleep(uint32_t milliseconds) {
  headless::sleepList.push_back(milliseconds);
  if (headless::sleepAdvances) headless::counter += headless::frequency * milliseconds / 1000;
}
