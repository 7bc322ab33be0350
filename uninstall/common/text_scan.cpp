/*
 * Finds c a whole step at a time, then unit by unit for the tail.
 */
#include "common/text_scan.h"

using namespace text_scan;

const WChar* FindUnit(const WChar* p, const WChar* end, WChar c) {
  for (; end - p >= kStepUnits; p += kStepUnits)
    if (const auto found = StepEquals(p, c)) return p + FirstFlagged(found);
  while (p < end && *p != c) ++p;
  return p;
}
