// The general heap seam: malloc and free with a counter that tests use to refuse allocations,
// and a cache of recently freed blocks in front of them, so that the blocks a frame gives back
// serve the next frame without reaching malloc.
#include "core/heap.h"

#include <atomic>
#include <cstdlib>

// Sanitizer builds give every block straight to malloc and free, so that overruns, use after
// release and leaks are seen block by block.
#if defined(__SANITIZE_ADDRESS__)
#define KX_HEAP_CACHE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KX_HEAP_CACHE 0
#endif
#endif
#ifndef KX_HEAP_CACHE
#define KX_HEAP_CACHE 1
#endif

namespace {

// The owner thread's counts.
uint64_t allocations = 0;
uint64_t failures = 0;
int64_t live = 0;
uint64_t failAt = 0;    // absolute call number that fails once; 0 = none
uint64_t failFrom = 0;  // absolute call number from which all fail; 0 = none
uint64_t firstRefusal = UINT64_MAX;  // the smaller of the two, so that a call tests one number

void updateFirstRefusal() {
  firstRefusal = UINT64_MAX;
  if (failAt != 0) firstRefusal = failAt;
  if (failFrom != 0 && failFrom < firstRefusal) firstRefusal = failFrom;
}

// Calls from any other thread, which bypass the cache and are never refused.
std::atomic<uint64_t> foreignAllocations{0};
std::atomic<int64_t> foreignLive{0};

// The thread that ran static initialisation owns the cache and the counts above.
thread_local bool ownerThread = false;

#if KX_HEAP_CACHE

// A 16-byte header in front of every block keeps malloc's alignment and records the size the
// block was made for (its bin's size for a small block, the request for a large one) and its
// bin, -1 for a large block.
struct alignas(16) Header {
  size_t size;
  int32_t bin;
};
static_assert(sizeof(Header) == 16, "the header keeps blocks 16-byte aligned");

// Small blocks: bins of 16, 32, ..., 4096 bytes, each keeping at most 256 KB of blocks on a
// stack of its own, so that taking a block does not wait for the previous block's memory.
constexpr int kBins = 9;
constexpr size_t kSmallMax = size_t{16} << (kBins - 1);
constexpr size_t kBinBytes = 256 * 1024;
constexpr size_t capacityOf(int bin) { return kBinBytes >> (4 + bin); }
// The stacks lie one after another: the sum of the capacities below the bin.
constexpr size_t stackStart(int bin) { return 2 * capacityOf(0) - (2 * capacityOf(0) >> bin); }
Header* stacks[stackStart(kBins)];
// Each bin's stack: its first slot, the slot above its top block, and the end of its room.
struct Bin {
  Header** base;
  Header** top;
  Header** limit;
};
constexpr Bin binAt(int bin) {
  return Bin{stacks + stackStart(bin), stacks + stackStart(bin), stacks + stackStart(bin + 1)};
}
Bin bins[kBins] = {binAt(0), binAt(1), binAt(2), binAt(3), binAt(4),
                   binAt(5), binAt(6), binAt(7), binAt(8)};
static_assert(kBins == 9, "one initialiser per bin");

// Large blocks up to 1 MB: a few recently freed ones, reused only for a request of their size.
constexpr int kLargeSlots = 8;
constexpr size_t kLargeMax = 1024 * 1024;
Header* large[kLargeSlots];
size_t largeSizes[kLargeSlots];  // beside the blocks, so a search touches none of them
int largeNext = 0;  // the slot a free replaces when every slot is taken

int binOf(size_t size) {  // size in 1 .. kSmallMax
  return 64 - __builtin_clzll((size - 1) | 15) - 4;
}

void* fresh(size_t size) {
  const int bin = size <= kSmallMax ? binOf(size) : -1;
  if (bin >= 0) size = size_t{16} << bin;
  Header* h = static_cast<Header*>(std::malloc(sizeof(Header) + size));
  if (!h) return nullptr;
  h->size = size;
  h->bin = bin;
  return h + 1;
}

void* take(size_t size) {
  if (size <= kSmallMax) {
    Bin& b = bins[binOf(size)];
    if (b.top != b.base) return *--b.top + 1;
  } else {
    for (int i = 0; i < kLargeSlots; ++i) {
      if (large[i] && largeSizes[i] == size) {
        Header* h = large[i];
        large[i] = nullptr;
        return h + 1;
      }
    }
  }
  return fresh(size);
}

void give(void* block) {
  Header* h = static_cast<Header*>(block) - 1;
  if (h->bin >= 0) {
    Bin& b = bins[h->bin];
    if (b.top != b.limit) {
      *b.top++ = h;
      return;
    }
  } else if (h->size <= kLargeMax) {
    int i = 0;
    while (i < kLargeSlots && large[i]) ++i;
    if (i == kLargeSlots) {
      i = largeNext;
      largeNext = (largeNext + 1) % kLargeSlots;
      std::free(large[i]);
    }
    large[i] = h;
    largeSizes[i] = h->size;
    return;
  }
  std::free(h);
}

void giveRaw(void* block) { std::free(static_cast<Header*>(block) - 1); }

// Claims the cache for the thread that runs static initialisation, before any other process
// object; destroyed after all of them, it gives the cache back, and from then on every call
// takes the path of another thread, straight to malloc and free.
struct CacheOwner {
  CacheOwner() { ownerThread = true; }
  ~CacheOwner() {
    kxHeapTrim();
    ownerThread = false;
  }
};
__attribute__((init_priority(101))) CacheOwner cacheOwner;

#else

void* fresh(size_t size) { return std::malloc(size ? size : 1); }
void* take(size_t size) { return fresh(size); }
void give(void* block) { std::free(block); }
void giveRaw(void* block) { std::free(block); }

struct CacheOwner {
  CacheOwner() { ownerThread = true; }
};
__attribute__((init_priority(101))) CacheOwner cacheOwner;

#endif

}  // namespace

void* kxHeapAlloc(size_t size) {
  // A zero-byte request takes one byte: every caller treats null as failure.
  if (size == 0) size = 1;
  if (!ownerThread) {
    void* block = fresh(size);
    foreignAllocations.fetch_add(1, std::memory_order_relaxed);
    if (block) foreignLive.fetch_add(1, std::memory_order_relaxed);
    return block;
  }
  uint64_t call = ++allocations;
  if (call >= firstRefusal && (call == failAt || (failFrom != 0 && call >= failFrom))) {
    ++failures;
    return nullptr;
  }
  void* block = take(size);
  if (block) ++live;
  return block;
}

void kxHeapFree(void* block) {
  if (!block) return;
  if (!ownerThread) {
    foreignLive.fetch_sub(1, std::memory_order_relaxed);
    giveRaw(block);
    return;
  }
  --live;
  give(block);
}

void kxHeapTrim() {
#if KX_HEAP_CACHE
  if (!ownerThread) return;
  for (int bin = 0; bin < kBins; ++bin) {
    Bin& b = bins[bin];
    while (b.top != b.base) std::free(*--b.top);
  }
  for (Header*& slot : large) {
    std::free(slot);
    slot = nullptr;
  }
  largeNext = 0;
#endif
}

uint64_t kxHeapCachedBlocks() {
  uint64_t n = 0;
#if KX_HEAP_CACHE
  for (const Bin& b : bins) n += static_cast<uint64_t>(b.top - b.base);
  for (const Header* slot : large) n += slot ? 1 : 0;
#endif
  return n;
}

void kxHeapFailAt(uint64_t n) {
  failAt = n ? allocations + n : 0;
  updateFirstRefusal();
}
void kxHeapFailFrom(uint64_t n) {
  failFrom = n ? allocations + n : 0;
  updateFirstRefusal();
}
void kxHeapFailNone() {
  failAt = failFrom = 0;
  updateFirstRefusal();
}
uint64_t kxHeapAllocations() {
  return allocations + foreignAllocations.load(std::memory_order_relaxed);
}
uint64_t kxHeapFailures() { return failures; }
int64_t kxHeapLive() { return live + foreignLive.load(std::memory_order_relaxed); }
