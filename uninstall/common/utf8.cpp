/*
 * Decodes NUL-terminated UTF-8 into UTF-16 and checks UTF-8 structure, both by reading the high
 * bits of each lead byte. Utf8ToWide gathers six bits from each continuation byte and writes one
 * unit, or a surrogate pair, while room lasts. IsValidUtf8 checks only byte counts and
 * continuation markers.
 */
#include "common/utf8.h"

#include <cstdint>

namespace {
int LeadingOnes(unsigned char b) {
  int count = 0;
  while (count < 8 && (b & (0x80 >> count))) ++count;
  return count;
}
}  // namespace

bool Utf8ToWide(const char* src, WChar* dest, size_t n) {
  if (n == 0) return true;
  const auto* p = reinterpret_cast<const unsigned char*>(src);
  bool ok = true;
  // One unit of n is kept for the terminator.
  size_t room = n - 1;
  size_t out = 0;
  while (*p) {
    unsigned char b = *p++;
    uint32_t cp;
    int more;
    if (b < 0x80) {
      cp = b;
      more = 0;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F;
      more = 1;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F;
      more = 2;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07;
      more = 3;
    } else {
      ok = false;
      break;
    }
    bool bad = false;
    for (int i = 0; i < more; ++i) {
      if ((*p & 0xC0) != 0x80) {  // also stops at the terminator
        bad = true;
        break;
      }
      cp = (cp << 6) | (*p++ & 0x3F);
    }
    if (bad) {
      ok = false;
      break;
    }
    // When the output is full, decoding stops and ok keeps its value, so the result can be true.
    if (room == 0) break;
    if (cp <= 0xFFFF) {
      dest[out++] = WChar(cp);
      --room;
      continue;
    }
    if (room < 2) break;
    // A code point above U+10FFFF still takes two units of room, though nothing is written for it.
    room -= 2;
    if (cp > 0x10FFFF) {
      ok = false;
      continue;
    }
    // For U+1F600: 0x1F600 - 0x10000 = 0xF600, and shifting right by 10 gives 0x3D, so the high
    // unit is 0xD83D; the low ten bits are 0x200, so the low unit is 0xDE00.
    dest[out++] = WChar(0xD800 + ((cp - 0x10000) >> 10));
    dest[out++] = WChar(0xDC00 + (cp & 0x3FF));
  }
  dest[out] = 0;
  return ok;
}

bool IsValidUtf8(const unsigned char* bytes, size_t length) {
  size_t i = 0;
  while (i < length) {
    int count = LeadingOnes(bytes[i]);
    if (count == 1 || count > 6) return false;
    size_t needed = count == 0 ? 0 : size_t(count - 1);
    // length - i - 1 counts the bytes after the lead byte; it cannot wrap, because i < length.
    if (length - i - 1 < needed) return false;
    for (size_t k = 1; k <= needed; ++k)
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
    i += needed + 1;
  }
  return true;
}
