#pragma once
// Control panel of the simulated file system, for tests.
//
// The model is that of the Wine test machine (measured, and held to it by the contract suite):
// - drives by letter, C: by default; names compare without case and keep the spelling they were
//   made with; components of more than 255 characters cannot exist;
// - plain paths are made absolute against the current directory, '/' counts as '\', "." and ".."
//   are resolved, one trailing '.' is dropped from each folder component and every trailing '.'
//   and ' ' from the last one; there is no length limit unless SetPlainPathLimit sets one;
// - "\\?\X:\..." paths are taken literally: '/' and "." or ".." components are invalid names
//   (ERROR_INVALID_NAME), a device other than a drive is ERROR_BAD_DEV_TYPE; UNC paths reach no
//   server (ERROR_PATH_NOT_FOUND);
// - share modes are checked against this process's handles and against opens by other
//   processes, folders included (a folder opens with FILE_FLAG_BACKUP_SEMANTICS, as itself even
//   when it is a link; held without delete sharing it can be neither renamed nor removed); a
//   running program can be read but not written, and deleting it is refused with
//   ERROR_ACCESS_DENIED, as is deleting a read-only file;
// - read-only is enforced as Windows does (Wine run as root lets a read-only file be opened for
//   writing and overwritten; Windows and the simulation refuse with ERROR_ACCESS_DENIED), also
//   on folders (Wine does not keep the bit there); CREATE_ALWAYS over a hidden or system file
//   succeeds and keeps its attributes, as on Wine (Windows refuses unless they are asked for);
// - a file without attributes reports FILE_ATTRIBUTE_NORMAL, as on Windows (Wine reports
//   FILE_ATTRIBUTE_ARCHIVE for every file);
// - byte-range locks are not modelled (Wine does not enforce them on reads either): a lock
//   violation is made with FailCall("ReadFile", ERROR_LOCK_VIOLATION);
// - a C stream from OpenCStream works on a private copy of the file, written back when the
//   stream is closed with CloseCStream.
// - a name that is not an 8.3 name gets an alias as Windows makes them ("LONGNA~1.TXT"; Wine makes
//   hashed ones, so nothing may rely on the form), and the alias reaches the entry too;
// - a rename that changes only the case takes the new spelling, as on Windows (Wine keeps the
//   old one).
// Paths given to these helpers are plain absolute paths ("C:\dir\name"); missing folders on the
// way are made. Helpers record no platform call.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {
// The default profile: drive C: with "windows\system32" (holding "cmd.exe"), "users\root\Temp"
// and the program's own folder, whose "uninstall.exe" is running; the current directory is
// "C:\windows\system32".
constexpr uint64_t kDefaultFreeBytes = 64ull << 30;
constexpr uint64_t kDefaultTotalBytes = 256ull << 30;
// 2024-01-01 00:00 UTC as a file time: the stamp of everything made or written.
constexpr uint64_t kDefaultFileTime = 133485408000000000ull;

void AddDrive(char16_t letter, uint64_t freeBytes = kDefaultFreeBytes,
              uint64_t totalBytes = kDefaultTotalBytes);
void RemoveDrive(char16_t letter);
// GetDiskFreeSpaceExW's three answers for a drive.
void SetDiskSpace(char16_t letter, uint64_t freeToCaller, uint64_t total, uint64_t totalFree);

// Plain paths whose full form has this many characters or more fail with ERROR_PATH_NOT_FOUND,
// as on Windows without long-path support (260); 0, the default, sets no limit, as Wine does.
void SetPlainPathLimit(uint32_t characters);
void SetFileTimeNow(uint64_t fileTime);
void SetCurrentFolder(std::u16string_view path);
std::u16string CurrentFolder();

bool MakeFolder(std::u16string_view path, uint32_t attributes = 0);
bool MakeFile(std::u16string_view path, std::string_view content = {}, uint32_t attributes = 0);
bool RemovePath(std::u16string_view path);  // a file, or a folder with all it holds
bool PathExists(std::u16string_view path);
// The stored attributes as GetFileAttributesW reports them; INVALID_FILE_ATTRIBUTES when missing.
uint32_t PathAttributes(std::u16string_view path);
void SetPathAttributes(std::u16string_view path, uint32_t attributes);
// Turns an empty folder into a junction to another folder, as anyone who may change the folder's
// attributes can on Windows: paths through it then lead to the target, while the folder itself,
// opened without being followed or listed through a handle, is the same empty entry. False when
// the folder is not empty or either is no folder.
bool MakeJunction(std::u16string_view path, std::u16string_view target);
std::optional<std::string> FileContent(std::u16string_view path);
// The names in a folder, as spelt, in the order a search gives them (without "." and "..").
std::vector<std::u16string> FolderNames(std::u16string_view path);
// The name of an existing entry as it is spelt (the path may use any case).
std::optional<std::u16string> SpeltName(std::u16string_view path);

// Another process holds the file open with this access and sharing (CreateFileW terms).
void OpenElsewhere(std::u16string_view path, uint32_t access, uint32_t share);
void CloseElsewhere(std::u16string_view path);
// The file is the image of a running program.
void MarkRunning(std::u16string_view path, bool running = true);
// What GetFileType reports for handles to this file (FILE_TYPE_DISK by default).
void SetFileType(std::u16string_view path, uint32_t type);

// The 8.3 alias of an entry (empty when its name is one itself). Setting an empty alias stands for
// a volume that makes none.
std::u16string ShortNameOf(std::u16string_view path);
void SetShortName(std::u16string_view path, std::u16string_view alias);

// What MoveFileExW scheduled for the next restart, in order, read back from
// "PendingFileRenameOperations" without the "\??\" prefixes; `to` is empty for a deletion.
struct RestartMove {
  std::u16string from, to;
  friend bool operator==(const RestartMove&, const RestartMove&) = default;
};
std::vector<RestartMove> PendingRestartMoves();

// Every file and folder of every drive, one line each in search order: the full path as spelt,
// the stored attributes, and for a file its length and a digest of its bytes.
struct FileSnapshot {
  std::vector<std::string> lines;
  friend bool operator==(const FileSnapshot&, const FileSnapshot&) = default;
};
FileSnapshot SnapshotFiles();
// The lines only in `before` ("- ...") and only in `after` ("+ ..."), each ending in a line feed,
// leaving out the paths below the folders in `ignored` (the folders themselves included); empty
// when nothing else differs.
std::string DiffFiles(const FileSnapshot& before, const FileSnapshot& after,
                      const std::vector<std::u16string>& ignored = {});

// Handles of this process still open: files, searches and C streams.
size_t OpenFileHandles();
size_t OpenSearchHandles();
size_t OpenStreams();
}  // namespace sim
