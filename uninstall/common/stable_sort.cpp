/*
 * Sorts the index array stably by sorting each half recursively and merging the halves in place
 * with rotations. Order wraps the caller's function and context so that std::lower_bound and
 * std::upper_bound can call it.
 */
#include "common/stable_sort.h"

#include <algorithm>

namespace {
struct Order {
  IndexLess less;
  const void* context;
  bool operator()(uint32_t a, uint32_t b) const { return less(a, b, context); }
};

void MergeInPlace(uint32_t* items, size_t first, size_t second, Order less) {
  if (first == 0 || second == 0) return;
  if (first + second == 2) {
    // Items are swapped only on a strict less, so equal items keep their order.
    if (less(items[1], items[0])) std::swap(items[0], items[1]);
    return;
  }
  uint32_t* middle = items + first;
  uint32_t *cut1, *cut2;
  // The cut falls in the longer run. Using lower_bound in the right run and upper_bound in the
  // left run puts items equal to the cut value from the left run ahead of those from the right
  // run, which keeps the sort stable.
  if (first > second) {
    cut1 = items + first / 2;
    cut2 = std::lower_bound(middle, middle + second, *cut1, less);
  } else {
    cut2 = middle + second / 2;
    cut1 = std::upper_bound(items, middle, *cut2, less);
  }
  // The rotation swaps [cut1, middle) with [middle, cut2). joined is where the moved left block
  // now begins, and the two sides are merged separately.
  uint32_t* joined = std::rotate(cut1, middle, cut2);
  MergeInPlace(items, size_t(cut1 - items), size_t(cut2 - middle), less);
  MergeInPlace(joined, size_t(middle - cut1), size_t(middle + second - cut2), less);
}

void SortInPlace(uint32_t* items, size_t count, Order less) {
  if (count < 2) return;
  size_t half = count / 2;
  SortInPlace(items, half, less);
  SortInPlace(items + half, count - half, less);
  MergeInPlace(items, half, count - half, less);
}
}  // namespace

void StableSortIndexes(uint32_t* items, size_t count, IndexLess less, const void* context) {
  SortInPlace(items, count, Order{less, context});
}
