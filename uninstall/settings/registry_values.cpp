#include "settings/registry_values.h"

#include "platform/win_constants.h"
#include "settings/registry_detail.h"

namespace {
// Value names are at most 16,383 characters.
constexpr uint32_t kValueNameCapacity = 16384;
constexpr uint32_t kFirstTry = 256;
}  // namespace

bool ReadRegistryValue(RegRoot root, const WChar* key, const WChar* name, RegistryValue& out) {
  if (!ReachesRegistry(root, key)) return false;
  platform::RegistryKey handle = OpenKeyForRead(root, key);
  if (!handle) return false;
  // Most values fit the first try; a larger one (or one that grew meanwhile) is asked again.
  out.data.resize(kFirstTry);
  uint32_t size = kFirstTry;
  uint32_t error = platform::QueryRegistryValue(handle, name, &out.type, out.data.data(), &size);
  while (error == win::kErrorMoreData) {
    out.data.resize(size);
    error = platform::QueryRegistryValue(handle, name, &out.type, out.data.data(), &size);
  }
  if (error == 0) out.data.resize(size);
  CloseKey(handle);
  return error == 0;
}

uint32_t WriteRegistryValue(RegRoot root, const WChar* key, const WChar* name, const RegistryValue& value) {
  if (!ReachesRegistry(root, key)) return win::kErrorInvalidFunction;
  uint32_t error = 0;
  platform::RegistryKey handle = CreateKeyForWrite(root, key, error);
  if (!handle) return error;
  error = platform::SetRegistryValue(handle, name, value.type, value.data.data(), uint32_t(value.data.size()));
  CloseKey(handle);
  return error;
}

bool ListRegistryValues(RegRoot root, const WChar* key, std::vector<std::u16string>& names) {
  names.clear();
  if (!ReachesRegistry(root, key)) return false;
  platform::RegistryKey handle = OpenKeyForRead(root, key);
  if (!handle) return false;
  std::u16string name(kValueNameCapacity, u'\0');
  uint32_t error = 0;
  for (uint32_t index = 0;; ++index) {
    uint32_t length = kValueNameCapacity;
    error = platform::EnumRegistryValue(handle, index, name.data(), &length);
    if (error != 0) break;
    names.emplace_back(name.data(), length);
  }
  CloseKey(handle);
  return error == win::kErrorNoMoreItems;
}
