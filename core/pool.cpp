// Block pool: chunks from the general heap, carved in order, released elements reused first.
#include "core/pool.h"

void kxPool::Init(uint32_t elementSize_, uint32_t chunkSize_) {
  KX_ASSERT(elementSize_ >= kMinElementSize);
  elementSize = elementSize_;
  chunkSize = chunkSize_;
  perChunk = elementSize ? chunkSize / elementSize : 0;
  reciprocal = elementSize > 1 ? UINT64_MAX / elementSize + 1 : 0;  // elements hold a pointer
  chunks.Clear();
  chunk = nullptr;
  count = 0;
  freeList = nullptr;
  fill = chunkSize;  // the first Alloc obtains a chunk
}

void* kxPool::AllocInNewChunk() {
  char* fresh = static_cast<char*>(kxHeapAlloc(chunkSize));
  if (!fresh) return nullptr;
  // A chunk that cannot be listed is never carved: enumeration, IndexOf and Clear see only
  // listed chunks.
  if (!chunks.Add(fresh)) {
    kxHeapFree(fresh);
    return nullptr;
  }
  chunk = fresh;
  fill = elementSize;  // its first element is the one handed out now
  ++count;
  return fresh;
}

void kxPool::Clear() {
  for (uint32_t k = 0; k < chunks.Count(); ++k) kxHeapFree(chunks[k]);
  chunks.Clear();
  chunk = nullptr;
  count = 0;
  fill = chunkSize;
  freeList = nullptr;
}
