#pragma once
// Helpers for readable assertions on UTF-16 text.
#include <string>

#include "platform/sim/utf8_text.h"
#include "platform/utf16.h"

using sim::Utf8;

inline std::u16string Text(const WChar* s) { return s ? std::u16string(s) : std::u16string(); }

