/*
 * Moves a file over an existing target and returns only after the move is written through, and
 * flushes an open handle.
 */
#include "platform/file_replace.h"
#include "platform/win32/win32_text.h"

namespace platform {
bool MoveFileReplacing(const WChar* source, const WChar* target) {
  return ::MoveFileExW(Wide(source), Wide(target), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
         FALSE;
}

bool FlushFileToDisk(FileHandle file) { return ::FlushFileBuffers(file) != FALSE; }
}  // namespace platform
