#include "platform/win_constants.h"
#include "settings/registry_access.h"

namespace {
uint32_t view = 0;
}  // namespace

void SetRegistryView(uint32_t flags) { view = flags; }

uint32_t RegistryView() { return view; }

platform::RegistryKey OpenKeyForRead(RegRoot root, const WChar* key) {
  WChar path[kRegPathCapacity];
  if (!MakeRegPath(root, key, path, kRegPathCapacity)) return nullptr;
  platform::RegistryKey handle = nullptr;
  platform::OpenRegistryKey(platform::RootKey(root), path,
                            win::kKeyQueryValue | win::kKeyEnumerateSubKeys | view, &handle);
  return handle;
}

platform::RegistryKey CreateKeyForWrite(RegRoot root, const WChar* key, uint32_t& error) {
  WChar path[kRegPathCapacity];
  if (!MakeRegPath(root, key, path, kRegPathCapacity)) {
    error = win::kErrorInvalidName;
    return nullptr;
  }
  platform::RegistryKey handle = nullptr;
  error = platform::CreateRegistryKey(platform::RootKey(root), path, win::kKeyWrite | view, &handle, nullptr);
  return error == win::kErrorSuccess ? handle : nullptr;
}

bool CloseKey(platform::RegistryKey key) {
  return key && platform::CloseRegistryKey(key) == win::kErrorSuccess;
}
