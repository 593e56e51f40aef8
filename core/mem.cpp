// Memory manager: size classes from 4 to 64 bytes served by pools, larger requests by the heap.
#include "core/mem.h"

#include <cstring>
#include <new>

#include "core/process_order.h"
#include "platform/common/sync.h"

namespace {

struct SizeClass {
  uint32_t blockSize;
  uint32_t chunkSize;
};
// The smallest class holds a full pointer, the free-list link, so on 64-bit it has 8-byte blocks
// (49152 is a multiple of 8); the chunk sizes are those of the 32-bit layout.
constexpr SizeClass kClasses[8] = {
    {kxPool::kMinElementSize, 0xC000}, {8, 0x6000},   {12, 0x3FFC}, {16, 0xC000},
    {20, 0xA58C},                      {24, 0x69F0},  {32, 0x14000}, {64, 0x3B000},
};

PlLock lock = {nullptr};

// For every request of up to 64 bytes, the position in the pool list of the first pool whose
// blocks hold it, or kNoClass; worked out when the pools are listed, so that a request does not
// walk the list.
constexpr uint32_t kLargestClass = 64;
constexpr uint8_t kNoClass = 0xFF;
uint8_t classOf[kLargestClass + 1];

// The pool the last released pool block came from; blocks of one kind tend to go back together.
kxPool* lastOwner = nullptr;

}  // namespace

// Zero before any code runs; storage given back at exit if anything is left.
KX_PROCESS_OBJECT(KX_ORDER_POOLS) kxArray<kxPool*> kxPoolList;

// Sizes are 32-bit here; a larger request is refused rather than cut short.
void* kxMemStorage::Allocate(size_t bytes) {
  return bytes > UINT32_MAX ? nullptr : kxAlloc(static_cast<uint32_t>(bytes));
}
void kxMemStorage::Release(void* block) { kxFree(block); }

const kxArray<kxPool*>& kxMemPools() { return kxPoolList; }

int32_t kxMemInit() {
  int32_t result = 0;
  for (const SizeClass& c : kClasses) {
    void* record = kxHeapAlloc(sizeof(kxPool));
    if (!record) {
      result = 4;
      break;
    }
    kxPool* pool = new (record) kxPool();
    pool->Init(c.blockSize, c.chunkSize);
    if (!kxPoolList.Add(pool)) {
      // Not listed: requests of this class go to the next larger listed class.
      pool->~kxPool();
      kxHeapFree(record);
    }
  }
  for (uint32_t size = 0; size <= kLargestClass; ++size) {
    classOf[size] = kNoClass;
    for (uint32_t i = 0; i < kxPoolList.Count(); ++i) {
      if (kxPoolList[i]->ElementSize() >= size) {
        classOf[size] = static_cast<uint8_t>(i);
        break;
      }
    }
  }
  plLockInit(&lock);
  return result;
}

int32_t kxMemShutdown() {
  for (uint32_t i = 0; i < kxPoolList.Count(); ++i) {
    kxPool* pool = kxPoolList[i];
    pool->Clear();
    pool->~kxPool();
    kxHeapFree(pool);
  }
  kxPoolList.Clear();
  lastOwner = nullptr;
  plLockDelete(&lock);
  return 0;
}

void* kxAlloc(uint32_t size) {
  plLockEnter(&lock);
  // The first listed class whose blocks hold the request serves it; when that class obtains no
  // chunk, the heap does.
  if (kxPoolList.Count() != 0 && size <= kLargestClass && classOf[size] != kNoClass) {
    void* block = kxPoolList[classOf[size]]->Alloc();
    if (block) {
      plLockLeave(&lock);
      return block;
    }
  }
  void* block = kxHeapAlloc(size);
  plLockLeave(&lock);
  return block;
}

void* kxAllocZero(uint32_t size) {
  void* block = kxAlloc(size);
  if (block) std::memset(block, 0, size);
  return block;
}

namespace {
kxPool* OwnerOf(const void* block) {
  for (uint32_t i = 0; i < kxPoolList.Count(); ++i)
    if (kxPoolList[i]->Contains(block)) return kxPoolList[i];
  return nullptr;
}
}  // namespace

void kxFree(void* block) {
  if (!block) return;
  plLockEnter(&lock);
  kxPool* pool = lastOwner && lastOwner->Contains(block) ? lastOwner : OwnerOf(block);
  if (pool) {
    lastOwner = pool;
    pool->Release(block);
  } else {
    kxHeapFree(block);
  }
  plLockLeave(&lock);
}

uint32_t kxBlockSize(const void* block) {
  if (!block) return 0;
  kxPool* pool = OwnerOf(block);
  return pool ? pool->ElementSize() : 0;
}
