#include "settings/name_sort.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "common/text_scan.h"

namespace {
constexpr uint32_t kSmallRun = 32;
constexpr uint32_t kAhead = 16;

// The units from `from` on that a and b share.
size_t SharedUnits(std::u16string_view a, std::u16string_view b, size_t from) {
  const size_t n = std::min(a.size(), b.size());
  size_t i = from;
#if defined(__SSE2__)
  for (; i + 8 <= n; i += 8)
    if (const uint32_t differ = text_scan::StepsDiffer(a.data() + i, b.data() + i))
      return i + text_scan::FirstFlagged(differ);
#endif
  for (; i + 4 <= n; i += 4) {
    uint64_t x, y;
    std::memcpy(&x, a.data() + i, sizeof x);
    std::memcpy(&y, b.data() + i, sizeof y);
    if (x != y) break;
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// A name with a number made of its units at the place being sorted: the names are sorted by that
// number, read from these records, and only names of one number read their next units.
struct Keyed {
  uint64_t key;
  NamePosition item;
};

// The name's units from `from` on, `bits` to a unit and the first highest: eight units of a byte
// (when none of the run's is above 0xFF) or four whole ones. Units past the end count as 0, so a
// smaller number is a smaller name, and equal numbers leave the order to the units after them.
// Every unit read is or-ed into `widest`.
uint64_t KeyOf(const NamePosition& item, size_t from, unsigned bits, WChar& widest) {
  if constexpr (text_scan::kStepUnits == 8)
    if (bits == 8 && item.length >= 8) {
      if (from >= item.length) return 0;
      // Near the name's end, the step of its last eight units, with those before `from` left out.
      const size_t at = std::min<size_t>(from, item.length - 8), skip = from - at;
      const WChar* p = item.name + at;
      if (text_scan::StepAbove(p, 0xFF) >> 2 * skip) widest = 0x100;
      char bytes[8];
      text_scan::StepLowBytes(p, bytes);
      uint64_t key;
      std::memcpy(&key, bytes, sizeof key);
      return __builtin_bswap64(key) << 8 * skip;
    }
  uint64_t key = 0;
  for (size_t k = from; k < from + 64 / bits; ++k) {
    const WChar c = k < item.length ? item.name[k] : 0;
    widest |= c;
    key = key << bits | c;
  }
  return key;
}

// The shift of the highest byte in which keys that differ in `bits` (some) differ.
int TopByte(uint64_t bits) { return (63 - std::countl_zero(bits)) & ~7; }

// Stable by key: insertion for a few; else by the most significant byte in which the keys differ
// into `other`, and then each byte's keys the same way back. The sorted records end in `run`, or
// in `other` when `intoOther`: each step moves them once.
void SortByKey(Keyed* run, Keyed* other, uint32_t n, bool intoOther) {
  if (n < kSmallRun) {
    for (uint32_t i = 1; i < n; ++i) {
      const Keyed record = run[i];
      uint32_t j = i;
      for (; j > 0 && record.key < run[j - 1].key; --j) run[j] = run[j - 1];
      run[j] = record;
    }
    if (intoOther) std::memcpy(other, run, n * sizeof(Keyed));
    return;
  }
  uint64_t any = 0, all = ~uint64_t(0);
  for (uint32_t i = 0; i < n; ++i) any |= run[i].key, all &= run[i].key;
  if (any == all) {  // the keys agree below the byte sorted by before
    if (intoOther) std::memcpy(other, run, n * sizeof(Keyed));
    return;
  }
  const int shift = TopByte(any ^ all);
  uint32_t count[256] = {};
  for (uint32_t i = 0; i < n; ++i) ++count[run[i].key >> shift & 0xFF];
  uint32_t next[256], end = 0;  // `end` after the highest byte used
  for (uint32_t at = 0; at < n; ++end) {
    next[end] = at;
    at += count[end];
  }
  for (uint32_t i = 0; i < n; ++i) other[next[run[i].key >> shift & 0xFF]++] = run[i];
  for (uint32_t b = 0, at = 0; b < end; at += count[b++])
    if (count[b]) SortByKey(other + at, run + at, count[b], !intoOther);
}

// All names of the run agree on their first `from` units (a name's end counting as units 0). Each
// step sorts by the next units' number; names of one number go on from the units after it. The
// largest such group is sorted by the loop and every other, at most half the run, by a recursion,
// which is so never deeper than the logarithm of the count. Once every name has ended, the rest
// differ only in trailing zero units: they are sorted by length, and those of one length are equal.
void SortRun(Keyed* run, Keyed* scratch, uint32_t n, size_t from) {
  while (n > 1) {
    unsigned bits = 8;
    WChar widest = 0;
    uint32_t longest = 0;
    uint64_t any = 0, all = ~uint64_t(0);
    auto keep = [&](Keyed& record, uint64_t key) {
      record.key = key;
      any |= key;
      all &= key;
    };
    // The names lie all over the file's text (a group's in the order given, which the sort keeps):
    // asking for those further on overlaps the reads.
    for (uint32_t i = 0; i < n; ++i) {
      if (i + kAhead < n) __builtin_prefetch(run[i + kAhead].item.name + from);  // never faults, even past a name's end
      keep(run[i], KeyOf(run[i].item, from, bits, widest));
      longest = std::max(longest, run[i].item.length);
    }
    const bool ended = longest <= from;
    if (widest > 0xFF || ended) {
      bits = widest > 0xFF ? 16 : bits;
      any = 0, all = ~uint64_t(0);
      for (uint32_t i = 0; i < n; ++i) keep(run[i], ended ? run[i].item.length : KeyOf(run[i].item, from, bits, widest));
    }
    from += 64 / bits;
    if (any == all) {
      if (ended) return;
      continue;  // the names share these units too
    }
    SortByKey(run, scratch, n, false);
    if (ended) return;
    // A group is sorted once a larger one is seen: it is then at most half the run.
    uint32_t largest = 0, largestAt = 0;
    for (uint32_t i = 0, j; i < n; i = j) {
      for (j = i + 1; j < n && run[j].key == run[i].key; ++j)
        ;
      uint32_t at = i, size = j - i;
      if (size > largest) std::swap(at, largestAt), std::swap(size, largest);
      if (size > 1) SortRun(run + at, scratch, size, from);
    }
    run += largestAt;
    n = largest;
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
  if constexpr (text_scan::kStepUnits == 8)  // where a step flags each unit exactly
    for (; d >= 8; d -= 8)
      if (const uint32_t found = text_scan::StepEquals(item.name + d - 8, u'\\'))
        return d - 8 + (31 - std::countl_zero(found)) / 2 + 1;
  while (d > 0 && item.name[d - 1] != u'\\') --d;
  return d ? d : item.length;
}

// A hand-edited file holds hundreds of folders of many names each: sorting the folders apart and
// then each folder's names from the folder's end keeps each step's names few and close in memory,
// and reads each folder once. One pass in the given order (the file's, so the names are read in
// increasing addresses) gives each name its folder (in `buckets`); the names go into `run` by
// folder. False, with `run` untouched, when there are too many folders for that to pay.
bool SortByFolders(const NamePosition* items, uint32_t count, Keyed* run, Keyed* scratch, uint16_t* buckets,
                   Keyed* folders, uint32_t* offsets) {
  // The folders' table follows their name counts.
  auto* slots = reinterpret_cast<uint16_t*>(offsets + kMaxGroups);
  std::memset(offsets, 0, kMaxGroups * sizeof *offsets + kSlots * sizeof *slots);
  uint32_t groups = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (i + kAhead < count) __builtin_prefetch(items[i + kAhead].name);  // lines apart: the reads overlap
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
        folders[groups].item = {name, length, groups};
        at = uint16_t(++groups);
      }
      const NamePosition& folder = folders[at - 1].item;
      if (folder.length == length && !std::memcmp(folder.name, name, length * sizeof(WChar))) {
        ++offsets[buckets[i] = uint16_t(at - 1)];
        break;
      }
    }
  }
  SortRun(folders, scratch, groups, 0);
  for (uint32_t r = 0, at = 0; r < groups; ++r) {
    uint32_t& offset = offsets[folders[r].item.position];
    at += offset;
    offset = at - offset;
  }
  for (uint32_t i = 0; i < count; ++i) run[offsets[buckets[i]]++].item = items[i];
  // A folder that begins another ("A\\" and "A\\B\\") has its names among the other's: such a run
  // of folders is sorted as one from the end of the first. Empty names are a folder of their own.
  for (uint32_t r = 0, from = 0; r < groups;) {
    const NamePosition outer = folders[r].item;
    while (++r < groups && outer.length && folders[r].item.length > outer.length &&
           !std::memcmp(folders[r].item.name, outer.name, outer.length * sizeof(WChar)))
      ;
    const uint32_t end = offsets[folders[r - 1].item.position];
    SortRun(run + from, scratch, end - from, outer.length);
    from = end;
  }
  return true;
}
}  // namespace

bool SortNames(NamePosition* items, uint32_t count) {
  if (count < 2) return true;
  // The names by key and their scratch copy, the folders, their name counts and their table, the
  // folder of each name.
  constexpr size_t kFixed = kMaxGroups * (sizeof(Keyed) + sizeof(uint32_t) + 2 * sizeof(uint16_t));
  constexpr size_t kEach = 2 * sizeof(Keyed) + sizeof(uint16_t);
  if (uint64_t(count) * kEach > SIZE_MAX - kFixed) return false;  // a 32-bit process's limit
  auto* run = static_cast<Keyed*>(std::malloc(kFixed + count * kEach));
  if (!run) return false;
  Keyed* scratch = run + count;
  Keyed* folders = scratch + count;
  auto* offsets = reinterpret_cast<uint32_t*>(folders + kMaxGroups);
  auto* buckets = reinterpret_cast<uint16_t*>(offsets + 2 * kMaxGroups);
  if (!SortByFolders(items, count, run, scratch, buckets, folders, offsets)) {
    for (uint32_t i = 0; i < count; ++i) run[i].item = items[i];
    SortRun(run, scratch, count, 0);
  }
  for (uint32_t i = 0; i < count; ++i) items[i] = run[i].item;
  std::free(run);
  return true;
}
