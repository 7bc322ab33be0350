#pragma once
// A growable array of plain items on the C heap. Growth: by a quarter of the capacity plus 32,
// or to the count when that is more; a MaxCount ceiling (0: none) ends the run when passed.
#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include "common/error_handler.h"

template <typename T>
class Array {
  static_assert(std::is_trivially_copyable_v<T>, "Array holds plain data");

 public:
  T* Data = nullptr;
  uint32_t Count = 0;
  uint32_t Capacity = 0;
  uint32_t MaxCount = 0;

  Array() = default;
  explicit Array(uint32_t n) { AddItems(n); }
  Array(const Array&) = delete;
  Array& operator=(const Array&) = delete;
  ~Array() { Release(); }

  void AddItems(uint32_t n) {
    if (!Grow(n)) ErrorHandler::MemoryError();
  }

  void Resize(uint32_t n) {
    if (!TryResize(n)) ErrorHandler::MemoryError();
  }

  // AddItems for a caller that carries on without the memory: false, and nothing changed, where
  // AddItems would end the run (a passed ceiling still reports its message).
  [[nodiscard]] bool Grow(uint32_t n) {
    uint64_t count = uint64_t(Count) + n;
    // The ceiling holds for Count itself, also when earlier growth left spare capacity above it.
    if (MaxCount != 0 && count > MaxCount) {
      ErrorHandler::ReportMessage(u"Maximum allowed array size (%u) is exceeded", MaxCount);
      return false;
    }
    if (count <= Capacity) {
      Count = uint32_t(count);
      return true;
    }
    // A count that no 32-bit array can hold is out of memory, not a wrapped-around small one.
    if (count > UINT32_MAX) return false;
    uint64_t grown = uint64_t(Capacity) + Capacity / 4 + 32;
    uint64_t capacity = count > grown ? count : grown;
    if (capacity > UINT32_MAX) capacity = UINT32_MAX;
    if (!Reserve(uint32_t(capacity))) return false;
    Count = uint32_t(count);
    return true;
  }

  // Room for n items, the count unchanged, for a caller that knows about how many will come;
  // false, and nothing changed, when the memory is not there.
  [[nodiscard]] bool Reserve(uint32_t n) {
    if (n <= Capacity) return true;
    if (uint64_t(n) * sizeof(T) > SIZE_MAX) return false;
    void* data = std::realloc(Data, size_t(n) * sizeof(T));
    if (!data) return false;
    Data = static_cast<T*>(data);
    Capacity = n;
    return true;
  }

  [[nodiscard]] bool TryResize(uint32_t n) {
    if (n > Capacity) return Grow(n - Count);
    Count = n;
    return true;
  }

  void Release() {
    std::free(Data);
    Data = nullptr;
    Count = Capacity = 0;
  }

  T& operator[](uint32_t i) { return Data[i]; }
  const T& operator[](uint32_t i) const { return Data[i]; }
};
