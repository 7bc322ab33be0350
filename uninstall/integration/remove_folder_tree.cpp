// Deleting a folder tree, never through a junction, a symbolic link or another reparse point: the
// tool runs elevated, and the trees it deletes (the browser control's data in a temporary
// folder, the Programs groups) lie where a standard user can write and plant links.
#include "common/file_ops.h"
#include "common/find_file.h"
#include "common/long_form.h"
#include "common/paths.h"
#include "common/string_list.h"
#include "common/strings.h"
#include "integration/shortcuts.h"
#include "platform/files.h"
#include "platform/win_constants.h"

namespace {
bool IsPlainFolder(uint32_t attributes) {
  return attributes != win::kInvalidFileAttributes && (attributes & win::kFileAttributeDirectory) &&
         !(attributes & win::kFileAttributeReparsePoint);
}

bool RemoveFolderAt(const WChar* path) { return RemoveDir(path); }

// A folder held open: as long as the handle lives nobody can rename, replace or delete it (its
// deletion is not shared), so a path through held folders names what was looked at. On Windows
// the handle is the entry itself, never what a link leads to, and shows whether it is a link.
platform::FileHandle HoldFolder(const WChar* path) {
  platform::FileHandle folder = CallWithLongForm(
      path, true, platform::kInvalidHandle,
      [](const WChar* name) {
        return platform::OpenFileHandle(
            name, win::kGenericRead, win::kFileShareRead | win::kFileShareWrite, win::kOpenExisting,
            win::kFileFlagBackupSemantics | win::kFileFlagOpenReparsePoint);
      },
      [](platform::FileHandle h) { return h == platform::kInvalidHandle; });
  if (folder == platform::kInvalidHandle) return folder;
  // The name is looked at too, once held, as a search reports it: where the open follows a link
  // after all (Wine opens what a Unix symbolic link leads to, and only its searches show the
  // link), the handle shows the folder behind it.
  FindData named;
  if (IsPlainFolder(platform::HandleAttributes(folder)) && FindSingle(path, named) && named.IsDir &&
      !named.IsReparsePoint)
    return folder;
  platform::CloseFileHandle(folder);
  return platform::kInvalidHandle;
}

// The folders of a path below the drive root, each held from the root down.
struct HeldPath {
  Array<platform::FileHandle> handles;
  ~HeldPath() {
    for (uint32_t i = handles.Count; i > 0; --i) platform::CloseFileHandle(handles.Data[i - 1]);
  }
};

// Every component below the drive root is a folder and no link, and stays so while held: a link
// on the way would lead the deletion elsewhere.
bool HoldPlainFolderPath(const WChar* path, HeldPath& held) {
  WChar prefix[kPathCapacity];
  size_t length = TextLength(path);
  for (size_t i = 3; i <= length; ++i) {
    if ((i < length && path[i] != u'\\') || path[i - 1] == u'\\') continue;
    CopyText(prefix, path, i + 1);
    platform::FileHandle folder = HoldFolder(prefix);
    if (folder == platform::kInvalidHandle) return false;
    held.handles.AddItems(1);
    held.handles.Data[held.handles.Count - 1] = folder;
  }
  return true;
}

// Removes the files and the links of a held folder (a link goes as a link: RemoveDirectoryW and
// DeleteFileW never follow the last component) and lists its subfolders. False when the folder
// cannot be searched whole.
bool EmptyFolder(const WChar* folder, StringList& subfolders) {
  WChar mask[kPathCapacity];
  JoinPath(folder, u"*", mask, kPathCapacity);
  FindFile find;
  find.SetMask(mask);
  FindData found;
  while (find.Next(found)) {
    if (TextLength(found.Name) >= kPathCapacity - 1) return false;  // the name may be cut
    if (found.IsDir && !found.IsReparsePoint) {
      subfolders.AddString(found.Name);
    } else if (found.IsDir) {
      RemoveFolderAt(found.Name);
    } else {
      if (found.Attributes & win::kFileAttributeReadonly)
        CallWithLongForm(found.Name, true, false,
                         [](const WChar* name) { return platform::ChangeAttributes(name, win::kFileAttributeNormal); },
                         [](bool ok) { return !ok; });
      RemoveFile(found.Name);
    }
  }
  return !found.Error;
}

// Depth first, each folder held while anything inside it is done, then let go and removed (a
// folder that is not empty stays). False when a folder could not be searched whole: the rest is
// left alone.
bool RemoveHeldTree(const WChar* path) {
  // Opened again after it was listed: a folder swapped for a link since then is no longer a
  // plain folder, and goes as a link.
  platform::FileHandle folder = HoldFolder(path);
  if (folder == platform::kInvalidHandle) {
    if (platform::AttributesOf(path) != win::kInvalidFileAttributes) RemoveFolderAt(path);
    return true;
  }
  StringList subfolders;
  bool whole = EmptyFolder(path, subfolders);
  const WChar* next = nullptr;
  while (whole && subfolders.GetString(&next)) whole = RemoveHeldTree(next);
  platform::CloseFileHandle(folder);
  if (whole) RemoveFolderAt(path);
  return whole;
}
}  // namespace

void RemoveFolderTree(const WChar* path) {
  // A path cut short would name another folder.
  if (TextLength(path) >= kPathCapacity) return;
  HeldPath held;
  if (!HoldPlainFolderPath(path, held) || held.handles.Count == 0) return;
  // The starting folder is held again by the walk; it must let it go before removing it.
  platform::CloseFileHandle(held.handles.Data[--held.handles.Count]);
  RemoveHeldTree(path);
}
