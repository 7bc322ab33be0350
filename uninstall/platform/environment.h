#pragma once
#include <cstdint>
#include "platform/utf16.h"

namespace platform {
// GetEnvironmentVariableW: the length copied (without terminator) when it fits, the size needed
// (with terminator) when it does not, 0 when the variable is absent (ERROR_ENVVAR_NOT_FOUND).
uint32_t ReadEnvironmentVariable(const WChar* name, WChar* dest, uint32_t capacity);
// ExpandEnvironmentStringsW: "%NAME%" references replaced by their values (unknown ones stay as
// written); the characters needed including the terminator, 0 on failure. When that exceeds
// capacity, dest holds nothing usable.
uint32_t ExpandEnvironmentText(const WChar* src, WChar* dest, uint32_t capacity);
// SetEnvironmentVariableW: sets the process's variable (value null removes it); processes started
// afterwards inherit it. False on failure.
bool WriteEnvironmentVariable(const WChar* name, const WChar* value);
// GetCommandLineW: the process command line, valid for the whole process.
const WChar* ProcessCommandLine();
}  // namespace platform
