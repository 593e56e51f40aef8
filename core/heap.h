// The general heap of the framework: every allocation and release that does not go through
// the memory manager's pools (pool chunks and records, array storage, shared counts, callbacks)
// goes through this one pair, so that a test can make the n-th allocation fail.
#pragma once

#include <cstddef>
#include <cstdint>

void* kxHeapAlloc(size_t size);  // null when the heap (or a test) refuses
void kxHeapFree(void* block);    // null is ignored

// ---- test control ---------------------------------------------------------------------------
// Allocations are counted from process start. kxHeapFailAt(n): the n-th allocation from now
// (1 = the next one) fails, once. kxHeapFailFrom(n): the n-th from now and every later one fail.
void kxHeapFailAt(uint64_t n);
void kxHeapFailFrom(uint64_t n);
void kxHeapFailNone();
uint64_t kxHeapAllocations();  // allocation calls so far, failed ones included
uint64_t kxHeapFailures();     // allocation calls refused so far
int64_t kxHeapLive();          // blocks handed out and not yet released
