#pragma once
// The settings file's entries in memory, by their full names ("HKCU\Setup\ShellExt"), compared
// case-sensitively by code units. A name may occur more than once, as it may in the file: the
// first entry of a name is the one read and changed, and every one of them is kept and written
// back. The entries read from the file stay where the file's text was decoded; an index in name
// order (the file's entries, and apart from them the names added since) spares lookups,
// key-wide deletions and the sorted save a walk over the whole file.
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/array.h"
#include "platform/utf16.h"
#include "settings/settings_redirect.h"

struct SettingsEntry {
  const WChar* name;  // nameLength characters, not terminated
  const WChar* text;  // textLength characters and a terminator; without the quotes or "bin:"
  uint32_t nameLength, textLength;
  SettingsKind kind;
  bool removed;
  bool ownsName, ownsText;  // allocated by the store, rather than in the file's text

  std::u16string_view Name() const { return {name, nameLength}; }
  std::u16string_view Text() const { return {text, textLength}; }
};

// The first entry of this name gets the text and kind; without one, a new entry is added.
void SettingsSet(const WChar* name, const WChar* text, SettingsKind kind);
// The first entry's text, or null; valid until the next change of the entries.
const WChar* SettingsGet(const WChar* name);
// Every entry whose name is `name` (exact) or begins with it (not exact: a key's name, which ends
// in a backslash, so the key and all below it).
void SettingsDelete(const WChar* name, bool exact);
bool SettingsAny(const WChar* name, bool exact);

// Takes over the decoded text of the file (leaving `text` empty), so that the entries read from
// it can stay where they are; it is kept until the entries are cleared.
void KeepSettingsText(Array<WChar>& text);
// Adds an entry after any of the same name, as the file's lines are read. Its name and text are
// not copied: they lie in the kept text (or are constants), the text followed by a terminator.
// False when memory runs out (the reader carries on without it): nothing is added, nothing exits.
[[nodiscard]] bool AddSettingsEntry(std::u16string_view name, std::u16string_view text, SettingsKind kind);
// The entries, sorted by name; entries of one name in the order they were added.
std::vector<const SettingsEntry*> SettingsInNameOrder();
void ClearSettingsEntries();

// For tests: the entries' array has this ceiling (0, as in every run, sets none), so that adding
// one more runs out of memory as any array does. ClearSettingsEntries keeps it.
void LimitSettingsEntries(uint32_t count);
