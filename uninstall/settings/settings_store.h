#pragma once
// The settings file's entries in memory, by their full names ("HKCU\Setup\ShellExt"), compared
// case-sensitively by code units. A name may occur more than once, as it may in the file: the
// first entry of a name is the one read and changed, and every one of them is kept and written
// back. Kept in name order, so that lookups, key-wide deletions and the sorted save do not walk
// the whole file.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/utf16.h"
#include "settings/settings_redirect.h"

struct SettingsValue {
  std::u16string text;  // without the quotes or the "bin:" of the file
  SettingsKind kind;
};
// Entries of one name in the order they were added.
using SettingsEntries = std::multimap<std::u16string, SettingsValue, std::less<>>;

// The first entry of this name gets the text and kind; without one, a new entry is added.
void SettingsSet(const WChar* name, const WChar* text, SettingsKind kind);
// The first entry's text, or null; valid until the next change of the entries.
const WChar* SettingsGet(const WChar* name);
// Every entry whose name is `name` (exact) or begins with it (not exact: a key's name, which ends
// in a backslash, so the key and all below it).
void SettingsDelete(const WChar* name, bool exact);
bool SettingsAny(const WChar* name, bool exact);

// Adds an entry after any of the same name, as the file's lines are read.
void AddSettingsEntry(std::u16string_view name, std::u16string_view text, SettingsKind kind);
const SettingsEntries& SettingsInNameOrder();
void ClearSettingsEntries();

// For tests: the store runs out of memory (MemoryError) when an entry beyond this many would be
// added; 0, as in every run, sets no limit. ClearSettingsEntries keeps it.
void LimitSettingsEntries(uint32_t count);
