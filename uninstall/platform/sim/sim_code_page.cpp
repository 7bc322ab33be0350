// Single-byte code pages as Windows converts them: every byte maps to one character (an
// unassigned byte to the C1 control of its value); a character without a byte becomes '?'. The
// ANSI page is the machine's; the OEM page is 437, as on the Wine test machine.
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/code_page.h"
#include "platform/last_error.h"
#include "platform/sim/sim.h"
#include "platform/win_constants.h"

namespace {
#include "platform/sim/sim_tables.inc"

const char16_t* HighHalf() {
  return sim::machine().ansiCodePage == 1251 ? kCodePage1251High : kCodePage1252High;
}

// The table is fetched once per conversion: a language file converts megabytes in one call.
struct ByteToChar {
  const char16_t* high = HighHalf();
  char16_t operator()(char c) const {
    auto b = static_cast<unsigned char>(c);
    return b < 0x80 ? char16_t(b) : high[b - 0x80];
  }
};

// The byte of c in the page whose upper half is `high`, or -1 when the page has none.
int ByteOf(char16_t c, const char16_t* high) {
  if (c < 0x80) return c;
  for (int i = 0; i < 128; ++i)
    if (high[i] == c) return 0x80 + i;
  return -1;
}

char CharToByte(char16_t c) {
  int b = ByteOf(c, HighHalf());
  return b < 0 ? '?' : char(b);
}

template <typename In, typename Out, typename Map>
int Convert(const In* src, int srcCount, Out* dest, int capacity, Map map) {
  if (src == nullptr || capacity < 0) {
    platform::SetLastErrorCode(win::kErrorInvalidParameter);
    return 0;
  }
  if (capacity == 0) return srcCount;
  int n = srcCount < capacity ? srcCount : capacity;
  int i = 0;
  if constexpr (sizeof(In) == 1) {
    // Sixteen bytes are widened at once (through locals, which the compiler turns into vector
    // code), then those above ASCII, few in any text, are mapped one by one.
    for (; i + 16 <= n; i += 16) {
      unsigned char bytes[16];
      Out wide[16];
      std::memcpy(bytes, src + i, 16);
      for (int k = 0; k < 16; ++k) wide[k] = Out(bytes[k]);
      uint64_t half[2];
      std::memcpy(half, bytes, 16);
      // The top bit of each byte, gathered into one bit per byte.
      unsigned high = unsigned(((half[0] & 0x8080808080808080u) * 0x0002040810204081u) >> 56) |
                      unsigned(((half[1] & 0x8080808080808080u) * 0x0002040810204081u) >> 56) << 8;
      for (; high; high &= high - 1) {
        int k = std::countr_zero(high);
        wide[k] = map(char(bytes[k]));
      }
      std::memcpy(dest + i, wide, sizeof wide);
    }
  }
  for (; i < n; ++i) dest[i] = map(src[i]);
  if (srcCount > capacity) {
    platform::SetLastErrorCode(win::kErrorInsufficientBuffer);
    return 0;
  }
  return srcCount;
}

int LengthWithTerminator(const char* s) { return s ? int(std::strlen(s)) + 1 : 0; }
int LengthWithTerminator(const WChar* s) {
  if (!s) return 0;
  int n = 0;
  while (s[n]) ++n;
  return n + 1;
}
}  // namespace

namespace platform {
int AnsiToWideChars(const char* src, WChar* dest, int capacity) {
  if (sim::detail::Fails("MultiByteToWideChar")) return 0;
  return Convert(src, LengthWithTerminator(src), dest, capacity, ByteToChar{});
}

int AnsiToWideCount(const char* src, int srcBytes, WChar* dest, int capacity) {
  if (sim::detail::Fails("MultiByteToWideChar")) return 0;
  if (srcBytes <= 0) {
    SetLastErrorCode(win::kErrorInvalidParameter);
    return 0;
  }
  return Convert(src, srcBytes, dest, capacity, ByteToChar{});
}

int WideToAnsiChars(const WChar* src, char* dest, int capacity) {
  if (sim::detail::Fails("WideCharToMultiByte")) return 0;
  return Convert(src, LengthWithTerminator(src), dest, capacity, CharToByte);
}

unsigned AnsiCodePage() { return sim::machine().ansiCodePage; }

}  // namespace platform
