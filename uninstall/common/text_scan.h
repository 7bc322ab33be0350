#pragma once
// Scanning UTF-16 text a few code units at a time, for the readers of large files (the settings
// file's lines): each step tests four units with one comparison instead of one unit with several.
#include "platform/utf16.h"

// The first unit at or after p and before end that is at most `limit` (a control character:
// limit below 0x80), or end.
const WChar* FindUnitAtMost(const WChar* p, const WChar* end, WChar limit);
// The first unit at or after p and before end that equals c, or end.
const WChar* FindUnit(const WChar* p, const WChar* end, WChar c);
