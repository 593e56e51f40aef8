// The general heap seam: malloc and free with a counter that tests use to refuse allocations.
#include "core/heap.h"

#include <cstdlib>

namespace {
uint64_t allocations = 0;
uint64_t failures = 0;
int64_t live = 0;
uint64_t failAt = 0;    // absolute call number that fails once; 0 = none
uint64_t failFrom = 0;  // absolute call number from which all fail; 0 = none
}  // namespace

void* kxHeapAlloc(size_t size) {
  uint64_t call = ++allocations;
  if (call == failAt || (failFrom != 0 && call >= failFrom)) {
    ++failures;
    return nullptr;
  }
  // malloc(0) may answer null; every caller treats null as failure, so ask for one byte.
  void* block = std::malloc(size ? size : 1);
  if (block) ++live;
  return block;
}

void kxHeapFree(void* block) {
  if (!block) return;
  --live;
  std::free(block);
}

void kxHeapFailAt(uint64_t n) { failAt = n ? allocations + n : 0; }
void kxHeapFailFrom(uint64_t n) { failFrom = n ? allocations + n : 0; }
void kxHeapFailNone() { failAt = failFrom = 0; }
uint64_t kxHeapAllocations() { return allocations; }
uint64_t kxHeapFailures() { return failures; }
int64_t kxHeapLive() { return live; }
