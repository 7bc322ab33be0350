#include "common/run_log.h"
#include "platform/win_constants.h"
#include "settings/registry_detail.h"
#include "settings/registry_log.h"

namespace {
// Room for the longest key name the registry holds (255 characters, 256 under Wine) and its
// terminator: a shorter buffer would end the enumeration early at a long name.
constexpr uint32_t kKeyNameCapacity = 257;

// One pass over the key at `path` and the keys below it: the number of keys deleted. The
// enumeration index runs on while subkeys are being deleted, so a pass can leave some behind: only
// a key that one more pass cannot delete is told to the log as a failure.
unsigned DeletePass(RegRoot rootName, const WChar* path, bool lastPass) {
  platform::RegistryKey root = platform::RootKey(rootName);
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
    if (JoinText(subPath, kRegPathCapacity, {path, u"\\", name})) deleted += DeletePass(rootName, subPath, lastPass);
  }
  HoldKeyContents(rootName, path, 0, key);
  platform::CloseRegistryKey(key);
  uint32_t error = platform::DeleteRegistryKey(root, path);
  if (error == 0 || lastPass)
    ReportKeyDeletion(rootName, path, 0, "RegDeleteKeyW", error);
  else
    ReleaseLogLines(false);
  if (error == 0) ++deleted;
  return deleted;
}
}  // namespace

void DeleteRegistryTree(RegRoot root, const WChar* path) {
  while (DeletePass(root, path, false) > 0) {
  }
  if (RunLogOn()) DeletePass(root, path, true);
}
