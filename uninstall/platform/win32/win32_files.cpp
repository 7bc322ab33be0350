/*
 * Maps the portable file API onto Win32 handle, attribute, folder, search and stdio calls. Results
 * stay the system's own: BOOL becomes bool, and raw values such as INVALID_HANDLE_VALUE or
 * INVALID_FILE_ATTRIBUTES pass through for callers to test. A search runs FindFirst, then FindNext
 * until it returns false, then FindEnd on the same handle. Each hit is copied into the caller's
 * FoundFile.
 */
#include <share.h>

#include "platform/files.h"
#include "platform/win32/win32_text.h"

namespace platform {
namespace {
// Keeps a FILETIME as its two 32-bit halves, low half first.
FileTime Split(const FILETIME& t) { return {t.dwLowDateTime, t.dwHighDateTime}; }

void Copy(const WIN32_FIND_DATAW& in, FoundFile& out) {
  out.attributes = in.dwFileAttributes;
  out.creationTime = Split(in.ftCreationTime);
  out.lastAccessTime = Split(in.ftLastAccessTime);
  out.lastWriteTime = Split(in.ftLastWriteTime);
  out.sizeHigh = in.nFileSizeHigh;
  out.sizeLow = in.nFileSizeLow;
  // The loop reads MAX_PATH characters, so both arrays must have that size. The whole array is
  // copied, including whatever follows the terminator.
  static_assert(sizeof(out.name) == sizeof(in.cFileName));
  for (size_t i = 0; i < MAX_PATH; ++i) out.name[i] = WChar(in.cFileName[i]);
}
}  // namespace

FileHandle OpenFileHandle(const WChar* name, uint32_t access, uint32_t share, uint32_t disposition,
                          uint32_t flags) {
  return ::CreateFileW(Wide(name), access, share, nullptr, disposition, flags, nullptr);
}

bool ReadFromFile(FileHandle file, void* buffer, uint32_t count, uint32_t* done) {
  DWORD moved = 0;
  // The byte count is stored even when the call fails, so a partial transfer stays visible to the
  // caller.
  BOOL ok = ::ReadFile(file, buffer, count, &moved, nullptr);
  *done = moved;
  return ok != FALSE;
}

bool WriteToFile(FileHandle file, const void* bytes, uint32_t count, uint32_t* done) {
  DWORD moved = 0;
  BOOL ok = ::WriteFile(file, bytes, count, &moved, nullptr);
  *done = moved;
  return ok != FALSE;
}

// Returns the low 32 bits of the new position. With a non-null high, the high half is read in and
// written back, so INVALID_SET_FILE_POINTER is an error only when LastError is not zero.
uint32_t MoveFilePointer(FileHandle file, int32_t low, int32_t* high, uint32_t method) {
  static_assert(sizeof(LONG) == sizeof(int32_t));
  return ::SetFilePointer(file, low, reinterpret_cast<PLONG>(high), method);
}

bool CloseFileHandle(FileHandle file) { return ::CloseHandle(file) != FALSE; }
uint32_t FileTypeOf(FileHandle file) { return ::GetFileType(file); }
uint32_t HandleAttributes(FileHandle file) {
  BY_HANDLE_FILE_INFORMATION info;
  // On failure this gives INVALID_FILE_ATTRIBUTES, the same value AttributesOf returns, so both
  // are tested alike.
  return ::GetFileInformationByHandle(file, &info) ? info.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}

bool RemoveFileAt(const WChar* name) { return ::DeleteFileW(Wide(name)) != FALSE; }
uint32_t AttributesOf(const WChar* name) { return ::GetFileAttributesW(Wide(name)); }
bool ChangeAttributes(const WChar* name, uint32_t attributes) {
  return ::SetFileAttributesW(Wide(name), attributes) != FALSE;
}
bool CreateFolder(const WChar* path) { return ::CreateDirectoryW(Wide(path), nullptr) != FALSE; }
bool RemoveFolder(const WChar* path) { return ::RemoveDirectoryW(Wide(path)) != FALSE; }

bool DiskFreeSpace(const WChar* folder, uint64_t* freeToCaller, uint64_t* total,
                   uint64_t* totalFree) {
  ULARGE_INTEGER caller{}, all{}, free{};
  // The three outputs are written only on success; on failure they keep the caller's values.
  if (!::GetDiskFreeSpaceExW(Wide(folder), &caller, &all, &free)) return false;
  *freeToCaller = caller.QuadPart;
  *total = all.QuadPart;
  *totalFree = free.QuadPart;
  return true;
}

SearchHandle FindFirst(const WChar* mask, FoundFile& found) {
  WIN32_FIND_DATAW data;
  HANDLE search = ::FindFirstFileW(Wide(mask), &data);
  if (search != INVALID_HANDLE_VALUE) Copy(data, found);
  return search;
}

bool FindNext(SearchHandle search, FoundFile& found) {
  WIN32_FIND_DATAW data;
  if (!::FindNextFileW(search, &data)) return false;
  Copy(data, found);
  return true;
}

bool FindEnd(SearchHandle search) { return ::FindClose(search) != FALSE; }

uint32_t ReadCurrentDirectory(uint32_t capacity, WChar* dest) {
  return ::GetCurrentDirectoryW(capacity, Wide(dest));
}
bool ChangeCurrentDirectory(const WChar* path) {
  return ::SetCurrentDirectoryW(Wide(path)) != FALSE;
}

bool CopyFileTo(const WChar* from, const WChar* to, bool failIfExists) {
  return ::CopyFileW(Wide(from), Wide(to), failIfExists) != FALSE;
}

// _SH_DENYNO lets other openers read and write the file while this stream is open.
std::FILE* OpenCStream(const WChar* name, const WChar* mode) {
  return ::_wfsopen(Wide(name), Wide(mode), _SH_DENYNO);
}
int CloseCStream(std::FILE* stream) { return std::fclose(stream); }
}  // namespace platform
