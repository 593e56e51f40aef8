// kxArray: the framework's one container. Two words: the element pointer and the count stored
// doubled with the fixed-size flag in bit 0. The room is never stored; it follows from the count
// as a power of two. Storage comes from the general heap or, for the instances that name it, from
// the memory manager. Elements are plain data, moved and copied as bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/assert.h"
#include "core/heap.h"
#include "core/point2.h"

// Where an array's storage comes from.
struct kxHeapStorage {
  static void* Allocate(size_t bytes) { return kxHeapAlloc(bytes); }
  static void Release(void* block) { kxHeapFree(block); }
};
struct kxMemStorage {  // the memory manager (core/mem.h)
  static void* Allocate(size_t bytes);
  static void Release(void* block);
};

// New-slot initialisation: slots of points start at (0, 0); every other type as allocated.
template <typename T>
struct kxArraySlots {
  static void Init(T*, uint32_t) {}
};
template <>
struct kxArraySlots<Point2> {
  static void Init(Point2* slots, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) slots[i] = Point2{0.0f, 0.0f};
  }
};

template <typename T, typename Storage = kxHeapStorage>
class kxArray {
  static_assert(std::is_trivially_copyable_v<T>, "elements are copied with memcpy");

 public:
  constexpr kxArray() : data(nullptr), word(0) {}
  ~kxArray() { Clear(); }
  kxArray(const kxArray&) = delete;

  // Element-for-element copy of src; an empty source changes nothing.
  kxArray& operator=(const kxArray& src) {
    if (this == &src || src.Count() == 0) return *this;
    if (SetCount(src.Count(), 2)) std::memcpy(data, src.data, sizeof(T) * src.Count());
    return *this;
  }

  static constexpr uint32_t kMaxCount = 0x7FFFFFFFu;  // bits 1 to 31 of the count word

  uint32_t Count() const { return word >> 1; }
  bool FixedSize() const { return (word & 1u) != 0; }
  T* Data() const { return data; }
  T& operator[](uint32_t i) { return data[i]; }
  const T& operator[](uint32_t i) const { return data[i]; }

  // Makes the count n. sizing: 0 reckons the present room as R(count), 1 as exactly count,
  // 2 as the flag says. Returns the element pointer, or null (array unchanged) on failure.
  T* SetCount(uint32_t n, int sizing = 2) {
    const uint32_t flag = word & 1u;
    const uint32_t count = Count();
    if (n > kMaxCount) return nullptr;  // the count word cannot hold it
    if (sizing == 2) sizing = static_cast<int>(flag);
    if (n == count && static_cast<uint32_t>(sizing) == flag) return data;
    if (flag) {
      if (!Reallocate(n, count)) return nullptr;
    } else {
      uint32_t target = 1;  // P(n): the smallest power of two strictly above n
      while (target <= n) target <<= 1;
      const uint32_t present = sizing == 0 ? RoomOf(count) : count;
      if (target != present && !Reallocate(target, count)) return nullptr;
    }
    word = (n << 1) | flag;
    return data;
  }

  // Appends one element; null (nothing stored) when growth fails or the size is fixed. The
  // value is taken by copy, so appending one of the array's own elements survives the growth.
  T* Add(T value) {
    if (word & 1u) return nullptr;
    const uint32_t count = Count();
    if ((count & (count - 1)) == 0) {  // 0 or a power of two: the room is full
      if (!Reallocate(count ? count * 2 : 1, count)) return nullptr;
    }
    data[count] = value;
    word = ((count + 1) << 1) | (word & 1u);
    return &data[count];
  }

  // Removes element i, moving the later ones down; the removed element is overwritten.
  void RemoveAt(uint32_t i) {
    KX_ASSERT(i < Count());
    if (word & 1u) return;
    const uint32_t count = Count();
    for (uint32_t j = i; j + 1 < count; ++j) data[j] = data[j + 1];
    SetCount(count - 1, 2);
  }

  void Clear() {
    if (data) Storage::Release(data);
    data = nullptr;
    word &= 1u;
  }

  // R(n): the room an array of n elements is reckoned to have, read from the float exponent.
  static uint32_t RoomOf(uint32_t n) {
    const float f = static_cast<float>(n);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    const int32_t k = static_cast<int32_t>((bits >> 23) & 0xFFu) - 127;
    if (k < 0) return 0;
    uint32_t room = 1u << k;
    if (room < n) room <<= 1;
    return room;
  }

 private:
  // New storage of `slots` slots with the first min(count, slots) elements copied in.
  bool Reallocate(uint32_t slots, uint32_t count) {
    // Where size_t has 32 bits (WebAssembly), the storage's size could wrap around: refused.
    if constexpr (sizeof(size_t) < 8) {
      if (slots > SIZE_MAX / sizeof(T)) return false;
    }
    T* fresh = static_cast<T*>(Storage::Allocate(sizeof(T) * static_cast<size_t>(slots)));
    if (!fresh) return false;
    kxArraySlots<T>::Init(fresh, slots);
    const uint32_t keep = count < slots ? count : slots;
    // The few elements of a small array are copied without the set-up of a vector loop.
    if (keep != 0) std::memcpy(fresh, data, sizeof(T) * keep);
    if (data) Storage::Release(data);
    data = fresh;
    return true;
  }

  T* data;
  uint32_t word;
};
