#pragma once
// Files, folders and directory searches: one Win32 call each, its result passed back unchanged.
// Paths go to the API as given; the long form ("\\?\...") is the caller's business.
#include <cstdint>
#include <cstdio>

#include "platform/utf16.h"

namespace platform {
using FileHandle = void*;    // a HANDLE from CreateFileW
using SearchHandle = void*;  // a HANDLE from FindFirstFileW

// INVALID_HANDLE_VALUE, the failure value of CreateFileW and FindFirstFileW.
inline void* const kInvalidHandle = reinterpret_cast<void*>(~uintptr_t(0));

// A FILETIME: 100-nanosecond intervals since 1601-01-01, in two halves.
struct FileTime {
  uint32_t low = 0, high = 0;
};

// What FindFirstFileW / FindNextFileW report about one entry (a WIN32_FIND_DATAW).
struct FoundFile {
  uint32_t attributes = 0;
  FileTime creationTime, lastAccessTime, lastWriteTime;
  uint32_t sizeHigh = 0, sizeLow = 0;
  WChar name[260] = {};
};

// CreateFileW(name, access, share, no security, disposition, flags, no template).
FileHandle OpenFileHandle(const WChar* name, uint32_t access, uint32_t share, uint32_t disposition,
                          uint32_t flags);
// ReadFile / WriteFile, synchronous: done receives the bytes moved.
bool ReadFromFile(FileHandle file, void* buffer, uint32_t count, uint32_t* done);
bool WriteToFile(FileHandle file, const void* bytes, uint32_t count, uint32_t* done);
// SetFilePointer: the new position's low half, its high half in *high when high is given.
// Failure returns INVALID_SET_FILE_POINTER with a non-zero last error; success leaves the last
// error as it was, so callers clear it first.
uint32_t MoveFilePointer(FileHandle file, int32_t low, int32_t* high, uint32_t method);
bool CloseFileHandle(FileHandle file);  // CloseHandle
uint32_t FileTypeOf(FileHandle file);   // GetFileType
// GetFileInformationByHandle's attributes of what the handle holds (a folder needs
// FILE_FLAG_BACKUP_SEMANTICS to be opened); INVALID_FILE_ATTRIBUTES on failure.
uint32_t HandleAttributes(FileHandle file);

bool RemoveFileAt(const WChar* name);                           // DeleteFileW
uint32_t AttributesOf(const WChar* name);                       // GetFileAttributesW
bool ChangeAttributes(const WChar* name, uint32_t attributes);  // SetFileAttributesW
bool CreateFolder(const WChar* path);                           // CreateDirectoryW, no security
bool RemoveFolder(const WChar* path);                           // RemoveDirectoryW
// GetDiskFreeSpaceExW; a null folder means the current drive.
bool DiskFreeSpace(const WChar* folder, uint64_t* freeToCaller, uint64_t* total,
                   uint64_t* totalFree);

SearchHandle FindFirst(const WChar* mask, FoundFile& found);  // FindFirstFileW
bool FindNext(SearchHandle search, FoundFile& found);         // FindNextFileW
bool FindEnd(SearchHandle search);                            // FindClose

// GetCurrentDirectoryW: the length without terminator when it fits, else the size needed with
// the terminator (dest untouched); 0 on failure.
uint32_t ReadCurrentDirectory(uint32_t capacity, WChar* dest);
bool ChangeCurrentDirectory(const WChar* path);  // SetCurrentDirectoryW

// CopyFileW: the copy takes the source's attributes; with failIfExists an existing target is
// refused (ERROR_FILE_EXISTS) and left as it was.
bool CopyFileTo(const WChar* from, const WChar* to, bool failIfExists);

// _wfsopen(name, mode, _SH_DENYNO): a C stream others may read and write while it is open
// (deletion is still refused). Such a stream must be closed with CloseCStream.
std::FILE* OpenCStream(const WChar* name, const WChar* mode);
int CloseCStream(std::FILE* stream);  // fclose
}  // namespace platform
