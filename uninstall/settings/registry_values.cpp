/*
 * Reads, writes and lists raw registry values, refusing keys that ReachesRegistry rejects. Each
 * read opens the key for that one call and closes it before returning.
 */
#include "settings/registry_values.h"

#include "platform/win_constants.h"
#include "settings/registry_detail.h"
#include "settings/registry_log.h"

namespace {
// Value names are at most 16,383 characters.
constexpr uint32_t kValueNameCapacity = 16384;
}  // namespace

bool ReadRegistryValue(RegRoot root, const WChar* key, const WChar* name, RegistryValue& out) {
  if (!ReachesRegistry(root, key)) return false;
  platform::RegistryKey handle = OpenKeyForRead(root, key);
  if (!handle) return false;
  bool read = ReadValueOf(handle, name, out);
  CloseKey(handle);
  return read;
}

uint32_t WriteRegistryValue(RegRoot root, const WChar* key, const WChar* name, const RegistryValue& value) {
  if (!ReachesRegistry(root, key)) return win::kErrorInvalidFunction;
  return SetKeyValue(root, key, name, value.type, value.data.data(), uint32_t(value.data.size()));
}

bool ListRegistryValues(RegRoot root, const WChar* key, std::vector<std::u16string>& names) {
  names.clear();
  if (!ReachesRegistry(root, key)) return false;
  platform::RegistryKey handle = OpenKeyForRead(root, key);
  if (!handle) return false;
  // One name buffer of the largest size serves every index. The length is reset on each pass
  // because the enumeration overwrites it with the name's length.
  std::u16string name(kValueNameCapacity, u'\0');
  uint32_t error = 0;
  for (uint32_t index = 0;; ++index) {
    uint32_t length = kValueNameCapacity;
    error = platform::EnumRegistryValue(handle, index, name.data(), &length);
    if (error != 0) break;
    names.emplace_back(name.data(), length);
  }
  CloseKey(handle);
  // Only an enumeration that ran out of items counts as complete. On any other error, the names
  // gathered so far stay in the list.
  return error == win::kErrorNoMoreItems;
}
