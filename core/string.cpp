// Reference-counted strings: shared text blocks from the memory manager, reused in place when
// their size class leaves room.
#include "core/string.h"

#include <cstring>

#include "core/mem.h"

namespace {

constexpr uint32_t kRefsMask = 0xFFu;

uint32_t Refs(const uint32_t* block) { return *block & kRefsMask; }
uint32_t Size(const uint32_t* block) { return *block >> 8; }
char* Chars(uint32_t* block) { return reinterpret_cast<char*>(block + 1); }

// Only the count's own byte changes; the size above it stays.
void AddRef(uint32_t* block, uint32_t delta) {
  *block = (*block & ~kRefsMask) | ((*block + delta) & kRefsMask);
}

}  // namespace

kxString::kxString(const kxString& other) { *this = other; }

kxString& kxString::operator=(const kxString& other) {
  if (this == &other) return *this;
  Release();
  uint32_t* shared = other.block;
  if (!shared) return *this;
  if (Refs(shared) == kRefsMask) {
    // One more holder would wrap the count to 0 and free the block under 255 others: this
    // string takes a copy of its own instead (empty if none can be obtained).
    const uint32_t size = Size(shared);
    uint32_t* own = static_cast<uint32_t*>(kxAlloc(4 + size));
    if (!own) return *this;
    *own = (size << 8) | 1u;
    std::memcpy(Chars(own), Chars(shared), size);
    block = own;
    return *this;
  }
  AddRef(shared, 1);
  block = shared;
  return *this;
}

char* kxString::Assign(const char* text) {
  if (!text) return nullptr;
  const size_t length = std::strlen(text);
  if (length > kMaxLength) return nullptr;
  return Assign(text, static_cast<uint32_t>(length));
}

char* kxString::Assign(const char* text, uint32_t n) {
  if (!text || n > kMaxLength) return nullptr;
  // Reuse in place only a block this string holds alone: writing into a shared block would
  // change the text of every other holder.
  uint32_t* target = block;
  if (!block || Refs(block) != 1 || kxBlockSize(block) <= 4 + n + 1) {
    target = static_cast<uint32_t*>(kxAlloc(4 + n + 1));
    if (!target) return nullptr;
    *target = 1u;
  }
  // The source may lie in the string's own block, so copy before the old block goes back and
  // allow the two ranges to overlap.
  char* chars = Chars(target);
  const size_t copied = strnlen(text, n);
  std::memmove(chars, text, copied);
  std::memset(chars + copied, 0, n + 1 - copied);
  *target = ((n + 1) << 8) | Refs(target);
  if (target != block) {
    Release();
    block = target;
  }
  return chars;
}

void kxString::Release() {
  if (!block) return;
  AddRef(block, kRefsMask);  // minus one, modulo 256
  if (Refs(block) == 0) kxFree(block);
  block = nullptr;
}

const char* kxString::Text() const { return block ? Chars(block) : nullptr; }

uint32_t kxString::Length() const { return block ? Size(block) - 1 : 0; }
