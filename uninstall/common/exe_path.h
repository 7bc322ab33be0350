#pragma once
#include <cstddef>

#include "platform/utf16.h"

// The full path of the running executable, cut to n - 1 characters and always terminated;
// empty when it cannot be read.
void GetExePath(WChar* dest, size_t n);
