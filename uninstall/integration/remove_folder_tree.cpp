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

// Every component below the drive root is a folder and no link: a link on the way would lead
// the deletion elsewhere.
bool IsPlainFolderPath(const WChar* path) {
  WChar prefix[kPathCapacity];
  size_t length = TextLength(path);
  for (size_t i = 3; i <= length; ++i) {
    if (i < length && path[i] != u'\\') continue;
    CopyText(prefix, path, i + 1);
    if (!IsPlainFolder(platform::AttributesOf(prefix))) return false;
  }
  return true;
}

bool RemoveFolderAt(const WChar* path) {
  return CallWithLongForm(path, true, false, platform::RemoveFolder, [](bool ok) { return !ok; });
}

// Removes the files and the links of one folder (a link goes as a link: RemoveDirectoryW and
// DeleteFileW never follow the last component) and lists its subfolders. False when the folder
// cannot be searched whole.
bool EmptyFolder(const WChar* folder, StringList& subfolders) {
  // Looked at again right before it is entered: it may have been swapped for a link since it
  // was listed.
  uint32_t attributes = platform::AttributesOf(folder);
  if (attributes == win::kInvalidFileAttributes) return true;
  if (!IsPlainFolder(attributes)) {
    RemoveFolderAt(folder);
    return true;
  }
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
}  // namespace

void RemoveFolderTree(const WChar* path) {
  // A path cut short would name another folder.
  if (TextLength(path) >= kPathCapacity || !IsPlainFolderPath(path)) return;
  // Top down, each folder emptied of files and links before its subfolders are entered; then
  // bottom up, the folders themselves (a folder that is not empty stays).
  StringList folders;
  folders.AddString(path);
  const WChar* next = nullptr;
  while (folders.GetString(&next)) {
    WChar folder[kPathCapacity];
    CopyText(folder, next, kPathCapacity);  // `next` moves when the list grows
    if (!EmptyFolder(folder, folders)) return;
  }
  // The strings lie end to end: walking back from the end gives subfolders before their folders.
  const Array<WChar>& chars = folders.Chars;
  for (uint32_t end = chars.Count; end > 0;) {
    uint32_t start = end - 1;
    while (start > 0 && chars.Data[start - 1] != 0) --start;
    RemoveFolderAt(chars.Data + start);
    end = start;
  }
}
