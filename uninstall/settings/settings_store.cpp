#include "settings/settings_store.h"

#include <new>

#include "common/error_handler.h"

namespace {
SettingsEntries entries;
uint32_t entryLimit = 0;

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The first entry of a name, or of a name that begins with `prefix`, when there is one.
SettingsEntries::iterator First(std::u16string_view name, bool exact) {
  auto at = entries.lower_bound(name);
  if (at == entries.end()) return at;
  return (exact ? at->first == name : StartsWith(at->first, name)) ? at : entries.end();
}

// Running out of heap here ends the run as it does everywhere else: through MemoryError.
template <typename Change>
void Grow(Change change) {
  if (entryLimit != 0 && entries.size() >= entryLimit) ErrorHandler::MemoryError();
  try {
    change();
  } catch (const std::bad_alloc&) {
    ErrorHandler::MemoryError();
  }
}
}  // namespace

void SettingsSet(const WChar* name, const WChar* text, SettingsKind kind) {
  std::u16string_view key(name);
  auto at = entries.lower_bound(key);
  if (at != entries.end() && at->first == key) {
    try {
      at->second = {text, kind};
    } catch (const std::bad_alloc&) {
      ErrorHandler::MemoryError();
    }
    return;
  }
  // Before the first entry of a greater name: where an entry of this name belongs.
  Grow([&] { entries.emplace_hint(at, key, SettingsValue{text, kind}); });
}

const WChar* SettingsGet(const WChar* name) {
  auto at = First(name, true);
  return at == entries.end() ? nullptr : at->second.text.c_str();
}

void SettingsDelete(const WChar* name, bool exact) {
  std::u16string_view key(name);
  auto from = entries.lower_bound(key), to = from;
  while (to != entries.end() && (exact ? to->first == key : StartsWith(to->first, key))) ++to;
  entries.erase(from, to);
}

bool SettingsAny(const WChar* name, bool exact) { return First(name, exact) != entries.end(); }

void AddSettingsEntry(std::u16string_view name, std::u16string_view text, SettingsKind kind) {
  // A file as this tool writes it comes in name order: then each entry goes to the end at once.
  auto hint = entries.empty() || entries.rbegin()->first <= name ? entries.end() : entries.upper_bound(name);
  Grow([&] { entries.emplace_hint(hint, name, SettingsValue{std::u16string(text), kind}); });
}

const SettingsEntries& SettingsInNameOrder() { return entries; }

void ClearSettingsEntries() { entries.clear(); }

void LimitSettingsEntries(uint32_t count) { entryLimit = count; }
