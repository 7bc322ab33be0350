#pragma once
// printf-style formatting into bounded buffers. The wide engine is the system's own, so that
// every build formats alike: %s is a UTF-16 string (%hs and %S an 8-bit one), %c a UTF-16
// character; d i u o x X c s p % with flags, width, precision and the size prefixes
// h hh l ll I64 I32 z j t.
#include <cstdarg>
#include <cstddef>
#include <initializer_list>

#include "platform/utf16.h"

WChar* FormatString(WChar* dest, size_t n, const WChar* format, ...);
int PrintFormatted(WChar* dest, size_t n, const WChar* format, ...);
int PrintFormattedV(WChar* dest, size_t n, const WChar* format, va_list args);
// The same engine over 8-bit text: %s and %c take 8-bit text, %ls and %S UTF-16.
int FormatNarrow(char* dest, size_t n, const char* format, va_list args);

// Formats a text that comes from a translation: each %s takes the next given string (an empty one
// when they run out), %% gives %, and any other % sequence is copied as written, so that a
// translated text can never make the program read arguments it did not pass.
WChar* FormatTranslated(WChar* dest, size_t n, const WChar* format,
                        std::initializer_list<const WChar*> args);
