#include "common/text_scan.h"

using namespace text_scan;

// A unit equal to the limit is at most the limit.
const WChar* FindUnitAtMost(const WChar* p, const WChar* end, WChar limit) {
  return FindUnitAtMostOr(p, end, limit, limit);
}

const WChar* FindUnit(const WChar* p, const WChar* end, WChar c) {
  for (; end - p >= kStepUnits; p += kStepUnits)
    if (const auto found = StepEquals(p, c)) return p + FirstFlagged(found);
  while (p < end && *p != c) ++p;
  return p;
}
