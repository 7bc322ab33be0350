#pragma once
// Deleting and testing files, making folders, free space, and C streams by wide name. Each call
// that takes a path retries with the path's long form when the plain call fails. Nothing here
// reports errors: the answers say what happened. The run log hears of each change and of each
// failure other than a missing file.
#include <cstdint>
#include <cstdio>

#include "platform/files.h"
#include "platform/utf16.h"

bool RemoveFile(const WChar* name);
// Removes an empty folder.
bool RemoveDir(const WChar* path);
// Deletes the file, link or empty folder that `handle` holds (it goes when the handle is closed);
// the run log hears of it under `path`.
bool RemoveThroughHandle(platform::FileHandle handle, const WChar* path, bool folder);
// MoveFileExW with delay until the restart and no new name.
bool DeleteAtRestart(const WChar* path);
// CopyFileW that never replaces: false when `to` exists.
bool CopyNewFile(const WChar* from, const WChar* to);
// Tells the run log of a file made by opening it for writing ("file made", or "file replaced"
// when one was there).
void LogFileMade(const WChar* name, bool existed);
// Tells the run log of a change to a file or folder: "<what><full name><more>".
void LogFileChange(const char* what, const WChar* name, const WChar* more = nullptr);
// Tells the run log that `call` failed with the last error (unless the file was missing),
// doing "<doing><name>".
void LogFileFailure(const char* call, const char* doing, const WChar* name);
// The file's attributes, or INVALID_FILE_ATTRIBUTES.
uint32_t GetAttributes(const WChar* name);
bool FileExists(const WChar* name);  // files and folders alike
bool IsExistingFile(const WChar* name);  // a file, not a folder

enum MakeDirResult : int { kMakeDirDone = 0, kMakeDirError = 1, kMakeDirBadPath = 2 };
// Makes one folder (not its missing parents). An existing folder is an error; a missing parent
// is a bad path.
MakeDirResult MakeDir(const WChar* path);

// Bytes free to the caller on the drive of the file's folder (the current drive when the name
// has no folder); 0 when unknown.
uint64_t GetFreeSpace(const WChar* fileName);

// A C stream others may read and write while it is open; close it with CloseStream.
std::FILE* OpenStream(const WChar* name, const WChar* mode);
int CloseStream(std::FILE* stream);
