#pragma once
#include <cstdint>
#include "platform/utf16.h"

namespace platform {
// GetEnvironmentVariableW: the length copied (without terminator) when it fits, the size needed
// (with terminator) when it does not, 0 when the variable is absent (ERROR_ENVVAR_NOT_FOUND).
uint32_t ReadEnvironmentVariable(const WChar* name, WChar* dest, uint32_t capacity);
// GetCommandLineW: the process command line, valid for the whole process.
const WChar* ProcessCommandLine();
}  // namespace platform
