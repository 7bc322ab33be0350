#pragma once
// The two settings read straight from HKEY_CURRENT_USER, before and apart from the registry
// access layer (so never from the settings file): the language folder and the data folder.
#include <cstddef>

#include "platform/utf16.h"

// Reads value `name` of HKEY_CURRENT_USER\`key` (whatever its type) as text into out, reading at
// most `byteLimit` bytes (and never more than out can hold with a terminator). out is always
// terminated; false, with out empty, when the key or the value cannot be read.
bool ReadUserTextDirect(const WChar* key, const WChar* name, WChar* out, size_t capacity, size_t byteLimit);
