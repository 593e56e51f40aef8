// kxString: the framework's text value, one pointer to a shared, reference-counted block of
// 8-bit text on the memory manager. Copies share the block; the last release gives it back.
#pragma once

#include <cstdint>

class kxString {
 public:
  // The text size (length + 1) lives in 24 bits of the block's header.
  static constexpr uint32_t kMaxLength = 0xFFFFFFu - 1;

  kxString() = default;
  kxString(const kxString& other);
  kxString& operator=(const kxString& other);
  ~kxString() { Release(); }

  // Makes the string hold text (zero-terminated). Null text changes nothing and answers null.
  char* Assign(const char* text);
  // Makes the string hold the n bytes at text, copied as a bounded string copy does (the copy
  // stops at a zero byte and the rest is zero-filled). Answers the characters, or null when it
  // did nothing (null text, a length beyond kMaxLength, no block obtainable).
  char* Assign(const char* text, uint32_t n);
  void Release();  // drops this string's reference; the string is then empty

  const char* Text() const;  // null for the empty string
  uint32_t Length() const;   // 0 for the empty string

 private:
  // Block layout: a 32-bit header (bits 8..31 the size, bits 0..7 the reference count), then
  // the characters and their terminating zero.
  uint32_t* block = nullptr;
};
