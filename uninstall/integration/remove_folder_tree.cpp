// Deleting a folder tree through the shell, never through a junction or another reparse point.
#include "common/find_file.h"
#include "common/long_form.h"
#include "common/paths.h"
#include "common/string_list.h"
#include "common/strings.h"
#include "integration/shortcuts.h"
#include "platform/files.h"
#include "platform/shell_files.h"
#include "platform/win_constants.h"

namespace {
// Removes every folder link inside the tree as a link (RemoveDirectoryW takes the link, never
// what it points to). The shell's deletion goes through such links on some systems (Windows XP,
// Wine), so it may only run once none is left: false when one could not be removed, or a part
// of the tree could not be searched.
bool UnlinkFolderLinks(const WChar* root) {
  StringList pending;
  pending.AddString(root);
  const WChar* next = nullptr;
  while (pending.GetString(&next)) {
    WChar folder[kPathCapacity], mask[kPathCapacity];
    CopyText(folder, next, kPathCapacity);  // `next` moves when the list grows
    JoinPath(folder, u"*", mask, kPathCapacity);
    FindFile find;
    find.SetMask(mask);
    FindData found;
    while (find.Next(found)) {
      if (!found.IsDir) continue;
      if (TextLength(found.Name) >= kPathCapacity - 1) return false;  // the name may be cut
      if (!found.IsReparsePoint) {
        pending.AddString(found.Name);
      } else if (!CallWithLongForm(found.Name, true, false, platform::RemoveFolder, [](bool ok) { return !ok; })) {
        return false;
      }
    }
    if (found.Error) return false;
  }
  return true;
}
}  // namespace

void RemoveFolderTree(const WChar* path) {
  uint32_t attributes = platform::AttributesOf(path);
  if (attributes == win::kInvalidFileAttributes || !(attributes & win::kFileAttributeDirectory) ||
      (attributes & win::kFileAttributeReparsePoint))
    return;
  // A path cut short would name another folder.
  size_t length = TextLength(path);
  if (length >= kPathCapacity) return;
  if (!UnlinkFolderLinks(path)) return;
  WChar list[kPathCapacity + 1];  // one path, then the empty one that ends the list
  CopyText(list, path, kPathCapacity);
  list[length + 1] = 0;
  platform::ShellDelete(list, win::kFofSilent | win::kFofNoConfirmation);
}
