#pragma once
// Renaming files and folders, at once or at the next restart.
#include "platform/utf16.h"

namespace platform {
// MoveFileW: a file or folder to a new name; a file may move to another drive, a folder may not
// (ERROR_NOT_SAME_DEVICE). An existing new name is refused (ERROR_ALREADY_EXISTS), and so is a
// file that another open does not share deletion with (ERROR_SHARING_VIOLATION). A program's
// loaded image can be renamed although it cannot be deleted.
bool MovePath(const WChar* from, const WChar* to);
// MoveFileExW(from, to, MOVEFILE_DELAY_UNTIL_REBOOT): appends the pair, made absolute and in the
// "\??\C:\..." form, to "PendingFileRenameOperations" under
// HKEY_LOCAL_MACHINE\System\CurrentControlSet\Control\Session Manager; a null `to` deletes
// `from` at the restart. Nothing on the disk is looked at now: a missing file is recorded too.
bool MovePathAtRestart(const WChar* from, const WChar* to);
}  // namespace platform
