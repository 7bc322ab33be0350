/*
 * Turns the process's settings store into comparable values. StoredEntries copies name, text and
 * kind of each entry in name order. FormattedSettings concatenates every chunk FormatSettingsFile
 * emits for that same order, so byte output can be compared whole.
 */
#pragma once
// The settings entries the process holds, as values to compare, and the bytes they are saved as.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_format.h"
#include "settings/settings_store.h"
#include "support/text.h"

struct Entry {
  std::u16string name, text;
  SettingsKind kind;
  friend bool operator==(const Entry&, const Entry&) = default;
  // Lets gtest print a failing Entry as "name = text (kind)".
  friend void PrintTo(const Entry& e, std::ostream* os) {
    *os << Utf8(e.name) << " = " << Utf8(e.text) << " (" << int(e.kind) << ")";
  }
};
using Entries = std::vector<Entry>;

inline Entries StoredEntries() {
  Entries all;
  for (const SettingsEntry* e : SettingsInNameOrder())
    all.push_back({std::u16string(e->Name()), std::u16string(e->Text()), e->kind});
  return all;
}

inline std::string FormattedSettings() {
  std::string all;
  // The sink appends each chunk and answers true, so formatting never stops early on its account.
  FormatSettingsFile(SettingsInNameOrder(), 64 * 1024, [&](std::string_view bytes) {
    all += bytes;
    return true;
  });
  return all;
}
