/*
 * Reads the temporary folder and a path's short form. Both return the length needed when the
 * buffer is too small.
 */
#include "platform/path_queries.h"
#include "platform/win32/win32_text.h"

namespace platform {
uint32_t TempFolderPath(uint32_t capacity, WChar* dest) { return ::GetTempPathW(capacity, Wide(dest)); }

uint32_t ShortPathName(const WChar* path, WChar* dest, uint32_t capacity) {
  return ::GetShortPathNameW(Wide(path), Wide(dest), capacity);
}
}  // namespace platform
