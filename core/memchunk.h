// kxMemChunk: an owning holder of one raw block from the memory manager, with a resize that
// keeps or drops the contents and a flag telling whether the last sizing succeeded.
#pragma once

#include <cstdint>

#include "core/base.h"

class kxMemChunk : public kxBase {
 public:
  explicit kxMemChunk(uint32_t size_) { Init(size_); }
  kxMemChunk(const kxMemChunk&) = delete;
  kxMemChunk& operator=(const kxMemChunk&) = delete;

  // Deleting destructor: gives the storage back and, when bit 0 of flags is set, the object's
  // own memory too (kxFree).
  virtual void Destroy(uint32_t flags);
  // 1 on success, 0 on failure. n 0 empties the chunk; keep non-zero keeps the first
  // min(old size, n) bytes, and a failed keeping resize leaves the chunk as it was.
  virtual uint8_t Resize(uint32_t n, uint8_t keep);
  virtual ~kxMemChunk() { Dispose(); }

  // Takes a fresh block of size bytes without looking at what was held before.
  void Init(uint32_t size);
  // Gives the block back; the chunk is then empty and not ok.
  void Dispose();

  uint32_t Size() const { return size; }
  void* Data() const { return data; }
  uint8_t Ok() const { return ok; }

 private:
  uint32_t size;
  void* data;
  uint8_t ok;
};
