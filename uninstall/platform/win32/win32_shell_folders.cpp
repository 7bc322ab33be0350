/*
 * Resolves special folders by CSIDL into a caller buffer that must hold MAX_PATH characters.
 */
#include "platform/shell_folders.h"
#include "platform/win32/win32_text.h"

#include <shlobj.h>

namespace platform {
bool GetFolderPath(int csidl, WChar* out) {
  return SUCCEEDED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, Wide(out)));
}

bool GetSpecialFolderPath(int csidl, WChar* out) {
  // Cleared first, so a failure leaves an empty path.
  out[0] = 0;
  LPITEMIDLIST items = nullptr;
  bool ok = SUCCEEDED(::SHGetSpecialFolderLocation(nullptr, csidl, &items)) && items &&
            ::SHGetPathFromIDListW(items, Wide(out));
  IMalloc* shellAllocator = nullptr;
  // The item list is freed with the shell's allocator whether or not a path was found.
  if (items && SUCCEEDED(::SHGetMalloc(&shellAllocator))) {
    shellAllocator->Free(items);
    shellAllocator->Release();
  }
  return ok;
}
}  // namespace platform
