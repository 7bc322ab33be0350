#pragma once
// Scanning UTF-16 text a few code units at a time, for the readers of large files (the settings
// file's lines, the language file's values): each step tests four units with one comparison
// instead of one unit with several.
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/utf16.h"

namespace text_scan {
constexpr uint64_t kLanes = 0x0001000100010001u;
constexpr uint64_t kHighBits = 0x8000800080008000u;

inline uint64_t Load(const WChar* p) {
  uint64_t x;
  std::memcpy(&x, p, sizeof x);
  return x;
}

// Nonzero when some unit of x is below n (n at most 0x8000). Only the lowest flagged unit is
// certain: a borrow may flag the ones above it.
inline uint64_t SomeBelow(uint64_t x, uint64_t n) { return (x - n * kLanes) & ~x & kHighBits; }
}  // namespace text_scan

// The first unit at or after p and before end that is at most `limit` (a control character:
// limit below 0x80), or end.
const WChar* FindUnitAtMost(const WChar* p, const WChar* end, WChar limit);

// The same for a unit that is at most `limit` or equals c. Inline: the language parser calls it
// for every run of a value.
inline const WChar* FindUnitAtMostOr(const WChar* p, const WChar* end, WChar limit, WChar c) {
  using namespace text_scan;
  const uint64_t pattern = c * kLanes;
  for (; end - p >= 4; p += 4) {
    const uint64_t x = Load(p);
    if (const uint64_t found = SomeBelow(x, uint64_t(limit) + 1) | SomeBelow(x ^ pattern, 1))
      return p + std::countr_zero(found) / 16;
  }
  while (p < end && *p > limit && *p != c) ++p;
  return p;
}

// The first unit at or after p and before end that equals c, or end.
const WChar* FindUnit(const WChar* p, const WChar* end, WChar c);
