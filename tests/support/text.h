#pragma once
// Helpers for readable assertions on UTF-16 text.
#include <string>

#include "platform/utf16.h"

std::string Utf8(std::u16string_view s);

inline std::u16string Text(const WChar* s) { return s ? std::u16string(s) : std::u16string(); }

