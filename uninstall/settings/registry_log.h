#pragma once
// What the registry access layer tells the run log: each key and value it makes, changes or
// deletes, in the view it used, and each call that failed. Every entry here does nothing without
// a log, and reads what it needs only with one.
#include <cstdint>

#include "settings/registry_access.h"
#include "settings/registry_values.h"

// The value as the key holds it; false when it cannot be read.
bool ReadValueOf(platform::RegistryKey key, const WChar* name, RegistryValue& out);

// Taken before a value is written: which keys of the path exist, and the value's former state.
struct ValueWriteWatch {
  RegRoot root;
  const WChar* path;  // as composed below the root
  const WChar* name;
  uint32_t view;
  size_t existing = 0;  // the length of the path's part that existed
  bool hadValue = false;
  RegistryValue before;

  ValueWriteWatch(RegRoot root, const WChar* path, const WChar* name, uint32_t view);
  // After RegCreateKeyExW (createError) and RegSetValueExW (setError, unused when the first failed).
  void Report(uint32_t createError, uint32_t setError, uint32_t type, const void* data, uint32_t size) const;
};

// Before a key is deleted: its values, held back in the log until ReportKeyDeletion knows
// whether they went with it. `key` must allow KEY_QUERY_VALUE.
void HoldKeyContents(RegRoot root, const WChar* path, uint32_t view, platform::RegistryKey key);

// After RegDeleteValueW; `before` is null when the value could not be read.
void ReportValueDeletion(RegRoot root, const WChar* path, const WChar* name, uint32_t view,
                         const RegistryValue* before, uint32_t error);
// After RegDeleteKeyW or RegDeleteKeyExW (`call`), with or without HoldKeyContents before.
void ReportKeyDeletion(RegRoot root, const WChar* path, uint32_t view, const char* call, uint32_t error);
