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
#include "platform/handle_files.h"
#include "platform/last_error.h"
#include "platform/win_constants.h"

namespace {
bool IsPlainFolder(uint32_t attributes) {
  return attributes != win::kInvalidFileAttributes && (attributes & win::kFileAttributeDirectory) &&
         !(attributes & win::kFileAttributeReparsePoint);
}

// The entry itself, never what a link leads to; deletion not shared.
platform::FileHandle OpenWithoutFollowing(const WChar* path, uint32_t access) {
  return CallWithLongForm(
      path, true, platform::kInvalidHandle,
      [access](const WChar* name) {
        return platform::OpenFileHandle(name, access, win::kFileShareRead | win::kFileShareWrite, win::kOpenExisting,
                                        win::kFileFlagBackupSemantics | win::kFileFlagOpenReparsePoint);
      },
      [](platform::FileHandle h) { return h == platform::kInvalidHandle; });
}

// A folder held open: as long as the handle lives nobody can rename, replace or delete it (its
// deletion is not shared), so a path through held folders names what was looked at. On Windows
// the handle is the entry itself, never what a link leads to, and shows whether it is a link.
platform::FileHandle HoldFolder(const WChar* path, uint32_t access = win::kGenericRead) {
  platform::FileHandle folder = OpenWithoutFollowing(path, access);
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
      RemoveDir(found.Name);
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
    if (platform::AttributesOf(path) != win::kInvalidFileAttributes) RemoveDir(path);
    return true;
  }
  StringList subfolders;
  bool whole = EmptyFolder(path, subfolders);
  const WChar* next = nullptr;
  while (whole && subfolders.GetString(&next)) whole = RemoveHeldTree(next);
  platform::CloseFileHandle(folder);
  if (whole) RemoveDir(path);
  return whole;
}

// Entries of a held folder, listed through its handle.
struct Listed {
  Array<platform::FolderEntry> entries;
};

// Lists a held folder through its handle: what is listed is the folder's own content even if it
// was made a junction since. False when the listing fails before its end (ERROR_CALL_NOT_IMPLEMENTED
// before Windows Vista).
bool ListHeldFolder(platform::FileHandle folder, Listed& listed) {
  platform::FolderEntry batch[platform::kFolderEntriesAtOnce];
  for (bool restart = true;; restart = false) {
    uint32_t count = platform::ReadFolderEntries(folder, restart, batch);
    if (count == 0) return platform::LastError() == win::kErrorNoMoreFiles;
    for (uint32_t i = 0; i < count; ++i) {
      const WChar* name = batch[i].name;
      if (name[0] == u'.' && (name[1] == 0 || (name[1] == u'.' && name[2] == 0))) continue;
      listed.entries.AddItems(1);
      listed.entries.Data[listed.entries.Count - 1] = batch[i];
    }
  }
}

platform::FileHandle OpenEntry(const WChar* path, bool folder) {
  return OpenWithoutFollowing(path, win::kDelete | win::kFileReadAttributes |
                                        (folder ? win::kFileListDirectory | win::kSynchronize : win::kFileWriteAttributes));
}

bool RemoveHeldContents(const WChar* path, platform::FileHandle folder, uint32_t volume);

// One listed entry, opened by its path without following it, and taken only when the handle holds
// the very entry listed (same volume and file id): a path through a folder made a junction since
// the listing leads elsewhere, and an entry swapped since is another. Links go as links, through
// the handle that holds the link itself. False when it stays.
bool RemoveListedEntry(const WChar* folderPath, const platform::FolderEntry& entry, uint32_t volume) {
  WChar path[kPathCapacity];
  if (TextLength(folderPath) + 1 + TextLength(entry.name) >= kPathCapacity) return false;  // it would be cut
  JoinPath(folderPath, entry.name, path, kPathCapacity);
  const bool listedAsLink = entry.attributes & win::kFileAttributeReparsePoint;
  const bool listedAsFolder = (entry.attributes & win::kFileAttributeDirectory) && !listedAsLink;
  platform::FileHandle handle = OpenEntry(path, listedAsFolder);
  if (handle == platform::kInvalidHandle) return false;
  platform::HandleIdentity opened;
  bool removed = false;
  if (platform::IdentifyHandle(handle, opened) && opened.volume == volume && opened.fileId == entry.fileId) {
    const bool folder = opened.attributes & win::kFileAttributeDirectory;
    if (opened.attributes & win::kFileAttributeReparsePoint) {
      removed = RemoveThroughHandle(handle, path, folder);
    } else if (listedAsLink) {
      // The open followed the link after all (Wine follows Unix symbolic links): it stays.
    } else if (folder) {
      removed = RemoveHeldContents(path, handle, volume) && RemoveThroughHandle(handle, path, true);
    } else {
      if (opened.attributes & win::kFileAttributeReadonly)
        platform::ChangeHandleAttributes(handle, (opened.attributes & ~win::kFileAttributeReadonly) |
                                                     win::kFileAttributeNormal);
      removed = RemoveThroughHandle(handle, path, false);
    }
  }
  platform::CloseFileHandle(handle);
  return removed;
}

// Empties a held folder, depth first, every entry checked against the listing of its folder.
bool RemoveHeldContents(const WChar* path, platform::FileHandle folder, uint32_t volume) {
  Listed listed;
  if (!ListHeldFolder(folder, listed)) return false;
  bool whole = true;
  for (uint32_t i = 0; i < listed.entries.Count; ++i)
    whole = RemoveListedEntry(path, listed.entries.Data[i], volume) && whole;
  return whole;
}

// The folder of a path held from the drive root down, its last component with the right to
// delete it; false, with nothing held, when a link is on the way or it cannot be held.
bool HoldForDeletion(const WChar* path, HeldPath& held, platform::FileHandle& folder) {
  // A path cut short would name another folder.
  if (TextLength(path) >= kPathCapacity) return false;
  if (!HoldPlainFolderPath(path, held) || held.handles.Count == 0) return false;
  platform::CloseFileHandle(held.handles.Data[--held.handles.Count]);
  folder = HoldFolder(path, win::kGenericRead | win::kDelete);
  return folder != platform::kInvalidHandle;
}

// Before Windows Vista nothing can be listed or deleted through a handle.
bool ListsThroughHandles(platform::FileHandle folder) {
  platform::FolderEntry probe[platform::kFolderEntriesAtOnce];
  return platform::ReadFolderEntries(folder, true, probe) != 0 ||
         platform::LastError() != win::kErrorCallNotImplemented;
}
}  // namespace

void RemoveFolderTree(const WChar* path) {
  HeldPath held;
  platform::FileHandle start;
  if (!HoldForDeletion(path, held, start)) return;
  platform::HandleIdentity identity;
  if (ListsThroughHandles(start) && platform::IdentifyHandle(start, identity)) {
    if (RemoveHeldContents(path, start, identity.volume)) RemoveThroughHandle(start, path, true);
    platform::CloseFileHandle(start);
    return;
  }
  platform::CloseFileHandle(start);
  // By path then, each folder held from its check to its removal.
  RemoveHeldTree(path);
}

void RemoveNamedFilesAndFolder(const WChar* path, const WChar* const* names, size_t count) {
  HeldPath held;
  platform::FileHandle folder;
  if (!HoldForDeletion(path, held, folder)) return;
  platform::HandleIdentity identity;
  Listed listed;
  if (ListsThroughHandles(folder) && platform::IdentifyHandle(folder, identity) && ListHeldFolder(folder, listed)) {
    for (uint32_t i = 0; i < listed.entries.Count; ++i) {
      const platform::FolderEntry& entry = listed.entries.Data[i];
      bool named = false;
      for (size_t n = 0; n < count && !named; ++n) named = CompareNoCase(entry.name, names[n]) == 0;
      bool plainFolder = (entry.attributes & win::kFileAttributeDirectory) &&
                         !(entry.attributes & win::kFileAttributeReparsePoint);
      if (named && !plainFolder) RemoveListedEntry(path, entry, identity.volume);
    }
    RemoveThroughHandle(folder, path, true);  // refused unless empty
    platform::CloseFileHandle(folder);
    return;
  }
  WChar file[kPathCapacity];
  for (size_t n = 0; n < count; ++n)
    if (TextLength(path) + 1 + TextLength(names[n]) < kPathCapacity) RemoveFile(JoinPath(path, names[n], file, kPathCapacity));
  platform::CloseFileHandle(folder);
  RemoveDir(path);
}
