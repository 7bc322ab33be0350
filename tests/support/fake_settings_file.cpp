/*
 * Routes settings reads and writes into one in-memory FakeSettingsFile through a table of hooks.
 * UseFakeSettingsFile resets that shared object and installs the hooks, and each hook then counts,
 * reads or changes it, so a test inspects the result through the returned reference.
 */
#include "support/fake_settings_file.h"

#include <algorithm>

namespace {
FakeSettingsFile file;

bool Matches(const std::u16string& entry, const WChar* name, bool exact) {
  std::u16string_view wanted(name);
  // exact compares whole names; otherwise any entry starting with the name matches, so removing a
  // prefix clears a whole group.
  return exact ? entry == wanted : entry.starts_with(wanted);
}

FakeSettingsFile::Entry* First(const WChar* name) {
  for (auto& e : file.entries)
    if (e.name == name) return &e;
  return nullptr;
}

const SettingsRedirect kHooks = {
    [] { ++file.loadCalls; },
    [] { return file.loaded; },
    [] { return file.integration; },
    [](const WChar* name) -> const WChar* {
      auto* e = First(name);
      return e ? e->value.c_str() : nullptr;
    },
    [](const WChar* name, const WChar* text, SettingsKind kind) {
      // Writing an existing name overwrites only its first entry; a new name is appended.
      if (auto* e = First(name))
        *e = {e->name, text, kind};
      else
        file.entries.push_back({name, text, kind});
    },
    [](const WChar* name, bool exact) {
      std::erase_if(file.entries, [&](const auto& e) { return Matches(e.name, name, exact); });
    },
    [](const WChar* name, bool exact) {
      return std::any_of(file.entries.begin(), file.entries.end(),
                         [&](const auto& e) { return Matches(e.name, name, exact); });
    },
};
}  // namespace

FakeSettingsFile& UseFakeSettingsFile() {
  file = FakeSettingsFile{};
  UseSettingsRedirect(&kHooks);
  return file;
}
