// The memory manager: eight size-class pools for blocks of up to 64 bytes, the general heap for
// larger ones, no per-block header.
//
// Threads: the thread that calls kxMemInit (the program's main thread) owns the pools and locks
// only while a pool obtains a chunk. Any other thread may call kxAlloc, kxAllocZero and kxFree as
// well: its blocks come from the general heap, and a pool block it frees goes back to its pool
// (and stops counting as live there) at the owner's next kxAlloc or kxFree. kxMemInit and
// kxMemShutdown run while no other thread uses the manager.
#pragma once

#include <cstdint>

#include "core/array.h"
#include "core/pool.h"

int32_t kxMemInit();      // 0, or 4 when a pool record could not be obtained
int32_t kxMemShutdown();  // 0
void* kxAlloc(uint32_t size);
void* kxAllocZero(uint32_t size);
void kxFree(void* block);
uint32_t kxBlockSize(const void* block);  // the class's block size, 0 for heap blocks and null

// The pool list, in ascending block size (for inspection by tests and tools).
const kxArray<kxPool*>& kxMemPools();
