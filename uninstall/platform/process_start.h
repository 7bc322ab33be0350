#pragma once
// Starting another program.
#include <cstdint>

#include "platform/utf16.h"

namespace platform {
// CreateProcessW(no application name, commandLine, no security attributes, inheritHandles,
// creationFlags, the inherited environment and current directory, a STARTUPINFOW with
// STARTF_USESHOWWINDOW and showWindow). The program is the command line's first token (quoted, or
// up to a blank); the call may write into commandLine. The new process's handles are closed at
// once: it runs on unwatched. False when it could not be started (ERROR_FILE_NOT_FOUND for a
// program that is not there).
bool StartProcess(WChar* commandLine, bool inheritHandles, uint32_t creationFlags, uint16_t showWindow);
}  // namespace platform
