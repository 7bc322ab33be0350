#pragma once
#include <cstddef>

#include "platform/utf16.h"

// Decodes NUL-terminated UTF-8 into at most n - 1 characters. False when the input held an
// invalid sequence (decoding stops there) or a code point above U+10FFFF (skipped).
bool Utf8ToWide(const char* src, WChar* dest, size_t n);
// Lead bytes and continuation bytes only; overlong forms, surrogates and five- and six-byte
// forms pass.
bool IsValidUtf8(const unsigned char* bytes, size_t length);
