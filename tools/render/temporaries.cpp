// The published temporaries: a few slots of a path each, stamped with a generation so that a
// handler reading one while the main thread reuses it sees the change and skips the slot.
#include "tools/render/temporaries.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace {

// The state, metrics, PNG and video files live at once; a few more slots leave room.
constexpr int kSlots = 8;

struct Slot {
  // The generation times 2, plus 1 while the path is live; even: free or being written.
  std::atomic<uint32_t> stamp{0};
  std::atomic<char> path[PATH_MAX];
};
Slot gSlots[kSlots];
static_assert(std::atomic<uint32_t>::is_always_lock_free, "the handler reads stamps lock-free");

}  // namespace

int publishTemporary(const char* path) {
  size_t length = 0;
  while (path[length]) ++length;
  if (length >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    Slot& slot = gSlots[i];
    uint32_t stamp = slot.stamp.load();
    // A free slot is taken by moving its stamp on by one generation, still even (not live).
    if (stamp & 1 || !slot.stamp.compare_exchange_strong(stamp, stamp + 2)) continue;
    // Released letter by letter: a handler that reads a letter of this path then sees the stamp
    // that was moved on before it.
    for (size_t c = 0; c <= length; ++c) slot.path[c].store(path[c], std::memory_order_release);
    slot.stamp.store(stamp + 3, std::memory_order_release);
    return i;
  }
  return -1;
}

void withdrawTemporary(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  gSlots[slot].stamp.fetch_add(1, std::memory_order_release);  // live to free
}

void removeTemporaries() {
  for (Slot& slot : gSlots) {
    const uint32_t before = slot.stamp.load(std::memory_order_acquire);
    if (!(before & 1)) continue;
    char path[PATH_MAX];
    for (size_t c = 0; c < PATH_MAX; ++c) {
      path[c] = slot.path[c].load(std::memory_order_acquire);  // the stamp is read after these
      if (!path[c]) break;
    }
    path[PATH_MAX - 1] = '\0';
    // Only a path read whole while it stayed live is removed.
    if (slot.stamp.load(std::memory_order_relaxed) == before) unlink(path);
  }
}
