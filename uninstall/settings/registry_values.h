#pragma once
// Registry values as the registry holds them, whatever their type: for keeping another program's
// values and giving them back byte for byte. Only keys that reach the registry (classes and
// absolute keys) are served; the settings file holds no such values.
#include <cstdint>
#include <string>
#include <vector>

#include "settings/registry_access.h"

struct RegistryValue {
  uint32_t type = 0;
  std::vector<uint8_t> data;
  friend bool operator==(const RegistryValue&, const RegistryValue&) = default;
};

// False when the key or value is missing or cannot be read.
bool ReadRegistryValue(RegRoot root, const WChar* key, const WChar* name, RegistryValue& out);
// 0 or the Win32 error; ERROR_INVALID_FUNCTION for a key that does not reach the registry.
uint32_t WriteRegistryValue(RegRoot root, const WChar* key, const WChar* name, const RegistryValue& value);
// The names of the key's values (the default value's is empty); false when the key cannot be
// listed to the end.
bool ListRegistryValues(RegRoot root, const WChar* key, std::vector<std::u16string>& names);
