#pragma once
#include "platform/utf16.h"

namespace platform {
// MultiByteToWideChar(CP_ACP, 0, src, -1, dest, capacity): characters written including the
// terminator, or 0 on failure (ERROR_INSUFFICIENT_BUFFER when dest is too small; what fitted is
// left in dest unterminated). capacity 0 asks for the size needed.
int AnsiToWideChars(const char* src, WChar* dest, int capacity);
// The same over a counted input (no terminator added unless the input holds one).
int AnsiToWideCount(const char* src, int srcBytes, WChar* dest, int capacity);
// WideCharToMultiByte(CP_ACP, 0, src, -1, dest, capacity, no default character).
int WideToAnsiChars(const WChar* src, char* dest, int capacity);
// The ANSI code page in use (GetACP).
unsigned AnsiCodePage();

}  // namespace platform
