// Memory chunk: one owned block on the memory manager, resized by moving it.
#include "core/memchunk.h"

#include <cstring>

#include "core/mem.h"

void kxMemChunk::Destroy(uint32_t flags) {
  this->~kxMemChunk();
  if (flags & 1u) kxFree(this);
}

void kxMemChunk::Init(uint32_t n) {
  size = 0;
  data = nullptr;
  ok = 1;
  if (n == 0) return;
  data = kxAlloc(n);
  if (!data) {
    ok = 0;
    return;
  }
  size = n;
}

void kxMemChunk::Dispose() {
  if (size != 0 && data) kxFree(data);
  data = nullptr;
  size = 0;
  ok = 0;
}

uint8_t kxMemChunk::Resize(uint32_t n, uint8_t keep) {
  if (n == 0) {
    Dispose();
    Init(0);
    return 1;
  }
  if (n == size) return ok;
  if (ok && keep && data) {
    // The memory manager has no resize: move the contents to a new block.
    void* moved = kxAlloc(n);
    if (!moved) return 0;
    std::memcpy(moved, data, size < n ? size : n);
    kxFree(data);
    data = moved;
    size = n;
    return 1;
  }
  Dispose();
  Init(n);
  return ok;
}
