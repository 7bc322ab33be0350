#pragma once
// Files and folders reached through a handle already open, so that what is listed, checked and
// deleted is the entry that was opened and not what a path leads to by then. The calls came with
// Windows Vista: where they are missing, each fails with ERROR_CALL_NOT_IMPLEMENTED.
#include <cstdint>

#include "platform/files.h"
#include "platform/utf16.h"

namespace platform {
// One entry of a FILE_ID_BOTH_DIR_INFO; no name is longer than 255 characters.
struct FolderEntry {
  uint32_t attributes = 0;
  uint64_t fileId = 0;
  WChar name[256] = {};
};
// At least this many entries must fit the caller's array.
constexpr uint32_t kFolderEntriesAtOnce = 16;

// GetFileInformationByHandleEx(FileIdBothDirectoryRestartInfo when `restart`, else
// FileIdBothDirectoryInfo) on a folder opened with FILE_LIST_DIRECTORY: the next entries, "."
// and ".." included, at most kFolderEntriesAtOnce. 0 at the end (ERROR_NO_MORE_FILES) and on
// failure.
uint32_t ReadFolderEntries(FileHandle folder, bool restart, FolderEntry* entries);

// GetFileInformationByHandle: what the handle holds, the entry itself when it was opened with
// FILE_FLAG_OPEN_REPARSE_POINT.
struct HandleIdentity {
  uint32_t attributes = 0;
  uint32_t volume = 0;  // the volume's serial number
  uint64_t fileId = 0;  // nFileIndexHigh:nFileIndexLow, the FileId a folder listing gives
};
bool IdentifyHandle(FileHandle file, HandleIdentity& identity);

// SetFileInformationByHandle(FileDispositionInfo, DeleteFile = TRUE) on a handle opened with
// DELETE: the entry goes when its last handle is closed; a link goes as a link. A folder that
// is not empty is refused (ERROR_DIR_NOT_EMPTY), a read-only file too (ERROR_ACCESS_DENIED).
bool DeleteThroughHandle(FileHandle file);

// SetFileInformationByHandle(FileBasicInfo) on a handle opened with FILE_WRITE_ATTRIBUTES: new
// attributes, the times left as they are.
bool ChangeHandleAttributes(FileHandle file, uint32_t attributes);
}  // namespace platform
