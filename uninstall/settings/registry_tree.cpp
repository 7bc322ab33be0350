#include "platform/win_constants.h"
#include "settings/registry_detail.h"

namespace {
// Room for the longest key name the registry holds (255 characters, 256 under Wine) and its
// terminator: a shorter buffer would end the enumeration early at a long name.
constexpr uint32_t kKeyNameCapacity = 257;

// One pass over the key at `path` and the keys below it: the number of keys deleted. The
// enumeration index runs on while subkeys are being deleted, so a pass can leave some behind.
unsigned DeletePass(platform::RegistryKey root, const WChar* path) {
  if (path[0] == 0) return 0;  // the root itself is never deleted
  platform::RegistryKey key = nullptr;
  if (platform::OpenRegistryKey(root, path, win::kKeyRead, &key) != 0) return 0;
  unsigned deleted = 0;
  WChar name[kKeyNameCapacity];
  WChar subPath[kRegPathCapacity];
  for (uint32_t index = 0;; ++index) {
    uint32_t length = kKeyNameCapacity;
    if (platform::EnumRegistryKey(key, index, name, &length) != 0) break;
    // A path that does not fit would name some other key.
    if (JoinText(subPath, kRegPathCapacity, {path, u"\\", name})) deleted += DeletePass(root, subPath);
  }
  platform::CloseRegistryKey(key);
  if (platform::DeleteRegistryKey(root, path) == 0) ++deleted;
  return deleted;
}
}  // namespace

void DeleteRegistryTree(RegRoot root, const WChar* path) {
  while (DeletePass(platform::RootKey(root), path) > 0) {
  }
}
