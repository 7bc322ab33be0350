#pragma once
// The one character type of the system: a UTF-16 code unit, the same on every build.
using WChar = char16_t;
