#include "settings/name_sort.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
constexpr uint32_t kSmallRun = 32;
constexpr uint32_t kBuckets = 257;
constexpr uint32_t kWideUnits = kBuckets - 1;
constexpr uint32_t kAhead = 16;

// How a level buckets the names by the unit at its place: a whole unit below 0xFF a bucket, with
// the name's end first and every wider unit last; those wider units are then sorted by their high
// byte, and then by their low byte, before the next place.
enum class Level { Unit, HighByte, LowByte };

// The units from `from` on that a and b share.
size_t SharedUnits(std::u16string_view a, std::u16string_view b, size_t from) {
  const size_t n = std::min(a.size(), b.size());
  size_t i = from;
  for (; i + 4 <= n; i += 4) {
    uint64_t x, y;
    std::memcpy(&x, a.data() + i, sizeof x);
    std::memcpy(&y, b.data() + i, sizeof y);
    if (x != y) break;
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

std::u16string_view NameOf(const NamePosition& item) { return {item.name, item.length}; }

uint32_t BucketAt(const NamePosition& item, size_t unit, Level level) {
  if (level == Level::HighByte) return item.name[unit] >> 8;
  if (level == Level::LowByte) return item.name[unit] & 0xFF;
  if (unit >= item.length) return 0;
  WChar c = item.name[unit];
  return c < 0xFF ? c + 1u : kWideUnits;
}

// All names of the run share their first `from` units. Strictly less moves an item, so equal
// names stay in the order given.
void InsertionSort(NamePosition* items, uint32_t n, size_t from) {
  for (uint32_t i = 1; i < n; ++i) {
    NamePosition item = items[i];
    uint32_t j = i;
    while (j > 0) {
      std::u16string_view before = NameOf(items[j - 1]), name = NameOf(item);
      size_t at = SharedUnits(before, name, from);
      bool less = at < before.size() && (at == name.size() || name[at] < before[at]);
      if (!less) break;
      items[j] = items[j - 1];
      --j;
    }
    items[j] = item;
  }
}

// How many units from `unit` on all names of the run share.
size_t CommonUnits(const NamePosition* items, uint32_t n, size_t unit) {
  std::u16string_view first = NameOf(items[0]);
  size_t shared = first.size();
  for (uint32_t i = 1; i < n && shared > unit; ++i) shared = SharedUnits(first.substr(0, shared), NameOf(items[i]), unit);
  return shared;
}

// Most significant unit first; the scatter keeps the order within a bucket, so the sort is stable.
// The largest bucket is sorted by the loop and every other one, at most half the run, by a
// recursion: the recursion is never deeper than the logarithm of the count, whatever the names.
// A level reads each name once: the scatter takes the buckets counted (in `buckets`), and a run
// whose names all share the unit skips at once every unit they share after it.
void RadixSort(NamePosition* items, NamePosition* scratch, uint16_t* buckets, uint32_t n, size_t unit, Level level) {
  for (;;) {
    if (n < kSmallRun) {
      InsertionSort(items, n, unit);
      return;
    }
    uint32_t count[kBuckets] = {};
    for (uint32_t i = 0; i < n; ++i) {
      // The names lie all over the file's text: asking for those further on overlaps the reads.
      if (i + kAhead < n) __builtin_prefetch(items[i + kAhead].name + unit);  // never faults, even past a name's end
      ++count[buckets[i] = uint16_t(BucketAt(items[i], unit, level))];
    }
    uint32_t start[kBuckets], next[kBuckets], largest = 0;
    for (uint32_t b = 0, at = 0; b < kBuckets; ++b) {
      start[b] = next[b] = at;
      at += count[b];
      if (count[b] > count[largest]) largest = b;
    }
    if (count[largest] == n && level == Level::Unit && largest != 0 && largest != kWideUnits) {
      unit = CommonUnits(items, n, unit + 1);
      continue;
    }
    if (count[largest] < n) {
      for (uint32_t i = 0; i < n; ++i) scratch[next[buckets[i]]++] = items[i];
      std::memcpy(items, scratch, n * sizeof(NamePosition));
    }
    // Where each bucket goes on: names that have ended are equal and stay as they are.
    auto sortBucket = [&](uint32_t b, NamePosition*& at, size_t& nextUnit, Level& nextLevel) {
      at = items + start[b];
      nextUnit = unit + 1;
      nextLevel = Level::Unit;
      if (level == Level::Unit && b == kWideUnits) {
        nextUnit = unit;
        nextLevel = Level::HighByte;
      } else if (level == Level::HighByte) {
        nextUnit = unit;
        nextLevel = Level::LowByte;
      }
      return !(level == Level::Unit && b == 0) && count[b] > 1;
    };
    NamePosition* at;
    size_t nextUnit;
    Level nextLevel;
    for (uint32_t b = 0; b < kBuckets; ++b)
      if (b != largest && sortBucket(b, at, nextUnit, nextLevel)) RadixSort(at, scratch, buckets, count[b], nextUnit, nextLevel);
    if (!sortBucket(largest, at, nextUnit, nextLevel)) return;
    items = at;
    n = count[largest];
    unit = nextUnit;
    level = nextLevel;
  }
}

}  // namespace

int CompareNames(std::u16string_view a, std::u16string_view b) {
  size_t at = SharedUnits(a, b, 0);
  if (at < a.size() && at < b.size()) return a[at] < b[at] ? -1 : 1;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool SortNames(NamePosition* items, uint32_t count) {
  if (count < 2) return true;
  // The scratch copy of the items, and after it the bucket of each.
  auto* scratch = static_cast<NamePosition*>(std::malloc(size_t(count) * (sizeof(NamePosition) + sizeof(uint16_t))));
  if (!scratch) return false;
  RadixSort(items, scratch, reinterpret_cast<uint16_t*>(scratch + count), count, 0, Level::Unit);
  std::free(scratch);
  return true;
}
