#include "common/strings.h"

#include <algorithm>
#include <climits>

#include "platform/code_page.h"
#include "platform/locale.h"
#include "platform/win_constants.h"

size_t TextLength(const WChar* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

WChar* CopyText(WChar* dest, const WChar* src, size_t n) {
  if (n == 0) return nullptr;
  size_t i = 0;
  for (; i + 1 < n && src[i]; ++i) dest[i] = src[i];
  dest[i] = 0;
  return dest + i;
}

void AppendText(WChar* dest, const WChar* src, size_t n) {
  size_t len = 0;
  while (len < n && dest[len]) ++len;
  if (len < n) CopyText(dest + len, src, n - len);
}

void Int64ToText(int64_t value, WChar* dest, size_t n) {
  if (n == 0) return;
  bool negative = value < 0;
  if (negative && n < 2) {  // no room for the sign and a terminator
    dest[0] = 0;
    return;
  }
  uint64_t v = negative ? 0 - uint64_t(value) : uint64_t(value);
  size_t usable = negative ? n - 1 : n;
  WChar digits[24];
  size_t count = 0;
  do {
    if (count + 1 >= usable) break;
    digits[count++] = WChar(u'0' + v % 10);
    v /= 10;
  } while (v != 0);
  size_t out = 0;
  if (negative) dest[out++] = u'-';
  while (count > 0) dest[out++] = digits[--count];
  dest[out] = 0;
}

int64_t TextToInt64(const WChar* src) {
  bool negative = *src == u'-';
  if (negative) ++src;
  uint64_t v = 0;
  for (; IsDecimalDigit(*src); ++src) v = v * 10 + uint64_t(*src - u'0');
  int64_t result = int64_t(v);
  if (negative && result >= 0) result = -result;
  return result;
}

bool IsDecimalDigit(WChar c) { return c >= u'0' && c <= u'9'; }

WChar ToUpperAscii(WChar c) { return c >= u'a' && c <= u'z' ? WChar(c - 32) : c; }

WChar ToUpperChar(WChar c) { return platform::UpperCaseChar(c); }

namespace {
constexpr uint32_t kNoCaseFlags = win::kNormIgnoreCase | win::kSortStringSort;

int CountedLength(const WChar* s, size_t n) {
  size_t len = 0;
  while (len + 1 < n && s[len]) ++len;
  size_t counted = std::min(len + 1, n);  // the terminator takes part when the text is shorter
  return int(std::min<size_t>(counted, INT_MAX));
}

// CompareStringW fails only on arguments it rejects. A failed comparison must not pass for a
// difference, since callers decide by it what is their own (the uninstaller, which files to keep),
// so the code units are then compared with their ASCII letters folded.
int NoCaseResult(int compared, const WChar* a, int lengthA, const WChar* b, int lengthB) {
  if (compared != 0) return compared - win::kCstrEqual;
  for (int i = 0;; ++i) {
    const WChar x = i < lengthA ? ToUpperAscii(a[i]) : 0, y = i < lengthB ? ToUpperAscii(b[i]) : 0;
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}
}  // namespace

int CompareNoCase(const WChar* a, const WChar* b) {
  return NoCaseResult(platform::CompareStringUser(kNoCaseFlags, a, -1, b, -1), a, INT_MAX, b, INT_MAX);
}

int CompareNoCaseN(const WChar* a, const WChar* b, size_t n) {
  const int lengthA = CountedLength(a, n), lengthB = CountedLength(b, n);
  return NoCaseResult(platform::CompareStringUser(kNoCaseFlags, a, lengthA, b, lengthB), a, lengthA, b, lengthB);
}

// With n = 0 the conversion call would only measure, so nothing counts as converted.
bool AnsiToWide(const char* src, WChar* dest, size_t n) {
  if (n == 0) return false;
  dest[0] = 0;
  int written = platform::AnsiToWideChars(src, dest, int(std::min<size_t>(n, INT_MAX)));
  dest[n - 1] = 0;
  return written != 0;
}

bool WideToAnsi(const WChar* src, char* dest, size_t n) {
  if (n == 0) return false;
  dest[0] = 0;
  int written = platform::WideToAnsiChars(src, dest, int(std::min<size_t>(n, INT_MAX)));
  dest[n - 1] = 0;
  return written != 0;
}
