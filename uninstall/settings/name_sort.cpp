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
    // The buckets above the highest used are not visited: a run of a few names mostly spans a few
    // (digits, letters), and the walks over all would cost more than the names.
    uint32_t count[kBuckets] = {};
    for (uint32_t i = 0; i < n; ++i) {
      // The names lie all over the file's text: asking for those further on overlaps the reads.
      if (i + kAhead < n) __builtin_prefetch(items[i + kAhead].name + unit);  // never faults, even past a name's end
      ++count[buckets[i] = uint16_t(BucketAt(items[i], unit, level))];
    }
    uint32_t start[kBuckets], next[kBuckets], largest = 0, end = 0;  // `end` after the highest used
    for (uint32_t at = 0; at < n; ++end) {
      start[end] = next[end] = at;
      at += count[end];
      if (count[end] > count[largest]) largest = end;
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
      nextLevel = level == Level::HighByte                    ? Level::LowByte
                  : level == Level::Unit && b == kWideUnits ? Level::HighByte
                                                            : Level::Unit;
      nextUnit = unit + (nextLevel == Level::Unit);  // the bytes of a wide unit are two levels at one place
      return !(level == Level::Unit && b == 0) && count[b] > 1;
    };
    NamePosition* at;
    size_t nextUnit;
    Level nextLevel;
    for (uint32_t b = 0; b < end; ++b)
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

namespace {
constexpr uint32_t kMaxGroups = 4096;
constexpr uint32_t kSlots = 2 * kMaxGroups;
constexpr uint32_t kProbes = 64;

// The length of a name's folder: up to and including its last backslash, or all of it.
uint32_t FolderLength(const NamePosition& item) {
  uint32_t d = item.length;
  while (d > 0 && item.name[d - 1] != u'\\') --d;
  return d ? d : item.length;
}

// A hand-edited file holds hundreds of folders of many names each: sorting the folders apart and
// then each folder's names keeps each step's names few and close in memory. One pass in the given
// order (the file's, so the names are read in increasing addresses) gives each name its folder
// (in `buckets`). False when there are too many folders for that to pay.
bool SortByFolders(NamePosition* items, uint32_t count, NamePosition* scratch, uint16_t* buckets, NamePosition* folders,
                   uint32_t* offsets) {
  // The folders' table follows their name counts.
  auto* slots = reinterpret_cast<uint16_t*>(offsets + kMaxGroups);
  std::memset(offsets, 0, kMaxGroups * sizeof *offsets + kSlots * sizeof *slots);
  uint32_t groups = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const WChar* name = items[i].name;
    const uint32_t length = FolderLength(items[i]);
    // By words of the folder's units; on 32 bits the last unit, a backslash, may be left out.
    uintptr_t hash = length, word;
    constexpr uint32_t kUnits = sizeof word / sizeof(WChar);
    for (uint32_t k = 0; k + kUnits <= length; k += kUnits) {
      std::memcpy(&word, name + k, sizeof word);
      hash = (hash ^ word) * uintptr_t(0x9E3779B97F4A7C15u);
    }
    if constexpr (kUnits > 2)
      if (length >= kUnits) {
        std::memcpy(&word, name + length - kUnits, sizeof word);
        hash = (hash ^ word) * uintptr_t(0x9E3779B97F4A7C15u);
      }
    // Names made to share a hash end the search early: then the names are sorted as a whole.
    for (uint32_t slot = uint32_t(hash >> (sizeof hash * 8 - 16)), last = slot + kProbes;; ++slot) {
      if (slot == last) return false;
      uint16_t& at = slots[slot % kSlots];
      if (!at) {
        if (groups == kMaxGroups) return false;
        folders[groups] = {name, length, groups};
        at = uint16_t(++groups);
      }
      const NamePosition& folder = folders[at - 1];
      if (folder.length == length && !std::memcmp(folder.name, name, length * sizeof(WChar))) {
        ++offsets[buckets[i] = uint16_t(at - 1)];
        break;
      }
    }
  }
  RadixSort(folders, scratch, slots, groups, 0, Level::Unit);
  for (uint32_t r = 0, at = 0; r < groups; ++r) {
    uint32_t& offset = offsets[folders[r].position];
    at += offset;
    offset = at - offset;
  }
  for (uint32_t i = 0; i < count; ++i) scratch[offsets[buckets[i]]++] = items[i];
  std::memcpy(items, scratch, count * sizeof(NamePosition));
  // A folder that begins another ("A\\" and "A\\B\\") has its names among the other's: such a run
  // of folders is sorted as one from the end of the first. Empty names are a folder of their own.
  for (uint32_t r = 0, from = 0; r < groups;) {
    const NamePosition outer = folders[r];
    while (++r < groups && outer.length && folders[r].length > outer.length &&
           !std::memcmp(folders[r].name, outer.name, outer.length * sizeof(WChar)))
      ;
    const uint32_t end = offsets[folders[r - 1].position];
    RadixSort(items + from, scratch, buckets, end - from, outer.length, Level::Unit);
    from = end;
  }
  return true;
}
}  // namespace

bool SortNames(NamePosition* items, uint32_t count) {
  if (count < 2) return true;
  // The scratch copy of the items, the folders, their name counts and their table, the bucket of
  // each item.
  auto* scratch = static_cast<NamePosition*>(std::malloc((count + kMaxGroups) * sizeof(NamePosition) +
                                                         kMaxGroups * (sizeof(uint32_t) + 2 * sizeof(uint16_t)) +
                                                         count * sizeof(uint16_t)));
  if (!scratch) return false;
  auto* folders = scratch + count;
  auto* offsets = reinterpret_cast<uint32_t*>(folders + kMaxGroups);
  auto* buckets = reinterpret_cast<uint16_t*>(offsets + 2 * kMaxGroups);
  if (!SortByFolders(items, count, scratch, buckets, folders, offsets)) RadixSort(items, scratch, buckets, count, 0, Level::Unit);
  std::free(scratch);
  return true;
}
