/*
 * Deletes through the shell's file operation. from must end with two nulls, and the result is the
 * operation's error code.
 */
#include "platform/shell_files.h"
#include "platform/win32/win32_text.h"

#include <shellapi.h>

namespace platform {
int ShellDelete(const WChar* from, uint32_t flags) {
  SHFILEOPSTRUCTW operation = {};
  operation.wFunc = FO_DELETE;
  operation.pFrom = Wide(from);
  operation.fFlags = FILEOP_FLAGS(flags);
  return ::SHFileOperationW(&operation);
}
}  // namespace platform
