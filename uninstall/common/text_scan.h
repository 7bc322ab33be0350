#pragma once
// Scanning UTF-16 text a few code units at a time, for the readers of large files (the settings
// file's lines, the language file's values): each step tests several units with one comparison
// instead of one unit with several.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/utf16.h"

namespace text_scan {
// A step of kStepUnits units from p (all before the text's end): a mask, nonzero when one of them
// is at most `limit` or equals c; FirstFlagged gives the first such unit's place in the step.
// Sixteen bytes at once where the processor has the vector instructions for it, a machine word
// otherwise.
#if defined(__SSE2__)
constexpr ptrdiff_t kStepUnits = 8;
// Each unit of the step as all ones when it is at most `limit` or equals c, else zero.
inline __m128i UnitsAtMostOr(const WChar* p, WChar limit, WChar c) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i atMost = _mm_cmpeq_epi16(_mm_subs_epu16(x, _mm_set1_epi16(short(limit))), _mm_setzero_si128());
  return _mm_or_si128(atMost, _mm_cmpeq_epi16(x, _mm_set1_epi16(short(c))));
}
inline uint32_t StepAtMostOr(const WChar* p, WChar limit, WChar c) {
  return uint32_t(_mm_movemask_epi8(UnitsAtMostOr(p, limit, c)));
}
inline ptrdiff_t FirstFlagged(uint32_t mask) { return std::countr_zero(mask) / 2; }
// Two steps at once, as a mask of one bit for each of their sixteen units: a scan over lines of
// tens of units tests and branches half as often.
constexpr ptrdiff_t kWideStepUnits = 16;
inline uint32_t WideStepAtMostOr(const WChar* p, WChar limit, WChar c) {
  return uint32_t(
      _mm_movemask_epi8(_mm_packs_epi16(UnitsAtMostOr(p, limit, c), UnitsAtMostOr(p + kStepUnits, limit, c))));
}
// A mask of the units in which the steps at a and b differ.
inline uint32_t StepsDiffer(const WChar* a, const WChar* b) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
  const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi16(x, y))) ^ 0xFFFF;
}
// A mask of the step's units equal to c.
inline uint32_t StepEquals(const WChar* p, WChar c) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi16(x, _mm_set1_epi16(short(c)))));
}
// A mask of the step's units above `limit`, exact for every unit.
inline uint32_t StepAbove(const WChar* p, WChar limit) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i atMost = _mm_cmpeq_epi16(_mm_subs_epu16(x, _mm_set1_epi16(short(limit))), _mm_setzero_si128());
  return uint32_t(_mm_movemask_epi8(atMost)) ^ 0xFFFF;
}
// The flags of the step's first n units (n below kStepUnits).
inline uint32_t FlagsBefore(ptrdiff_t n) { return (uint32_t(1) << 2 * n) - 1; }
// The low byte of each unit of the step, written to out (kStepUnits bytes); a unit above 0xFF
// gives some byte.
inline void StepLowBytes(const WChar* p, char* out) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(x, x));
}
#else
// A machine word of units: on a 32-bit processor, two.
using Word = uintptr_t;
constexpr ptrdiff_t kStepUnits = sizeof(Word) / sizeof(WChar);
constexpr Word kWordLanes = ~Word(0) / 0xFFFF;
inline Word LoadWord(const WChar* p) {
  Word x;
  std::memcpy(&x, p, sizeof x);
  return x;
}
// Nonzero when some unit of x is below n (n at most 0x8000). Only the lowest flagged unit is
// certain: a borrow may flag the ones above it.
inline Word WordBelow(Word x, Word n) { return (x - n * kWordLanes) & ~x & kWordLanes * 0x8000; }
inline Word StepEquals(const WChar* p, WChar c) { return WordBelow(LoadWord(p) ^ (c * kWordLanes), 1); }
inline Word StepAtMostOr(const WChar* p, WChar limit, WChar c) {
  const Word x = LoadWord(p);
  return WordBelow(x, Word(limit) + 1) | StepEquals(p, c);
}
inline ptrdiff_t FirstFlagged(Word mask) { return std::countr_zero(mask) / 16; }
// `limit` is one below a power of two.
inline Word StepAbove(const WChar* p, WChar limit) { return LoadWord(p) & ~(limit * kWordLanes); }
inline Word FlagsBefore(ptrdiff_t n) { return ~(~Word(0) << 16 * n); }
inline void StepLowBytes(const WChar* p, char* out) {
  for (ptrdiff_t k = 0; k < kStepUnits; ++k) out[k] = char(p[k]);
}
#endif
}  // namespace text_scan

// The first unit at or after p and before end that is at most `limit` (a control character:
// limit below 0x80) or equals c, or end. Inline: the language parser calls it for every line it
// skips, the line reader for every line.
inline const WChar* FindUnitAtMostOr(const WChar* p, const WChar* end, WChar limit, WChar c) {
  using namespace text_scan;
#if defined(__SSE2__)
  for (; end - p >= kWideStepUnits; p += kWideStepUnits)
    if (const uint32_t found = WideStepAtMostOr(p, limit, c)) return p + std::countr_zero(found);
#endif
  for (; end - p >= kStepUnits; p += kStepUnits)
    if (const auto found = StepAtMostOr(p, limit, c)) return p + FirstFlagged(found);
  while (p < end && *p > limit && *p != c) ++p;
  return p;
}

// The first unit at or after p and before end that equals c, or end.
const WChar* FindUnit(const WChar* p, const WChar* end, WChar c);
