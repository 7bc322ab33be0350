#pragma once
// Putting a finished file in place of another in one step.
#include "platform/files.h"
#include "platform/utf16.h"

namespace platform {
// MoveFileExW(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH): renames
// source to target on the same volume, taking the place of a file already there; returns once
// the move is on the disk. On failure both files stay as they were.
bool MoveFileReplacing(const WChar* source, const WChar* target);
// FlushFileBuffers: what was written through the handle is on the disk when it returns. Needs a
// handle opened for writing.
bool FlushFileToDisk(FileHandle file);
}  // namespace platform
