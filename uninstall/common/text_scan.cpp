#include "common/text_scan.h"

#include <cstdint>
#include <cstring>

namespace {
constexpr uint64_t kLanes = 0x0001000100010001u;
constexpr uint64_t kHighBits = 0x8000800080008000u;

uint64_t Load(const WChar* p) {
  uint64_t x;
  std::memcpy(&x, p, sizeof x);
  return x;
}

// Nonzero when some unit of x is below n (n at most 0x8000). Only the lowest flagged unit is
// certain; the scalar scan after it finds the exact one.
uint64_t SomeBelow(uint64_t x, uint64_t n) { return (x - n * kLanes) & ~x & kHighBits; }
}  // namespace

const WChar* FindUnitAtMost(const WChar* p, const WChar* end, WChar limit) {
  while (end - p >= 4 && !SomeBelow(Load(p), uint64_t(limit) + 1)) p += 4;
  while (p < end && *p > limit) ++p;
  return p;
}

const WChar* FindUnit(const WChar* p, const WChar* end, WChar c) {
  const uint64_t pattern = c * kLanes;
  while (end - p >= 4 && !SomeBelow(Load(p) ^ pattern, 1)) p += 4;
  while (p < end && *p != c) ++p;
  return p;
}
