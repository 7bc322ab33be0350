/*
 * Narrows the system's library search and loads named libraries from the system folder by full
 * path.
 */
#include "runtime/system_libraries.h"

#include "common/paths.h"
#include "common/strings.h"
#include "platform/win_constants.h"

void HardenDllSearchPath(bool enable) {
  if (enable) platform::SetDefaultDllDirectoriesIfPresent(win::kLoadLibrarySearchSystem32);
  // An empty string removes the current directory from the search; null restores the default
  // order.
  platform::SetDllDirectoryIfPresent(enable ? u"" : nullptr);
}

platform::ModuleHandle LoadSystemLibrary(const WChar* name) {
  WChar path[kPathCapacity];
  uint32_t length = platform::SystemFolder(path, kPathCapacity);
  // 0 means the folder query failed, and a length at or above the capacity means the path did not
  // fit; either way nothing is loaded.
  if (length == 0 || length >= kPathCapacity) return nullptr;
  JoinPath(path, name, path, kPathCapacity);
  return platform::LoadLibraryAt(path);
}
