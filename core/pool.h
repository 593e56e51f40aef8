// kxPool: fixed-size elements carved from large chunks of the general heap, a LIFO free list,
// and address-to-index lookup. Elements never move until Clear.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/array.h"
#include "core/assert.h"

class kxPool {
 public:
  // The free-list link is a full pointer kept in an element's first bytes, so an element
  // holds at least one pointer.
  static constexpr uint32_t kMinElementSize = sizeof(void*) > 4 ? sizeof(void*) : 4;

  kxPool() = default;
  ~kxPool() { Clear(); }
  kxPool(const kxPool&) = delete;
  kxPool& operator=(const kxPool&) = delete;

  void Init(uint32_t elementSize, uint32_t chunkSize);
  // Released elements first (last in, first out), then the rest of the current chunk, then a new
  // chunk; null when no chunk could be obtained.
  void* Alloc() {
    if (freeList) {
      void* head = freeList;
      std::memcpy(&freeList, head, sizeof freeList);  // blocks may be only 4-byte aligned
      ++count;
      return head;
    }
    if (fill < chunkSize) {
      char* element = chunk + fill;
      fill += elementSize;
      ++count;
      return element;
    }
    return AllocInNewChunk();
  }
  void Release(void* element) {  // element must be live and from this pool
    KX_ASSERT(count != 0 && Contains(element));
    std::memcpy(element, &freeList, sizeof freeList);
    freeList = element;
    --count;
  }
  // Both scan the chunks in the order obtained; the index takes no division.
  int32_t IndexOf(const void* address) const {  // -1 outside every chunk
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    int32_t base = 0;
    for (uint32_t k = 0; k < chunks.Count(); ++k) {
      const uintptr_t offset = a - reinterpret_cast<uintptr_t>(chunks[k]);  // wraps below
      if (offset < chunkSize) return base + SlotAt(static_cast<uint32_t>(offset));
      base += static_cast<int32_t>(perChunk);
    }
    return -1;
  }
  bool Contains(const void* address) const {
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    for (uint32_t k = 0; k < chunks.Count(); ++k)
      if (a - reinterpret_cast<uintptr_t>(chunks[k]) < chunkSize) return true;
    return false;
  }
  void Clear();

  uint32_t ElementSize() const { return elementSize; }
  uint32_t ChunkSize() const { return chunkSize; }
  uint32_t LiveCount() const { return count; }
  uint32_t Fill() const { return fill; }
  const kxArray<char*>& Chunks() const { return chunks; }
  // Slots of chunk k that slot enumeration visits: all of them, or up to the fill for the last.
  uint32_t SlotsIn(uint32_t k) const {
    return (k + 1 == chunks.Count() ? fill : chunkSize) / elementSize;
  }

 private:
  void* AllocInNewChunk();

  // offset / elementSize for any 32-bit offset, as the high word of a 64 x 64-bit product with
  // the rounded-up reciprocal 2^64 / elementSize.
  uint32_t SlotAt(uint32_t offset) const {
    return static_cast<uint32_t>((static_cast<unsigned __int128>(reciprocal) * offset) >> 64);
  }

  char* chunk = nullptr;
  uint32_t fill = 0;
  uint32_t count = 0;
  void* freeList = nullptr;
  uint32_t elementSize = 0;
  uint32_t chunkSize = 0;
  kxArray<char*> chunks;
  uint32_t perChunk = 0;    // chunkSize / elementSize
  uint64_t reciprocal = 0;  // ceil(2^64 / elementSize)
};
