/*
 * Thin wrappers that hand the portable API's calls straight to Win32 for last-error codes, ANSI
 * and UTF-16 conversion, locale comparison, environment variables, the command line and sleeping.
 * Each returns the system's result unchanged, so callers read failures through LastError.
 */
#include "platform/code_page.h"
#include "platform/environment.h"
#include "platform/last_error.h"
#include "platform/locale.h"
#include "platform/timing.h"
#include "platform/win32/win32_text.h"

namespace platform {
uint32_t LastError() { return ::GetLastError(); }
void SetLastErrorCode(uint32_t error) { ::SetLastError(error); }

// A source length of -1 converts through the terminating null and counts it in the result. A
// capacity of zero returns the needed size without writing.
int AnsiToWideChars(const char* src, WChar* dest, int capacity) {
  return ::MultiByteToWideChar(CP_ACP, 0, src, -1, Wide(dest), capacity);
}
int AnsiToWideCount(const char* src, int srcBytes, WChar* dest, int capacity) {
  return ::MultiByteToWideChar(CP_ACP, 0, src, srcBytes, Wide(dest), capacity);
}
int WideToAnsiChars(const WChar* src, char* dest, int capacity) {
  return ::WideCharToMultiByte(CP_ACP, 0, Wide(src), -1, dest, capacity, nullptr, nullptr);
}
unsigned AnsiCodePage() { return ::GetACP(); }
int CompareStringUser(uint32_t flags, const WChar* a, int aLen, const WChar* b, int bLen) {
  return ::CompareStringW(LOCALE_USER_DEFAULT, flags, Wide(a), aLen, Wide(b), bLen);
}

// CharUpperW treats a pointer whose high word is zero as one character and returns the converted
// character in the low word, so no buffer is needed.
WChar UpperCaseChar(WChar c) {
  return WChar(reinterpret_cast<UINT_PTR>(::CharUpperW(reinterpret_cast<LPWSTR>(UINT_PTR(c)))));
}

uint32_t ReadEnvironmentVariable(const WChar* name, WChar* dest, uint32_t capacity) {
  return ::GetEnvironmentVariableW(Wide(name), Wide(dest), capacity);
}
uint32_t ExpandEnvironmentText(const WChar* src, WChar* dest, uint32_t capacity) {
  return ::ExpandEnvironmentStringsW(Wide(src), Wide(dest), capacity);
}
bool WriteEnvironmentVariable(const WChar* name, const WChar* value) {
  return ::SetEnvironmentVariableW(Wide(name), Wide(value));
}
const WChar* ProcessCommandLine() { return Sys(::GetCommandLineW()); }

void SleepFor(uint32_t milliseconds) { ::Sleep(milliseconds); }
}  // namespace platform
