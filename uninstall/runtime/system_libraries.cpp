#include "runtime/system_libraries.h"

#include "common/paths.h"
#include "common/strings.h"

void HardenDllSearchPath(bool enable) { platform::SetDllDirectoryIfPresent(enable ? u"" : nullptr); }

platform::ModuleHandle LoadSystemLibrary(const WChar* name) {
  WChar path[kPathCapacity];
  uint32_t length = platform::SystemFolder(path, kPathCapacity);
  if (length == 0 || length >= kPathCapacity) return nullptr;
  JoinPath(path, name, path, kPathCapacity);
  return platform::LoadLibraryAt(path);
}
