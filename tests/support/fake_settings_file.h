#pragma once
// An in-memory settings file behind the registry access layer's hooks, for tests: entries by
// exact, case-sensitive name, first match wins, as the settings store keeps them.
#include <string>
#include <vector>

#include "settings/settings_redirect.h"

struct FakeSettingsFile {
  struct Entry {
    std::u16string name, value;
    SettingsKind kind;
    friend bool operator==(const Entry&, const Entry&) = default;
  };
  bool loaded = true;
  bool integration = true;
  std::vector<Entry> entries;
  int loadCalls = 0;  // calls of ensureLoaded
};

// Installs a fresh fake as the settings file and answers it; ResetProcessState() uninstalls it.
FakeSettingsFile& UseFakeSettingsFile();
