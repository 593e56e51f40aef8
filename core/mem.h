// The memory manager: eight size-class pools for blocks of up to 64 bytes, the general heap for
// larger ones, no per-block header, one lock around allocation and release.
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
