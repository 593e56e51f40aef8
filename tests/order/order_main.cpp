// Start-up and exit order of the process-wide objects, checked from inside one program: the
// generator made before the entry took rand() values 1 to 750, one made in the entry takes 751
// to 1500, and at exit the pool list, the font registry and the callback list give their storage
// back in that order. The program is linked twice, with the objects' files in opposite orders.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "app/random.h"
#include "core/heap.h"
#include "core/mem.h"
#include "core/scheduler.h"
#include "draw/font.h"
#include "platform/common/crt.h"

namespace {

// This program's general heap: plain malloc and free that note the blocks given back at exit.
bool exiting = false;
const void* freedAtExit[32];
int freedCount = 0;

// Storage of the three lists, and what they held (kept reachable for the leak checker).
const void* poolStorage = nullptr;
const void* fontStorage = nullptr;
const void* callbackStorage = nullptr;
const void* heldByLists[16];

int failures = 0;
void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "order: %s\n", what);
  ++failures;
}

// rand() value k (from 1) of the C runtime generator, worked out independently.
uint32_t randValue(int k) {
  uint32_t state = 1;
  for (int i = 0; i < k; ++i) state = state * 214013u + 2531011u;
  return (state >> 16) & 0x7FFFu;
}
// The seeded word made from rand() values k, k + 1 and k + 2.
uint32_t seededWord(int k) {
  return (((randValue(k) << 12) ^ randValue(k + 1)) << 12) ^ randValue(k + 2);
}

int positionFreed(const void* block) {
  for (int i = 0; i < freedCount; ++i)
    if (freedAtExit[i] == block) return i;
  return -1;
}

// Made before every process-wide object and so destroyed after all of them: checks the order
// in which they gave their storage back.
struct ExitCheck {
  ExitCheck() { check(plRandCalls() == 0, "rand() was used before the process objects"); }
  ~ExitCheck() {
    const int pools = positionFreed(poolStorage);
    const int fonts = positionFreed(fontStorage);
    const int callbacks = positionFreed(callbackStorage);
    check(pools >= 0 && fonts >= 0 && callbacks >= 0, "a list kept its storage at exit");
    check(pools < fonts && fonts < callbacks,
          "exit did not run pool list, font registry, callback list in that order");
    if (failures) _exit(1);
    std::puts("order: ok");
  }
};
__attribute__((init_priority(101))) ExitCheck exitCheck;

void markExit() { exiting = true; }

}  // namespace

void* kxHeapAlloc(size_t size) { return std::malloc(size ? size : 1); }
void kxHeapFree(void* block) {
  if (!block) return;
  if (exiting && freedCount < 32) freedAtExit[freedCount++] = block;
  std::free(block);
}

int main() {
  check(plRandCalls() == 750, "start-up did not take exactly 750 values of rand()");
  check(kxProcessRandom.Word(249) == seededWord(1) && kxProcessRandom.Word(0) == seededWord(748),
        "the process generator was not seeded from rand() values 1 to 750");
  kxRandom scene;  // as the scene's own generator
  check(scene.Word(249) == seededWord(751) && scene.Word(0) == seededWord(1498),
        "a generator made in the entry was not seeded from rand() values 751 to 1500");

  // Give every list storage, so that each one's exit handler has something to give back.
  kxCallBase* callback = new kxCallBase();
  check(kxAddCallback(callback) == 0, "callback not registered");
  check(fontRegistry.Add(nullptr) != nullptr, "font registry did not grow");
  check(kxMemInit() == 0, "memory manager did not start");
  callbackStorage = kxCallbackList.Data();
  fontStorage = fontRegistry.Data();
  poolStorage = kxMemPools().Data();
  heldByLists[0] = callback;
  for (uint32_t i = 0; i < kxMemPools().Count(); ++i) heldByLists[1 + i] = kxMemPools()[i];

  std::atexit(markExit);  // registered last, so it runs before every exit handler above
  return failures ? 1 : 0;
}
