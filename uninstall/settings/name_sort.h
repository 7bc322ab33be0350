#pragma once
// Sorting the settings file's entries by name. A hand-edited file of tens of thousands of entries
// comes in no order, and its names share long prefixes ("HKCU\Interface\Columns\Panel..."), so a
// comparison sort spends its time comparing those prefixes again and again: a radix sort over the
// code units reads each unit about once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/utf16.h"

struct NamePosition {
  const WChar* name;
  uint32_t length;
  uint32_t position;
};

// By name in code-unit order; items of one name keep the order they were given in.
void SortNames(NamePosition* items, uint32_t count);

// The order of names by code units, as std::u16string_view compares them, comparing a few units at
// a time where they agree.
int CompareNames(std::u16string_view a, std::u16string_view b);

// A stable sort that needs no memory beyond its arguments, for when the heap has none to give:
// halves sorted and merged in place by rotations. Slower than the radix sort, never quadratic.
template <typename T, typename Less>
void MergeInPlace(T* items, size_t first, size_t second, Less less) {
  if (first == 0 || second == 0) return;
  if (first + second == 2) {
    if (less(items[1], items[0])) std::swap(items[0], items[1]);
    return;
  }
  T* middle = items + first;
  T *cut1, *cut2;
  if (first > second) {
    cut1 = items + first / 2;
    cut2 = std::lower_bound(middle, middle + second, *cut1, less);
  } else {
    cut2 = middle + second / 2;
    cut1 = std::upper_bound(items, middle, *cut2, less);
  }
  T* joined = std::rotate(cut1, middle, cut2);
  MergeInPlace(items, size_t(cut1 - items), size_t(cut2 - middle), less);
  MergeInPlace(joined, size_t(middle - cut1), size_t(middle + second - cut2), less);
}

template <typename T, typename Less>
void StableSortInPlace(T* items, size_t count, Less less) {
  if (count < 2) return;
  size_t half = count / 2;
  StableSortInPlace(items, half, less);
  StableSortInPlace(items + half, count - half, less);
  MergeInPlace(items, half, count - half, less);
}
