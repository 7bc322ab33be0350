#pragma once
// The backend's bridge between the system's text type and the API's: both are UTF-16 on Windows.
#include <windows.h>

#include "platform/utf16.h"

static_assert(sizeof(wchar_t) == sizeof(WChar), "Windows wchar_t is UTF-16");

inline const wchar_t* Wide(const WChar* s) { return reinterpret_cast<const wchar_t*>(s); }
inline wchar_t* Wide(WChar* s) { return reinterpret_cast<wchar_t*>(s); }
inline const WChar* Sys(const wchar_t* s) { return reinterpret_cast<const WChar*>(s); }
inline WChar* Sys(wchar_t* s) { return reinterpret_cast<WChar*>(s); }
