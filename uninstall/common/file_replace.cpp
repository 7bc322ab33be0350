#include "common/file_replace.h"

#include "common/file_ops.h"
#include "common/long_form.h"
#include "common/paths.h"
#include "common/strings.h"
#include "platform/file_replace.h"
#include "platform/files.h"
#include "platform/win_constants.h"

namespace {
constexpr uint32_t kCarriedAttributes = win::kFileAttributeHidden | win::kFileAttributeSystem;

bool MoveReplacing(const WChar* source, const WChar* target) {
  if (platform::MoveFileReplacing(source, target)) return true;
  WChar longSource[kPathCapacity], longTarget[kPathCapacity];
  return MakeLongPath(source, longSource, kPathCapacity) && MakeLongPath(target, longTarget, kPathCapacity) &&
         platform::MoveFileReplacing(longSource, longTarget);
}

void CarryAttributes(const WChar* name, uint32_t attributes) {
  CallWithLongForm(
      name, true, false, [&](const WChar* n) { return platform::ChangeAttributes(n, attributes); },
      [](bool ok) { return !ok; });
}
}  // namespace

bool ReplaceFileContents(const WChar* path, const WChar* tempName, const std::function<bool(File& file)>& write) {
  uint32_t attributes = GetAttributes(path);
  bool exists = attributes != win::kInvalidFileAttributes;
  if (exists && (attributes & (win::kFileAttributeReadonly | win::kFileAttributeDirectory))) return false;
  // A temporary name cut to fit could be some other file's: it must fit whole.
  size_t folderLength = size_t(PointToName(path) - path);
  if (folderLength + TextLength(tempName) >= kPathCapacity) return false;
  WChar temp[kPathCapacity];
  CopyText(temp, path, folderLength + 1);
  AppendText(temp, tempName, kPathCapacity);

  File file;
  if (!file.Create(temp, kFileCreateShareRead)) return false;
  bool written = write(file) && platform::FlushFileToDisk(file.Handle);
  if (!file.Close() || !written) {
    RemoveFile(temp);
    return false;
  }
  if (exists && (attributes & kCarriedAttributes)) CarryAttributes(temp, attributes & kCarriedAttributes);
  if (MoveReplacing(temp, path)) return true;
  RemoveFile(temp);
  return false;
}
