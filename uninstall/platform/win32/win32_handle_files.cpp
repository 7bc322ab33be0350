/*
 * Works on open handles. It lists a folder's entries with their file IDs, reads a handle's volume
 * and file ID, and deletes a file or changes its attributes through the handle. The newer kernel32
 * entry points are looked up once and cached in function-local statics; where they are absent,
 * calls fail with ERROR_CALL_NOT_IMPLEMENTED. ReadFolderEntries is first called with restart set
 * to begin a listing, then without it to continue, until it returns zero.
 */
#include <cstddef>

#include "platform/handle_files.h"
#include "platform/win32/win32_text.h"

namespace platform {
namespace {
// Taken from kernel32 when there: Windows XP has neither.
template <typename Fn>
Fn Kernel32Procedure(const char* name) {
  HMODULE kernel = ::GetModuleHandleW(L"kernel32");
  // Null when kernel32 is not loaded or does not export the name.
  return kernel ? reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(kernel, name))) : nullptr;
}

using GetInfoExFn = BOOL(WINAPI*)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);
using SetInfoFn = BOOL(WINAPI*)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);

// Both setters share this function, so the lookup happens only once.
bool SetInfo(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, void* info, DWORD size) {
  static const SetInfoFn set = Kernel32Procedure<SetInfoFn>("SetFileInformationByHandle");
  if (!set) {
    ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
  }
  return set(file, kind, info, size) != FALSE;
}

// The smallest entry: its fixed part and one character, aligned as the records are.
constexpr DWORD kSmallestEntry = (offsetof(FILE_ID_BOTH_DIR_INFO, FileName) + sizeof(WCHAR) + 7) & ~DWORD(7);
}  // namespace

uint32_t ReadFolderEntries(FileHandle folder, bool restart, FolderEntry* entries) {
  static const GetInfoExFn get = Kernel32Procedure<GetInfoExFn>("GetFileInformationByHandleEx");
  if (!get) {
    ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return 0;
  }
  // No more records fit than the caller has room for; the longest name fits alone.
  alignas(8) BYTE buffer[kSmallestEntry * kFolderEntriesAtOnce];
  // The buffer is sized by the smallest record, so this checks that one record with a
  // 255-character name still fits.
  static_assert(sizeof buffer >= sizeof(FILE_ID_BOTH_DIR_INFO) + 255 * sizeof(WCHAR));
  if (!get(folder, restart ? FileIdBothDirectoryRestartInfo : FileIdBothDirectoryInfo, buffer, sizeof buffer))
    return 0;
  uint32_t count = 0;
  // Records chain through NextEntryOffset from the buffer's start. The loop stops at the record
  // whose offset is zero, or once all kFolderEntriesAtOnce caller slots are filled.
  for (DWORD at = 0; count < kFolderEntriesAtOnce;) {
    const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer + at);
    FolderEntry& e = entries[count++];
    e.attributes = info->FileAttributes;
    e.fileId = uint64_t(info->FileId.QuadPart);
    DWORD length = info->FileNameLength / sizeof(WCHAR);
    // Names are cut to 255 characters. The terminator then lands at index 255, so name must hold
    // at least 256 characters.
    if (length > 255) length = 255;
    for (DWORD i = 0; i < length; ++i) e.name[i] = WChar(info->FileName[i]);
    e.name[length] = 0;
    if (!info->NextEntryOffset) break;
    at += info->NextEntryOffset;
  }
  return count;
}

bool IdentifyHandle(FileHandle file, HandleIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(file, &info)) return false;
  identity.attributes = info.dwFileAttributes;
  identity.volume = info.dwVolumeSerialNumber;
  // The two index halves join into one 64-bit ID, with the high half shifted up by 32.
  identity.fileId = uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
  return true;
}

bool DeleteThroughHandle(FileHandle file) {
  FILE_DISPOSITION_INFO info{};
  // The file is removed when its last handle closes. This works only if the handle was opened with
  // delete access.
  info.DeleteFile = TRUE;
  return SetInfo(file, FileDispositionInfo, &info, sizeof info);
}

bool ChangeHandleAttributes(FileHandle file, uint32_t attributes) {
  FILE_BASIC_INFO info{};  // times of zero are left as they are
  info.FileAttributes = attributes;
  return SetInfo(file, FileBasicInfo, &info, sizeof info);
}
}  // namespace platform
