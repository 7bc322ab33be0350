/*
 * Stores strings end to end in one array, each with its terminator. AddString appends a copy and
 * counts it, GetString walks the strings from ReadPos, and Reset frees the array and starts
 * reading again from the start.
 */
#include "common/string_list.h"

#include <cstring>

#include "common/strings.h"

void StringList::Reset() {
  Chars.Release();
  ReadPos = 0;
  StringCount = 0;
}

WChar* StringList::AddString(const WChar* s) {
  // A null string is stored as an empty one, so it still counts and still takes one unit.
  if (!s) s = u"";
  uint32_t length = uint32_t(TextLength(s));
  uint32_t at = Chars.Count;
  Chars.AddItems(length + 1);
  WChar* copy = Chars.Data + at;
  std::memcpy(copy, s, length * sizeof(WChar));
  copy[length] = 0;
  ++StringCount;
  return copy;
}

bool StringList::GetString(const WChar** out) {
  if (ReadPos >= Chars.Count) {
    if (out) *out = nullptr;
    return false;
  }
  const WChar* s = Chars.Data + ReadPos;
  if (out) *out = s;
  ReadPos += uint32_t(TextLength(s)) + 1;
  return true;
}
