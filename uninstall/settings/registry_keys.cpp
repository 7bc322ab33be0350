/*
 * Keeps the view flags that the registry side adds to its access masks, and does the registry-only
 * opens, creates and value writes. Each builds its path first and gives up with null or
 * ERROR_INVALID_NAME when the path does not fit. SetKeyValue takes a ValueWriteWatch before the
 * create, so the log can name the keys the create made and the value's former state.
 */
#include "platform/win_constants.h"
#include "settings/registry_access.h"
#include "settings/registry_detail.h"
#include "settings/registry_log.h"

namespace {
// Process-wide; OR'd into every open and create here until SetRegistryView changes it.
uint32_t view = 0;
}  // namespace

void SetRegistryView(uint32_t flags) { view = flags; }

uint32_t RegistryView() { return view; }

platform::RegistryKey OpenKeyForRead(RegRoot root, const WChar* key) {
  WChar path[kRegPathCapacity];
  if (!MakeRegPath(root, key, path, kRegPathCapacity)) return nullptr;
  platform::RegistryKey handle = nullptr;
  // The open's result is ignored: on failure the handle stays null, which callers treat as
  // missing.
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

uint32_t SetKeyValue(RegRoot root, const WChar* key, const WChar* name, uint32_t type, const void* data,
                     uint32_t size) {
  WChar path[kRegPathCapacity];
  if (!MakeRegPath(root, key, path, kRegPathCapacity)) return win::kErrorInvalidName;
  ValueWriteWatch watch(root, path, name, view);
  platform::RegistryKey handle = nullptr;
  uint32_t error = platform::CreateRegistryKey(platform::RootKey(root), path, win::kKeyWrite | view, &handle, nullptr);
  // A failed create is passed on as the returned error, so the caller sees the first failure.
  uint32_t setError = error ? error : platform::SetRegistryValue(handle, name, type, data, size);
  if (!error) CloseKey(handle);
  watch.Report(error, setError, type, data, size);
  return setError;
}
