#include "uninstaller/list_removal.h"

#include "common/file_ops.h"
#include "common/find_file.h"
#include "common/format.h"
#include "common/long_form.h"
#include "common/paths.h"
#include "common/strings.h"
#include "platform/file_moves.h"
#include "platform/files.h"
#include "platform/win_constants.h"
#include "uninstaller/uninstall_list.h"

namespace {
constexpr unsigned kRenameTries = 1000;

bool ClearAttributes(const WChar* path) {
  return CallWithLongForm(path, true, false, [](const WChar* p) { return platform::ChangeAttributes(p, 0); },
                          [](bool ok) { return !ok; });
}

bool RemoveEmptyFolder(const WChar* path) {
  return CallWithLongForm(path, true, false, platform::RemoveFolder, [](bool ok) { return !ok; });
}

// The executable and the list go another way, under whatever spelling the list names them
// ("uninstall.exe." or an 8.3 alias reach the same file), so the name on disk decides too.
bool IsRemovedElsewhere(const WChar* path, const WChar* exeName) {
  auto isOne = [&](const WChar* name) {
    return CompareNoCase(name, exeName) == 0 || CompareNoCase(name, kUninstallListName) == 0;
  };
  if (isOne(PointToName(path))) return true;
  FindData found;
  return FindSingle(path, found) && isOne(PointToName(found.Name));
}

// One entry; true when it was removed.
bool RemoveEntry(const WChar* path, const WChar* exeName, bool& restartNeeded) {
  uint32_t attributes = GetAttributes(path);
  ClearAttributes(path);
  if (attributes != win::kInvalidFileAttributes && (attributes & win::kFileAttributeDirectory))
    return RemoveEmptyFolder(path);
  if (RemoveFile(path)) return true;
  if (attributes == win::kInvalidFileAttributes) return false;
  if (IsRemovedElsewhere(path, exeName)) return false;
  restartNeeded = true;
  ScheduleFileInUse(path);
  return false;
}
}  // namespace

void ScheduleFileInUse(const WChar* path) {
  WChar freeName[kPathCapacity];
  const WChar* scheduled = path;
  for (unsigned n = 0; n < kRenameTries; ++n) {
    // A name cut to fit would be another file's.
    if (PrintFormatted(freeName, kPathCapacity, u"%s.%u.tmp", path, n) < 0) break;
    if (GetAttributes(freeName) != win::kInvalidFileAttributes) continue;
    if (platform::MovePath(path, freeName)) scheduled = freeName;
    break;
  }
  platform::MovePathAtRestart(scheduled, nullptr);
}

unsigned RemoveListedEntries(std::FILE* list, const WChar* installFolder, const WChar* exeName,
                             bool& restartNeeded) {
  size_t folderLength = TextLength(installFolder);
  for (unsigned passes = 1;; ++passes) {
    unsigned removed = 0;
    char entry[kPathCapacity];
    WChar path[kPathCapacity];
    while (ReadListEntry(list, entry, kPathCapacity)) {
      if (!MakeEntryPath(installFolder, entry, path, kPathCapacity)) continue;
      if (!IsInsideInstallFolder(path + folderLength)) continue;
      if (RemoveEntry(path, exeName, restartNeeded)) ++removed;
    }
    if (removed == 0) return passes;
    std::rewind(list);
  }
}
