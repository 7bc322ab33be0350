#pragma once
// Folder and name forms the system answers for.
#include <cstdint>

#include "platform/utf16.h"

namespace platform {
// GetTempPathW: the temporary folder with a trailing backslash. The length without terminator
// when it fits in capacity, else the size needed with the terminator (dest untouched); 0 on
// failure.
uint32_t TempFolderPath(uint32_t capacity, WChar* dest);
// GetShortPathNameW: the existing path with each component that has a short (8.3) alias written
// as that alias (components without one stay as given). The same answers as TempFolderPath; 0
// with ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND when the path does not exist.
uint32_t ShortPathName(const WChar* path, WChar* dest, uint32_t capacity);
}  // namespace platform
