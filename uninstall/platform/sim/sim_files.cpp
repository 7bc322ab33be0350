// Simulated file and folder calls over the model of sim_file_system.
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_file_system.h"
#include "platform/win_constants.h"

namespace sim::fs {
namespace {
// Attribute bits a caller's flags may give a newly created file. Other flag bits are dropped, and
// archive is always added. For example, flags with hidden plus backup semantics create a file
// marked hidden and archive.
constexpr uint32_t kAttributesOnCreate =
    win::kFileAttributeReadonly | win::kFileAttributeHidden | win::kFileAttributeSystem;

// A failing call's answer, with the last error set.
uint32_t Refused(uint32_t error, uint32_t answer) {
  // Lets failing calls whose failure value is not false, such as INVALID_SET_FILE_POINTER or
  // INVALID_FILE_ATTRIBUTES, still set the last error in one return statement.
  platform::SetLastErrorCode(error);
  return answer;
}

// The two dispositions that empty an existing file. OpenNode uses this test both to require write
// access and to cut the length to zero.
bool Truncates(uint32_t disposition) {
  return disposition == win::kCreateAlways || disposition == win::kTruncateExisting;
}

// Registers an open-file record under a fresh id and returns that id as the handle. The last error
// is set even on success, so an open that found an existing file can report ERROR_ALREADY_EXISTS
// while still succeeding.
void* HandleFor(std::shared_ptr<Node> node, char16_t drive, uint32_t bits, uint32_t share,
                uint32_t error, uint32_t rights) {
  // Ids step by 4 from the shared counter. If nextHandle is 8, this handle is 8 and the next one
  // is 12.
  uintptr_t id = state().nextHandle;
  state().nextHandle += 4;
  // Sharing is cut to its low three bits. The requested rights are kept beside the derived access
  // bits, because listing and attribute changes test the rights while reads, writes and deletes
  // test the bits.
  state().files[id] = {std::move(node), drive, bits, share & 7, 0, rights};
  platform::SetLastErrorCode(error);
  return reinterpret_cast<void*>(id);
}
}  // namespace

// Checks run in a fixed order: the disposition, then path resolution, then location, then either
// the rules for an existing entry or creation in the parent. The first failing check decides the
// error, and no handle is made.
void* OpenNode(const char16_t* name, uint32_t access, uint32_t share, uint32_t disposition,
               uint32_t flags) {
  // CreateFileW's dispositions run from CREATE_NEW to TRUNCATE_EXISTING, so one range check
  // rejects any other value before the path is looked at.
  if (disposition < win::kCreateNew || disposition > win::kTruncateExisting)
    return RefuseHandle(win::kErrorInvalidParameter);
  Path path;
  // A nonzero code from Resolve or Locate is passed on unchanged as the call's error.
  if (uint32_t e = Resolve(name, path)) return RefuseHandle(e);
  Place place;
  if (uint32_t e = Locate(path, place)) return RefuseHandle(e);
  // No components means a bare drive. An existing root cannot be opened this way (access denied);
  // a drive Locate did not find gives path-not-found.
  if (path.parts.empty())
    return RefuseHandle(place.node ? win::kErrorAccessDenied : win::kErrorPathNotFound);
  std::shared_ptr<Node> node = place.node;
  uint32_t bits = AccessBits(access);
  uint32_t error = 0;
  if (node) {
    // A junction opens as what it leads to unless the entry itself is asked for.
    if (node->linkTarget && !(flags & win::kFileFlagOpenReparsePoint)) node = node->linkTarget;
    // A folder opens only for backup semantics; a link of the older kind has no target.
    if (node->IsFolder()) {
      // A folder opens only with backup semantics and OPEN_EXISTING. For example, OPEN_ALWAYS on
      // an existing folder is refused even with the flag.
      if (!(flags & win::kFileFlagBackupSemantics) || disposition != win::kOpenExisting)
        return RefuseHandle(win::kErrorAccessDenied);
      if (ShareConflict(*node, bits, share)) return RefuseHandle(win::kErrorSharingViolation);
      // Folder handles skip the read-only, truncation and already-exists rules below and leave the
      // last error at 0.
      return HandleFor(node, path.drive, bits, share, 0, access);
    }
    // A path that could only name a folder but reaches a file is path-not-found.
    if (path.folderOnly) return RefuseHandle(win::kErrorPathNotFound);
    if (disposition == win::kCreateNew) return RefuseHandle(win::kErrorFileExists);
    if (disposition == win::kTruncateExisting && !(bits & kWrite))
      return RefuseHandle(win::kErrorInvalidParameter);
    // Truncation counts as writing even for a read-only request. So CREATE_ALWAYS with read access
    // alone is refused on a read-only file, and it conflicts with handles that deny write sharing.
    uint32_t needs = bits | (Truncates(disposition) ? uint32_t(kWrite) : 0u);
    if ((node->attributes & win::kFileAttributeReadonly) && (needs & kWrite))
      return RefuseHandle(win::kErrorAccessDenied);
    // Sharing is checked before truncating, so a refused open leaves the contents untouched.
    if (ShareConflict(*node, needs, share)) return RefuseHandle(win::kErrorSharingViolation);
    if (Truncates(disposition)) {
      // If cutting the length fails, its error is returned and no handle is made.
      if (uint32_t e = SetLength(*node, path.drive, 0)) return RefuseHandle(e);
    }
    // Opening an existing file with CREATE_ALWAYS or OPEN_ALWAYS succeeds but still reports
    // ERROR_ALREADY_EXISTS through HandleFor.
    if (disposition == win::kCreateAlways || disposition == win::kOpenAlways)
      error = win::kErrorAlreadyExists;
  } else {
    // Without a parent folder there is nowhere to create the entry.
    if (!place.parent) return RefuseHandle(win::kErrorFileNotFound);
    if (disposition == win::kOpenExisting || disposition == win::kTruncateExisting)
      return RefuseHandle(win::kErrorFileNotFound);
    // A name longer than kMaxNameLength is never created.
    if (path.folderOnly || path.parts.back().size() > kMaxNameLength)
      return RefuseHandle(win::kErrorFileNotFound);
    node = NewNode(path.parts.back(), (flags & kAttributesOnCreate) | win::kFileAttributeArchive);
    // The new file joins its parent at once and is then opened like an existing file, with a last
    // error of 0.
    Insert(*place.parent, node);
  }
  return HandleFor(node, path.drive, bits, share, error, access);
}

bool CloseOpenFile(void* handle) {
  auto open = state().files.find(reinterpret_cast<uintptr_t>(handle));
  if (open == state().files.end()) return false;
  // The node and the deletion mark are copied out before erasing, because erasing destroys the
  // record. CloseMarked then finds no record for this handle and can remove the entry if no other
  // handle holds it.
  std::shared_ptr<Node> node = open->second.node;
  bool marked = open->second.deleteOnClose;
  state().files.erase(open);
  if (marked) CloseMarked(node);
  return true;
}
}  // namespace sim::fs

namespace platform {
using namespace sim::fs;

FileHandle OpenFileHandle(const WChar* name, uint32_t access, uint32_t share, uint32_t disposition,
                          uint32_t flags) {
  // A failure injected for this call returns the failure value before any state is read or
  // changed.
  if (sim::detail::Fails("CreateFileW")) return kInvalidHandle;
  return OpenNode(name, access, share, disposition, flags);
}

// Reads from the handle's position, at most count bytes and never past the end. For a 10-byte file
// at position 8, asking for 5 gives 2 bytes and leaves the position at 10. At or past the end it
// succeeds with 0 bytes.
bool ReadFromFile(FileHandle file, void* buffer, uint32_t count, uint32_t* done) {
  *done = 0;
  if (sim::detail::Fails("ReadFile")) return false;
  OpenFile* f = FindOpenFile(file);
  if (!f) return Refuse(win::kErrorInvalidHandle);
  if (!(f->access & kRead)) return Refuse(win::kErrorAccessDenied);
  const auto& content = f->node->content;
  // A position beyond the end, which a seek can set, gives 0 available instead of a wrapped
  // subtraction.
  uint64_t available = f->position < content.size() ? content.size() - f->position : 0;
  uint32_t n = uint32_t(std::min<uint64_t>(count, available));
  content.Read(size_t(f->position), buffer, n);
  f->position += n;
  f->node->accessed = state().now;
  *done = n;
  return true;
}

bool WriteToFile(FileHandle file, const void* bytes, uint32_t count, uint32_t* done) {
  *done = 0;
  if (sim::detail::Fails("WriteFile")) return false;
  OpenFile* f = FindOpenFile(file);
  if (!f) return Refuse(win::kErrorInvalidHandle);
  if (!(f->access & kWrite)) return Refuse(win::kErrorAccessDenied);
  // If the write fails, its error is returned and the position stays where it was.
  if (uint32_t e = WriteAt(*f->node, f->drive, f->position, bytes, count)) return Refuse(e);
  f->position += count;
  *done = count;
  return true;
}

uint32_t MoveFilePointer(FileHandle file, int32_t low, int32_t* high, uint32_t method) {
  if (sim::detail::Fails("SetFilePointer")) return win::kInvalidSetFilePointer;
  OpenFile* f = FindOpenFile(file);
  if (!f) return Refused(win::kErrorInvalidHandle, win::kInvalidSetFilePointer);
  // With a high half, the two 32-bit halves form one signed 64-bit distance. Without it, low is
  // sign-extended, so low = -1 moves back one byte either way.
  int64_t distance =
      high ? int64_t((uint64_t(uint32_t(*high)) << 32) | uint32_t(low)) : int64_t(low);
  int64_t base = 0;
  switch (method) {
    case win::kFileBegin: base = 0; break;
    case win::kFileCurrent: base = int64_t(f->position); break;
    case win::kFileEnd: base = int64_t(f->node->content.size()); break;
    default: return Refused(win::kErrorInvalidParameter, win::kInvalidSetFilePointer);
  }
  int64_t target;
  // A sum that overflows or falls below zero is a negative seek. Targets past the end are allowed.
  if (__builtin_add_overflow(base, distance, &target) || target < 0)
    return Refused(win::kErrorNegativeSeek, win::kInvalidSetFilePointer);
  // Without a high half the answer must fit in 32 bits.
  if (!high && target > int64_t(0xFFFFFFFF))
    return Refused(win::kErrorInvalidParameter, win::kInvalidSetFilePointer);
  f->position = uint64_t(target);
  // The low half is returned and the high half written back. A target of 0x100000010 gives *high =
  // 1 and a return of 0x10.
  if (high) *high = int32_t(uint64_t(target) >> 32);
  return uint32_t(uint64_t(target));
}

bool CloseFileHandle(FileHandle file) {
  if (sim::detail::Fails("CloseHandle")) return false;
  if (CloseOpenFile(file)) return true;
  return Refuse(win::kErrorInvalidHandle);
}

uint32_t HandleAttributes(FileHandle file) {
  if (sim::detail::Fails("GetFileInformationByHandle")) return win::kInvalidFileAttributes;
  OpenFile* f = FindOpenFile(file);
  if (!f) return Refused(win::kErrorInvalidHandle, win::kInvalidFileAttributes);
  return f->node->ReportedAttributes();
}

uint32_t FileTypeOf(FileHandle file) {
  if (sim::detail::Fails("GetFileType")) return win::kFileTypeUnknown;
  OpenFile* f = FindOpenFile(file);
  if (!f) return Refused(win::kErrorInvalidHandle, win::kFileTypeUnknown);
  return f->node->fileType;
}

// Refused for folders, read-only files and running programs. It also fails with a sharing
// violation if any handle, here or elsewhere, was opened without delete sharing.
bool RemoveFileAt(const WChar* name) {
  if (sim::detail::Fails("DeleteFileW")) return false;
  Path path;
  Place place;
  if (uint32_t e = LocateExisting(name, place, &path)) return Refuse(e);
  Node& node = *place.node;
  if (node.IsFolder() || (node.attributes & win::kFileAttributeReadonly) || node.running)
    return Refuse(win::kErrorAccessDenied);
  constexpr uint32_t kShareAll = win::kFileShareRead | win::kFileShareWrite | win::kFileShareDelete;
  if (ShareConflict(node, kDelete, kShareAll)) return Refuse(win::kErrorSharingViolation);
  // Handles that allowed deletion keep the contents; the name goes at once.
  TakeSpace(path.drive, -int64_t(node.content.size()));
  Detach(*place.parent, node);
  return true;
}

uint32_t AttributesOf(const WChar* name) {
  if (sim::detail::Fails("GetFileAttributesW")) return win::kInvalidFileAttributes;
  Place place;
  if (uint32_t e = LocateExisting(name, place)) return Refused(e, win::kInvalidFileAttributes);
  return place.node->ReportedAttributes();
}

bool ChangeAttributes(const WChar* name, uint32_t attributes) {
  if (sim::detail::Fails("SetFileAttributesW")) return false;
  Place place;
  if (uint32_t e = LocateExisting(name, place)) return Refuse(e);
  constexpr uint32_t kKept = win::kFileAttributeDirectory | win::kFileAttributeReparsePoint;
  Node& node = *place.node;
  // The directory and reparse bits always come from the node, and NORMAL is dropped. Passing
  // READONLY|NORMAL for a folder leaves it READONLY|DIRECTORY.
  node.attributes = (attributes & ~(kKept | win::kFileAttributeNormal)) | (node.attributes & kKept);
  return true;
}

bool CreateFolder(const WChar* name) {
  if (sim::detail::Fails("CreateDirectoryW")) return false;
  Path path;
  Place place;
  uint32_t e = Resolve(name, path);
  if (!e) e = Locate(path, place);
  if (e) return Refuse(e);
  // Checked before the empty-path test, so "C:\" on an existing drive gives already-exists while a
  // missing drive gives path-not-found.
  if (place.node) return Refuse(win::kErrorAlreadyExists);
  if (path.parts.empty()) return Refuse(win::kErrorPathNotFound);
  if (!place.parent || path.parts.back().size() > kMaxNameLength)
    return Refuse(win::kErrorFileNotFound);
  Insert(*place.parent, NewNode(path.parts.back(), win::kFileAttributeDirectory));
  return true;
}

bool RemoveFolder(const WChar* name) {
  if (sim::detail::Fails("RemoveDirectoryW")) return false;
  Place place;
  if (uint32_t e = LocateExisting(name, place)) return Refuse(e);
  Node& node = *place.node;
  if (!node.IsFolder()) return Refuse(win::kErrorDirectory);
  // A drive root has no parent and is never removed.
  if (!place.parent || (node.attributes & win::kFileAttributeReadonly))
    return Refuse(win::kErrorAccessDenied);
  // A junction goes as a link, whatever the folder it leads to holds (Windows; Wine cannot make
  // junctions).
  bool link = (node.attributes & win::kFileAttributeReparsePoint) != 0;
  if (!link && !node.children.empty()) return Refuse(win::kErrorDirNotEmpty);
  constexpr uint32_t kShareAll = win::kFileShareRead | win::kFileShareWrite | win::kFileShareDelete;
  if (ShareConflict(node, kDelete, kShareAll)) return Refuse(win::kErrorSharingViolation);
  Place current;  // the process's current folder is in use
  // The current folder is located again on every call. If it cannot be found, it blocks nothing.
  if (LocateExisting(state().currentFolder.c_str(), current) == 0 && current.node.get() == &node)
    return Refuse(win::kErrorSharingViolation);
  Detach(*place.parent, node);
  return true;
}

bool DiskFreeSpace(const WChar* folder, uint64_t* freeToCaller, uint64_t* total,
                   uint64_t* totalFree) {
  if (sim::detail::Fails("GetDiskFreeSpaceExW")) return false;
  // A null folder means the current folder. The three figures come from the drive's record, not
  // from the files it holds.
  const WChar* name = folder ? folder : state().currentFolder.c_str();
  Path path;
  Place place;
  if (uint32_t e = LocateExisting(name, place, &path)) return Refuse(e);
  if (!place.node->IsFolder()) return Refuse(win::kErrorDirectory);
  const Drive& d = state().drives.at(path.drive);
  *freeToCaller = d.freeToCaller;
  *total = d.total;
  *totalFree = d.totalFree;
  return true;
}

uint32_t ReadCurrentDirectory(uint32_t capacity, WChar* dest) {
  if (sim::detail::Fails("GetCurrentDirectoryW")) return 0;
  const std::u16string& cwd = state().currentFolder;
  uint32_t length = uint32_t(cwd.size());
  // Too small a buffer returns the size needed including the terminator, and writes nothing. For
  // "C:\windows" (10 characters), a capacity of 10 returns 11; a capacity of 11 copies the path
  // and returns 10.
  if (capacity <= length) return length + 1;
  cwd.copy(dest, length);
  dest[length] = 0;
  return length;
}

bool ChangeCurrentDirectory(const WChar* name) {
  if (sim::detail::Fails("SetCurrentDirectoryW")) return false;
  Path path;
  Place place;
  if (uint32_t e = LocateExisting(name, place, &path)) return Refuse(e);
  if (!place.node->IsFolder()) return Refuse(win::kErrorDirectory);
  // The stored form is rebuilt from the resolved drive and components. Parts {windows, system32}
  // on C give "C:\windows\system32"; a bare drive gives "C:\".
  std::u16string cwd{path.drive, u':'};
  for (const auto& p : path.parts) cwd += u"\\" + p;
  if (path.parts.empty()) cwd += u'\\';
  state().currentFolder = cwd;
  return true;
}
}  // namespace platform
