// Pixel memory: the C heap for small bitmaps, an anonymous mapping of its own for large ones.
#include "platform/common/pixel_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
// From here on a bitmap gets its own mapping; below, the rounding to whole huge pages would
// waste much of what it gains.
constexpr size_t kOwnMapping = size_t{4} << 20;

size_t roundedUp(size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }

}  // namespace

void* plPixelsAlloc(size_t bytes) {
  if (bytes < kOwnMapping) return std::calloc(bytes, 1);
  // A mapping one huge page longer than needed holds an aligned run; the ends are given back.
  const size_t length = roundedUp(bytes);
  if (length < bytes || length + kHugePage < length) return nullptr;
  void* mapped =
      mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = (start + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  const uintptr_t end = aligned + length, mappedEnd = start + length + kHugePage;
  if (mappedEnd > end) munmap(reinterpret_cast<void*>(end), mappedEnd - end);
  void* memory = reinterpret_cast<void*>(aligned);
  madvise(memory, length, MADV_HUGEPAGE);  // a hint: without it the pages are small, no more
  return memory;  // anonymous mappings are zero-filled
}

void plPixelsFree(void* memory, size_t bytes) {
  if (!memory) return;
  if (bytes < kOwnMapping) {
    std::free(memory);
    return;
  }
  munmap(memory, roundedUp(bytes));
}
