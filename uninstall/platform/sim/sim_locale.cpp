// Case rules of the user locale. Upper case is Unicode's single-character mapping. Comparison
// ignoring case orders by upper-cased code units: it agrees with Windows on equality and on the
// order of plain letters and digits, which is all the system relies on; linguistic weights of
// punctuation and accents are not modelled.
#include <algorithm>

#include "platform/locale.h"
#include "platform/last_error.h"
#include "platform/sim/sim.h"
#include "platform/win_constants.h"

namespace {
#include "platform/sim/sim_tables.inc"

WChar Upper(WChar c) { return sim::detail::UpperCase(c); }

int Length(const WChar* s, int given) {
  if (given >= 0) return given;
  int n = 0;
  while (s[n]) ++n;
  return n;
}
}  // namespace

namespace sim::detail {
char16_t UpperCase(char16_t c) {
  if (c < 0x80) return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
  auto it = std::lower_bound(std::begin(kUpperCase), std::end(kUpperCase), c,
                             [](const CaseRow& r, WChar v) { return r.lower < v; });
  return it != std::end(kUpperCase) && it->lower == c ? it->upper : c;
}
}  // namespace sim::detail

namespace platform {
int CompareStringUser(uint32_t flags, const WChar* a, int aLen, const WChar* b, int bLen) {
  if (sim::detail::Fails("CompareStringW")) return 0;
  if (!a || !b || aLen < -1 || bLen < -1) {
    SetLastErrorCode(win::kErrorInvalidParameter);
    return 0;
  }
  int na = Length(a, aLen), nb = Length(b, bLen);
  bool fold = (flags & win::kNormIgnoreCase) != 0;
  for (int i = 0; i < na && i < nb; ++i) {
    WChar x = fold ? Upper(a[i]) : a[i];
    WChar y = fold ? Upper(b[i]) : b[i];
    if (x != y) return x < y ? win::kCstrLessThan : win::kCstrGreaterThan;
  }
  if (na == nb) return win::kCstrEqual;
  return na < nb ? win::kCstrLessThan : win::kCstrGreaterThan;
}

WChar UpperCaseChar(WChar c) {
  sim::detail::Enter("CharUpperW");
  return Upper(c);
}
}  // namespace platform
