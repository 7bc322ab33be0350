#pragma once
// The shell's own file operations.
#include <cstdint>

#include "platform/utf16.h"

namespace platform {
// SHFileOperationW(no window, FO_DELETE, from, no destination, flags). `from` is a list of paths,
// each terminated, ended by an empty one. 0, or the shell's error code.
int ShellDelete(const WChar* from, uint32_t flags);
}  // namespace platform
