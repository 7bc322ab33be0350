#include "common/text_scan.h"

using namespace text_scan;

// A unit equal to the limit is at most the limit.
const WChar* FindUnitAtMost(const WChar* p, const WChar* end, WChar limit) {
  return FindUnitAtMostOr(p, end, limit, limit);
}

const WChar* FindUnit(const WChar* p, const WChar* end, WChar c) {
  const uint64_t pattern = c * kLanes;
  while (end - p >= 4 && !SomeBelow(Load(p) ^ pattern, 1)) p += 4;
  while (p < end && *p != c) ++p;
  return p;
}
