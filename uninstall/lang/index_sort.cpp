#include "lang/index_sort.h"

#include <cstring>

namespace {
constexpr uint32_t kSmallRun = 32;

uint8_t ByteAt(const KeyPosition& item, uint32_t depth) { return uint8_t(item.key[depth]); }

// All keys of a run share their first `depth` bytes.
void InsertionSort(KeyPosition* items, uint32_t n, uint32_t depth) {
  for (uint32_t i = 1; i < n; ++i) {
    KeyPosition item = items[i];
    uint32_t j = i;
    while (j > 0 && std::strcmp(items[j - 1].key + depth, item.key + depth) > 0) {
      items[j] = items[j - 1];
      --j;
    }
    items[j] = item;
  }
}

// How many bytes from `depth` on all keys of the run share, in one pass over the keys.
uint32_t CommonPrefix(const KeyPosition* items, uint32_t n, uint32_t depth) {
  const char* first = items[0].key + depth;
  uint32_t shared = uint32_t(std::strlen(first));
  for (uint32_t i = 1; i < n && shared > 0; ++i) {
    const char* key = items[i].key + depth;
    if (std::strncmp(key, first, shared) == 0) continue;
    uint32_t k = 0;
    while (k < shared && key[k] == first[k]) ++k;
    shared = k;
  }
  return shared;
}

// Most significant byte first. Each level consumes at least one byte and keys that ended there
// are equal, so the recursion is never deeper than the longest key.
void RadixSort(KeyPosition* items, KeyPosition* scratch, uint32_t n, uint32_t depth) {
  if (n < kSmallRun) {
    InsertionSort(items, n, depth);
    return;
  }
  depth += CommonPrefix(items, n, depth);
  uint32_t count[256] = {};
  for (uint32_t i = 0; i < n; ++i) ++count[ByteAt(items[i], depth)];
  if (count[0] == n) return;  // all keys are equal
  uint32_t start[256], next[256];
  for (uint32_t b = 0, at = 0; b < 256; ++b) {
    start[b] = next[b] = at;
    at += count[b];
  }
  for (uint32_t i = 0; i < n; ++i) scratch[next[ByteAt(items[i], depth)]++] = items[i];
  std::memcpy(items, scratch, n * sizeof(KeyPosition));
  for (uint32_t b = 1; b < 256; ++b)
    if (count[b] > 1) RadixSort(items + start[b], scratch, count[b], depth + 1);
}
}  // namespace

void SortKeys(Array<KeyPosition>& items) {
  if (items.Count < 2) return;
  Array<KeyPosition> scratch(items.Count);
  RadixSort(items.Data, scratch.Data, items.Count, 0);
}

void SortHashes(Array<uint64_t>& items) {
  const uint32_t n = items.Count;
  if (n < 2) return;
  Array<uint64_t> scratch(n);
  uint64_t* from = items.Data;
  uint64_t* to = scratch.Data;
  // Least significant byte of the hash first; each pass is stable, so four passes sort it.
  for (uint32_t shift = 32; shift < 64; shift += 8) {
    uint32_t next[256] = {};
    for (uint32_t i = 0; i < n; ++i) ++next[(from[i] >> shift) & 0xFF];
    for (uint32_t b = 0, at = 0; b < 256; ++b) {
      uint32_t c = next[b];
      next[b] = at;
      at += c;
    }
    for (uint32_t i = 0; i < n; ++i) to[next[(from[i] >> shift) & 0xFF]++] = from[i];
    uint64_t* t = from;
    from = to;
    to = t;
  }
  // After an even number of passes the result is back in `items`.
}
