#include "common/long_form.h"

bool LosesLastCharInPlainCall(const WChar* name) {
  WChar last = *PointToLastChar(name);
  return last == u'.' || last == u' ';
}

namespace {
// What directory calls take plainly (MAX_PATH less room for an 8.3 name).
constexpr size_t kPlainPathLimit = 248;

// CON, PRN, AUX, NUL, COM<n>, LPT<n>, CONIN$, CONOUT$, with any extension; a few ordinary names
// that merely start alike are let through the long form too.
bool MayBeDevice(const WChar* begin, const WChar* end) {
  static constexpr const char16_t* kDevices[] = {u"CON", u"PRN", u"AUX", u"NUL", u"COM", u"LPT"};
  const WChar* base = begin;
  while (base < end && *base != u'.') ++base;
  if (base - begin < 3 || base - begin > 7) return false;
  for (const char16_t* device : kDevices)
    if (ToUpperAscii(begin[0]) == device[0] && ToUpperAscii(begin[1]) == device[1] &&
        ToUpperAscii(begin[2]) == device[2])
      return true;
  return false;
}
}  // namespace

bool PlainNameIsExact(const WChar* name) {
  if (!IsDriveLetter(name) || !IsPathSeparator(name[2])) return false;
  size_t length = TextLength(name);
  if (length >= kPlainPathLimit) return false;
  const WChar* part = name + 3;
  for (const WChar* p = part;; ++p) {
    if (*p != 0 && !IsPathSeparator(*p)) continue;
    if (p > part && (p[-1] == u'.' || p[-1] == u' ')) return false;
    if (MayBeDevice(part, p)) return false;
    if (*p == 0) return true;
    part = p + 1;
  }
}
