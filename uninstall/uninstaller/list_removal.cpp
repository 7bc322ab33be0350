#include "uninstaller/list_removal.h"

#include <algorithm>

#include "common/array.h"
#include "common/file_ops.h"
#include "common/find_file.h"
#include "common/format.h"
#include "common/long_form.h"
#include "common/paths.h"
#include "common/stable_sort.h"
#include "common/strings.h"
#include "platform/file_moves.h"
#include "platform/files.h"
#include "platform/win_constants.h"
#include "uninstaller/uninstall_list.h"

namespace {
constexpr unsigned kRenameTries = 1000;
constexpr uint32_t kBlockingAttributes =
    win::kFileAttributeReadonly | win::kFileAttributeHidden | win::kFileAttributeSystem;

bool ClearAttributes(const WChar* path) {
  return CallWithLongForm(path, true, false, [](const WChar* p) { return platform::ChangeAttributes(p, 0); },
                          [](bool ok) { return !ok; });
}

// The executable and the list go another way, under whatever spelling the list names them
// ("uninstall.exe." or an 8.3 alias reach the same file), so the name on disk decides too.
bool IsNamedElsewhere(const WChar* name, const WChar* exeName) {
  return CompareNoCase(name, exeName) == 0 || CompareNoCase(name, kUninstallListName) == 0;
}

bool IsRemovedElsewhere(const WChar* path, const WChar* exeName) {
  if (IsNamedElsewhere(PointToName(path), exeName)) return true;
  FindData found;
  return FindSingle(path, found) && IsNamedElsewhere(PointToName(found.Name), exeName);
}

// Spelled just as one of them: its delete is bound to fail and would read as a failure in the
// run log, so it is not tried. The lengths come first, sparing most entries the comparisons.
bool IsSpelledAsRemovedElsewhere(const WChar* path, const WChar* exeName) {
  size_t length = TextLength(PointToName(path));
  return (length == TextLength(exeName) || length == TextLength(kUninstallListName)) &&
         IsNamedElsewhere(PointToName(path), exeName);
}

enum class Outcome { kRemoved, kGone, kFolder, kKept };

// One entry, in a few calls: most entries are files that simply go, so deleting comes first and
// the attributes are read only when it fails. A folder is left to the caller.
Outcome RemoveEntry(const WChar* path, const WChar* exeName, bool& restartNeeded) {
  if (IsSpelledAsRemovedElsewhere(path, exeName)) return Outcome::kKept;
  if (RemoveFile(path)) return Outcome::kRemoved;
  uint32_t attributes = GetAttributes(path);
  if (attributes == win::kInvalidFileAttributes) return Outcome::kGone;
  if (attributes & kBlockingAttributes) ClearAttributes(path);
  if (attributes & win::kFileAttributeDirectory) return Outcome::kFolder;
  if ((attributes & kBlockingAttributes) && RemoveFile(path)) return Outcome::kRemoved;
  if (IsRemovedElsewhere(path, exeName)) return Outcome::kKept;
  restartNeeded = true;
  ScheduleFileInUse(path);
  return Outcome::kKept;
}

// The listed folders, kept end to end to be removed once the whole list has been gone over: by
// then their listed contents are gone, whatever the order of the list.
struct PendingFolders {
  Array<WChar> text;
  Array<uint32_t> starts;
  bool full = false;  // memory ran out: the list itself is gone over again instead

  bool Add(const WChar* path) {
    uint32_t length = uint32_t(TextLength(path)) + 1;
    uint32_t at = text.Count;
    if (full || !text.Grow(length) || !starts.Grow(1)) {
      full = true;
      return false;
    }
    CopyText(&text[at], path, length);
    starts[starts.Count - 1] = at;
    return true;
  }
  const WChar* At(uint32_t i) const { return &text[starts[i]]; }
};

unsigned Depth(const WChar* path) {
  unsigned depth = 0;
  for (; *path; ++path) depth += IsPathSeparator(*path);
  return depth;
}

// Deepest first, so that a folder comes after the folders inside it; rounds go on while one
// removes something, for names whose depth their spelling hides (a "." component, an 8.3 alias).
unsigned RemovePendingFolders(PendingFolders& pending) {
  uint32_t* first = pending.starts.Data;
  uint32_t* last = first + pending.starts.Count;
  StableSortIndexes(
      first, size_t(last - first),
      [](uint32_t a, uint32_t b, const void* text) {
        return Depth(static_cast<const WChar*>(text) + a) > Depth(static_cast<const WChar*>(text) + b);
      },
      pending.text.Data);
  unsigned removed = 0;
  for (;;) {
    uint32_t* kept = first;
    for (uint32_t* p = first; p != last; ++p)
      if (!RemoveDir(&pending.text[*p])) *kept++ = *p;
    if (kept == last) return removed;
    removed += unsigned(last - kept);
    last = kept;
  }
}

// One pass over the list from where it stands; answers the entries removed. Without room in
// `pending`, a folder is tried at once.
unsigned RemovePass(std::FILE* list, const WChar* installFolder, const WChar* exeName,
                    bool& restartNeeded, PendingFolders* pending) {
  size_t folderLength = TextLength(installFolder);
  unsigned removed = 0;
  char entry[kPathCapacity];
  WChar path[kPathCapacity];
  while (ReadListEntry(list, entry, kPathCapacity)) {
    if (!MakeEntryPath(installFolder, entry, path, kPathCapacity)) continue;
    if (!IsInsideInstallFolder(path + folderLength)) continue;
    Outcome outcome = RemoveEntry(path, exeName, restartNeeded);
    if (outcome == Outcome::kFolder && !(pending && pending->Add(path)) && RemoveDir(path))
      outcome = Outcome::kRemoved;
    if (outcome == Outcome::kRemoved) ++removed;
  }
  return removed;
}
}  // namespace

void ScheduleFileInUse(const WChar* path) {
  WChar freeName[kPathCapacity];
  const WChar* scheduled = path;
  for (unsigned n = 0; n < kRenameTries; ++n) {
    // A name cut to fit would be another file's.
    if (PrintFormatted(freeName, kPathCapacity, u"%s.%u.tmp", path, n) < 0) break;
    if (GetAttributes(freeName) != win::kInvalidFileAttributes) continue;
    if (platform::MovePath(path, freeName)) {
      scheduled = freeName;
      WChar newName[kPathCapacity + 4] = u" -> ";
      AppendText(newName, PointToName(freeName), kPathCapacity + 4);
      LogFileChange("file renamed: ", path, newName);
    } else {
      LogFileFailure("MoveFileW", "renaming the file in use ", path);
    }
    break;
  }
  DeleteAtRestart(scheduled);
}

unsigned RemoveListedEntries(std::FILE* list, const WChar* installFolder, const WChar* exeName,
                             bool& restartNeeded) {
  PendingFolders pending;
  unsigned removed = RemovePass(list, installFolder, exeName, restartNeeded, &pending);
  if (!pending.full) return removed + RemovePendingFolders(pending);
  // Without room to remember the folders, the list is gone over until a pass removes nothing.
  for (unsigned more = removed; more != 0; removed += more) {
    std::rewind(list);
    more = RemovePass(list, installFolder, exeName, restartNeeded, nullptr);
  }
  return removed;
}
