#pragma once
// Many UTF-16 strings kept end to end in one array. Pointers handed out stay valid only until the
// next AddString.
#include "common/array.h"
#include "platform/utf16.h"

class StringList {
 public:
  Array<WChar> Chars;
  uint32_t ReadPos = 0;
  uint32_t StringCount = 0;

  void Reset();
  WChar* AddString(const WChar* s);
  bool GetString(const WChar** out);
};
