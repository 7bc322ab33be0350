#include "common/file_replace.h"

#include "common/array.h"
#include "common/file_ops.h"
#include "common/format.h"
#include "common/paths.h"
#include "common/strings.h"
#include "platform/file_replace.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/win_constants.h"

namespace {
constexpr int kBackupNames = 100;  // the name as given, then with 1 to 99
constexpr uint32_t kCopyPiece = 64 * 1024;

// The backup's full name: the folder of `path`, then `name`, numbered when `number` is not 0
// ("Norvex.tmp", "Norvex1.tmp", ...). False when it does not fit whole: a name cut to fit could
// be some other file's.
bool BackupPath(const WChar* path, const WChar* name, int number, WChar* out) {
  WChar numbered[kPathCapacity];
  CopyText(numbered, name, kPathCapacity);
  if (number != 0) {
    size_t stem = TextLength(name);
    while (stem > 0 && name[stem - 1] != u'.') --stem;
    stem = stem > 0 ? stem - 1 : TextLength(name);  // before the extension's dot, else at the end
    FormatString(numbered + stem, kPathCapacity - stem, u"%d%s", number, name + stem);
  }
  size_t folderLength = size_t(PointToName(path) - path);
  if (folderLength + TextLength(numbered) >= kPathCapacity) return false;
  CopyText(out, path, folderLength + 1);
  AppendText(out, numbered, kPathCapacity);
  return true;
}

// A copy of the file under the first backup name that no file has yet.
bool MakeBackup(const WChar* path, const WChar* name, WChar* backup) {
  for (int number = 0; number < kBackupNames; ++number) {
    if (!BackupPath(path, name, number, backup)) return false;
    if (CopyNewFile(path, backup)) return true;
    uint32_t error = platform::LastError();
    if (error != win::kErrorFileExists && error != win::kErrorAlreadyExists) return false;
  }
  return false;
}

// The file's contents replaced in place by what `write` writes, on the disk when it returns.
bool WriteInPlace(const WChar* path, const std::function<bool(File& file)>& write) {
  File file;
  if (!file.Rewrite(path, kFileCreateShareRead)) return false;
  bool written = write(file) && platform::FlushFileToDisk(file.Handle);
  return file.Close() && written;
}

bool CopyContents(const WChar* from, File& to) {
  File source;
  if (!source.Open(from, 0)) return false;
  Array<uint8_t> piece(kCopyPiece);
  for (;;) {
    uint32_t read = source.Read(piece.Data, kCopyPiece);
    if (read == 0) return !source.ReadFailed;
    if (!to.Write(piece.Data, read)) return false;
  }
}

bool WriteNewFile(const WChar* path, const std::function<bool(File& file)>& write) {
  File file;  // destroyed unclosed after a failure, it takes the part written with it
  if (!file.Create(path, kFileCreateShareRead)) return false;
  if (!write(file) || !platform::FlushFileToDisk(file.Handle)) return false;
  return file.Close();
}
}  // namespace

bool ReplaceFileContents(const WChar* path, const WChar* backupName, const std::function<bool(File& file)>& write) {
  uint32_t attributes = GetAttributes(path);
  if (attributes == win::kInvalidFileAttributes) return WriteNewFile(path, write);
  if (attributes & (win::kFileAttributeReadonly | win::kFileAttributeDirectory)) return false;
  WChar backup[kPathCapacity];
  if (!MakeBackup(path, backupName, backup)) return false;
  bool replaced = WriteInPlace(path, write);
  if (!replaced && !WriteInPlace(path, [&](File& file) { return CopyContents(backup, file); }))
    return false;  // the old contents live on in the backup
  RemoveFile(backup);
  return replaced;
}
