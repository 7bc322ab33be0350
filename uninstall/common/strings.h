#pragma once
// Bounded UTF-16 text: capacities count characters including the terminator; every writer cuts
// what does not fit and terminates; a capacity of 0 writes nothing.
#include <cstddef>
#include <cstdint>

#include "platform/utf16.h"

constexpr size_t kPathCapacity = 2048;     // paths and registry texts
constexpr size_t kMessageCapacity = 1024;  // messages and command texts

size_t TextLength(const WChar* s);
WChar* CopyText(WChar* dest, const WChar* src, size_t n);
void AppendText(WChar* dest, const WChar* src, size_t n);

void Int64ToText(int64_t value, WChar* dest, size_t n);
int64_t TextToInt64(const WChar* src);

bool IsDecimalDigit(WChar c);
inline bool IsBlank(WChar c) { return c == u' ' || c == u'\t'; }
inline bool IsAsciiLetter(WChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
WChar ToUpperAscii(WChar c);
WChar ToUpperChar(WChar c);

int CompareNoCase(const WChar* a, const WChar* b);
int CompareNoCaseN(const WChar* a, const WChar* b, size_t n);

bool AnsiToWide(const char* src, WChar* dest, size_t n);
bool WideToAnsi(const WChar* src, char* dest, size_t n);
