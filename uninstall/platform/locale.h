#pragma once
#include <cstdint>
#include "platform/utf16.h"

namespace platform {
// CompareStringW(LOCALE_USER_DEFAULT, flags, a, aLen, b, bLen): CSTR_LESS_THAN, CSTR_EQUAL or
// CSTR_GREATER_THAN (1, 2, 3), 0 on failure. A length of -1 means "up to the terminator".
int CompareStringUser(uint32_t flags, const WChar* a, int aLen, const WChar* b, int bLen);
// CharUpperW on one character (passed in the low word of the pointer argument).
WChar UpperCaseChar(WChar c);
}  // namespace platform
