#pragma once
// Sorting the settings file's entries by name. A hand-edited file of tens of thousands of entries
// comes in no order, and its names share long prefixes ("HKCU\Interface\Columns\Panel..."), so a
// comparison sort spends its time comparing those prefixes again and again. The names are sorted
// by folder first, then within each folder by numbers made of several units at a time, so that
// each unit is read about once and most steps compare numbers instead of names.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/utf16.h"

struct NamePosition {
  const WChar* name;
  uint32_t length;
  uint32_t position;
};

// By name in code-unit order; items of one name keep the order they were given in. False, with
// nothing changed, when there is no memory for the sort's scratch copy.
bool SortNames(NamePosition* items, uint32_t count);

// The order of names by code units, as std::u16string_view compares them, comparing a few units at
// a time where they agree.
int CompareNames(std::u16string_view a, std::u16string_view b);
