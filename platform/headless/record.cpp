// The headless backend's record of calls, forced failures, last error and reset.
#include <map>
#include <vector>

#include "platform/headless/internal.h"

namespace headless {
namespace {

// With skip 2 and count 1, two calls go through, the third fails and the fourth goes through
// again, because skip is used up before count.
struct Failure {
  int skip;
  int count;
  uint32_t error;
};

std::vector<Call>& callList() {
  static std::vector<Call> list;
  return list;
}
std::map<std::string, Failure>& failures() {
  static std::map<std::string, Failure> map;
  return map;
}
// Static ResetHook objects in other files may be constructed before this file's own statics, so
// the list sits inside a function and exists from its first use.
std::vector<void (*)()>& hooks() {
  static std::vector<void (*)()> list;
  return list;
}
uint32_t lastErrorCode = 0;

}  // namespace

namespace internal {

void record(const char* name, std::initializer_list<int64_t> args, const char* text) {
  callList().push_back(Call{name, std::vector<int64_t>(args), text ? text : ""});
}

bool shouldFail(const char* name) {
  auto it = failures().find(name);
  if (it == failures().end()) return false;
  Failure& f = it->second;
  if (f.skip > 0) {
    --f.skip;
    return false;
  }
  // A spent entry stays in the map with count 0 and lets calls through until failCall replaces it.
  if (f.count <= 0) return false;
  --f.count;
  lastErrorCode = f.error;
  return true;
}

void setLastError(uint32_t code) { lastErrorCode = code; }
uint32_t lastError() { return lastErrorCode; }

ResetHook::ResetHook(void (*fn)()) { hooks().push_back(fn); }

}  // namespace internal

void reset() {
  // The order in which hooks registered across files is not fixed, so a hook must not rely on
  // another having run before it.
  for (void (*fn)() : hooks()) fn();
  callList().clear();
  failures().clear();
  lastErrorCode = 0;
}

const std::vector<Call>& calls() { return callList(); }
void clearCalls() { callList().clear(); }

std::vector<Call> callsNamed(const std::string& name) {
  std::vector<Call> out;
  for (const Call& c : callList())
    if (c.name == name) out.push_back(c);
  return out;
}

void failCall(const std::string& name, int count, int skip, uint32_t error) {
  // A second failCall for the same name replaces the first, including any skips or failures still
  // left.
  failures()[name] = Failure{skip, count, error};
}
void clearFailures() { failures().clear(); }

}  // namespace headless

uint32_t plGetLastError() { return headless::internal::lastError(); }
void plSetLastError(uint32_t code) { headless::internal::setLastError(code); }
