// The general heap of the framework: every allocation and release that does not go through
// the memory manager's pools (pool chunks and records, array storage, shared counts, callbacks)
// goes through this one pair, so that a test can make the n-th allocation fail.
//
// Released blocks are kept in a cache and handed out again for requests of the same size class,
// so a steady frame does not reach malloc; the counts below see every call exactly as without
// it. Sanitizer builds have no cache. Threads: the cache and the counts belong to the thread
// that ran static initialisation (the program's main thread, the only one that allocates).
// Another thread may allocate and release too: its calls bypass the cache, are counted in
// kxHeapAllocations and kxHeapLive, and are never refused by kxHeapFailAt or kxHeapFailFrom.
// Once the cache is given back at process end, the main thread's calls take that path too.
#pragma once

#include <cstddef>
#include <cstdint>

void* kxHeapAlloc(size_t size);  // null when the heap (or a test) refuses
void kxHeapFree(void* block);    // null is ignored

// Gives every cached block back to the system; on the main thread (also done at process end).
void kxHeapTrim();

// ---- test control ---------------------------------------------------------------------------
// Allocations are counted from process start. kxHeapFailAt(n): the n-th allocation from now
// (1 = the next one) fails, once. kxHeapFailFrom(n): the n-th from now and every later one fail.
void kxHeapFailAt(uint64_t n);
void kxHeapFailFrom(uint64_t n);
void kxHeapFailNone();
uint64_t kxHeapAllocations();  // allocation calls so far, failed ones included
uint64_t kxHeapFailures();     // allocation calls refused so far
int64_t kxHeapLive();          // blocks handed out and not yet released
uint64_t kxHeapCachedBlocks();  // released blocks the cache holds for reuse (0 without a cache)
