// Memory manager: size classes from 4 to 64 bytes served by pools, larger requests by the heap.
#include "core/mem.h"

#include <atomic>
#include <cstring>
#include <new>

#include "core/process_order.h"
#include "platform/platform.h"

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

// The thread that started the manager uses the pools without the lock, which it takes only while
// a pool obtains a chunk (the chunk lists are all another thread reads). Any other thread takes
// its blocks from the general heap, looks up owners under the lock, and hands pool blocks back
// through `returned`, which the owner empties into their pools at its next call.
thread_local char threadTag;
const char* owner = nullptr;
std::atomic<void*> returned{nullptr};
bool owned() { return owner == &threadTag; }
kxPool* lastOwner = nullptr;  // the owner's last release went to this pool; chunks never overlap

constexpr uint32_t kLargestClass = 64;
// For each request size up to the largest class: 1 + the index in the pool list of the first
// pool whose blocks hold it, or 0 when none does.
uint8_t poolFor[kLargestClass + 1];

kxPool* OwnerOf(const void* block);
void TakeReturned();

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
    poolFor[size] = 0;
    for (uint32_t i = 0; i < kxPoolList.Count() && !poolFor[size]; ++i)
      if (kxPoolList[i]->ElementSize() >= size) poolFor[size] = static_cast<uint8_t>(i + 1);
  }
  plLockInit(&lock);
  owner = &threadTag;
  return result;
}

int32_t kxMemShutdown() {
  TakeReturned();
  owner = nullptr;
  lastOwner = nullptr;
  std::memset(poolFor, 0, sizeof poolFor);
  for (uint32_t i = 0; i < kxPoolList.Count(); ++i) {
    kxPool* pool = kxPoolList[i];
    pool->Clear();
    pool->~kxPool();
    kxHeapFree(pool);
  }
  kxPoolList.Clear();
  plLockDelete(&lock);
  return 0;
}

void* kxAlloc(uint32_t size) {
  if (!owned()) return kxHeapAlloc(size);
  TakeReturned();
  if (size <= kLargestClass && poolFor[size]) {
    kxPool* pool = kxPoolList[poolFor[size] - 1u];
    void* block;
    if (pool->NeedsChunk()) {
      plLockEnter(&lock);
      block = pool->Alloc();
      plLockLeave(&lock);
    } else {
      block = pool->Alloc();
    }
    if (block) return block;  // else the class obtained no chunk: the heap serves the request
  }
  return kxHeapAlloc(size);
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

// The owner's side of `returned`: every block another thread gave back goes to its pool.
void TakeReturned() {
  if (!returned.load(std::memory_order_relaxed)) return;
  void* block = returned.exchange(nullptr, std::memory_order_acquire);
  while (block) {
    void* next;
    std::memcpy(&next, block, sizeof next);  // blocks may be only 4-byte aligned
    OwnerOf(block)->Release(block);
    block = next;
  }
}
}  // namespace

void kxFree(void* block) {
  if (!block) return;
  if (owned()) {
    TakeReturned();
    kxPool* pool = lastOwner && lastOwner->Contains(block) ? lastOwner : OwnerOf(block);
    if (pool) {
      lastOwner = pool;
      pool->Release(block);
    } else {
      kxHeapFree(block);
    }
    return;
  }
  plLockEnter(&lock);
  kxPool* pool = OwnerOf(block);
  plLockLeave(&lock);
  if (!pool) {
    kxHeapFree(block);
    return;
  }
  void* head = returned.load(std::memory_order_relaxed);
  do std::memcpy(block, &head, sizeof head);
  while (!returned.compare_exchange_weak(head, block, std::memory_order_release,
                                         std::memory_order_relaxed));
}

uint32_t kxBlockSize(const void* block) {
  if (!block) return 0;
  kxPool* pool = OwnerOf(block);
  return pool ? pool->ElementSize() : 0;
}
