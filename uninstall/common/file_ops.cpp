/*
 * Runs the platform's file calls and reports each outcome to the run log. Most operations that
 * take a path go through CallWithLongForm, and their lambdas treat a false or invalid result as
 * the failure that triggers the long-form retry. On success, LogFileChange writes the change,
 * putting the current directory before a relative name. On failure, LogFileFailure reads the last
 * error and leaves out missing-file errors. Where building a log line needs another call, the last
 * error is saved and restored so the caller still sees the original failure code.
 */
#include "common/file_ops.h"

#include "common/long_form.h"
#include "common/run_log.h"
#include "platform/file_moves.h"
#include "platform/files.h"
#include "platform/handle_files.h"
#include "platform/last_error.h"
#include "platform/win_constants.h"

void LogFileChange(const char* what, const WChar* name, const WChar* more) {
  if (!RunLogOn()) return;
  // A name relative to the current directory is told in full: the directory changes during a run.
  WChar full[kPathCapacity] = {};
  // A name such as "C:x" counts as not relative here, so no directory is put before it.
  bool relative = name[0] != 0 && !IsPathSeparator(name[0]) && name[1] != u':';
  uint32_t length = relative ? platform::ReadCurrentDirectory(kPathCapacity, full) : 0;
  // A failed read (0), or a length of kPathCapacity or more meaning the directory did not fit,
  // leaves no prefix; the name is then logged as given.
  if (length == 0 || length >= kPathCapacity) full[0] = 0;
  if (full[0]) AddTrailingSlash(full, kPathCapacity);
  LogLine(what, {full, name, more});
}

void LogFileMade(const WChar* name, bool existed) {
  LogFileChange(existed ? "file replaced: " : "file made: ", name);
}

void LogFileFailure(const char* call, const char* doing, const WChar* name) {
  uint32_t error = platform::LastError();
  // The last error is read first, before any logging call can change it.
  if (!win::IsNotFound(error)) LogFailure(call, error, doing, {name});
}

bool RemoveFile(const WChar* name) {
  bool removed = CallWithLongForm(name, true, false, platform::RemoveFileAt, [](bool ok) { return !ok; });
  if (removed) {
    LogFileChange("file deleted: ", name);
  } else if (RunLogOn() && platform::LastError() == win::kErrorAccessDenied) {
    // A folder is refused too; its removal is told where it happens.
    uint32_t error = platform::LastError();
    // GetAttributes overwrites the last error; it is put back so that both the log line and the
    // caller see DeleteFileW's own code.
    uint32_t attributes = GetAttributes(name);
    platform::SetLastErrorCode(error);
    // Unknown attributes still count as a failed file deletion; only a confirmed folder is kept
    // out of this log line.
    if (attributes == win::kInvalidFileAttributes || !(attributes & win::kFileAttributeDirectory))
      LogFileFailure("DeleteFileW", "deleting ", name);
  } else {
    LogFileFailure("DeleteFileW", "deleting ", name);
  }
  return removed;
}

bool RemoveDir(const WChar* path) {
  bool removed = CallWithLongForm(path, true, false, platform::RemoveFolder, [](bool ok) { return !ok; });
  if (removed)
    LogFileChange("folder deleted: ", path);
  else
    LogFileFailure("RemoveDirectoryW", "deleting ", path);
  return removed;
}

bool RemoveThroughHandle(platform::FileHandle handle, const WChar* path, bool folder) {
  bool removed = platform::DeleteThroughHandle(handle);
  if (removed)
    LogFileChange(folder ? "folder deleted: " : "file deleted: ", path);
  else
    LogFileFailure("SetFileInformationByHandle", "deleting ", path);
  return removed;
}

bool DeleteAtRestart(const WChar* path) {
  if (platform::MovePathAtRestart(path, nullptr)) {
    LogFileChange("deleted at the restart: ", path);
    return true;
  }
  LogFailure("MoveFileExW", platform::LastError(), "scheduling ", {path});
  return false;
}

bool CopyNewFile(const WChar* from, const WChar* to) {
  if (platform::CopyFileTo(from, to, true)) {
    LogFileMade(to, false);
    return true;
  }
  uint32_t error = platform::LastError();
  // A target that already exists is the expected refusal of a no-overwrite copy, so it is not
  // logged; the error code is left for the caller, as MakeBackup relies on.
  if (error != win::kErrorFileExists && error != win::kErrorAlreadyExists)
    LogFileFailure("CopyFileW", "writing ", to);
  return false;
}

uint32_t GetAttributes(const WChar* name) {
  return CallWithLongForm(name, true, win::kInvalidFileAttributes, platform::AttributesOf,
                          [](uint32_t a) { return a == win::kInvalidFileAttributes; });
}

bool FileExists(const WChar* name) { return GetAttributes(name) != win::kInvalidFileAttributes; }

bool IsExistingFile(const WChar* name) {
  uint32_t attributes = GetAttributes(name);
  return attributes != win::kInvalidFileAttributes && (attributes & win::kFileAttributeDirectory) == 0;
}

MakeDirResult MakeDir(const WChar* path) {
  // A name ending in '.' or ' ' skips the plain call, which would trim that character and make a
  // folder of a different name.
  bool made = !LosesLastCharInPlainCall(path) && platform::CreateFolder(path);
  if (!made) {
    // After the plain call fails, an existing path is reported as an error with no long-form
    // retry.
    if (FileExists(path)) return kMakeDirError;
    // tryPlain is false because the plain call has already been made above.
    made =
        CallWithLongForm(path, false, false, platform::CreateFolder, [](bool ok) { return !ok; });
  }
  if (made) {
    LogFileChange("folder made: ", path);
    return kMakeDirDone;
  }
  // Example: making C:\a\b while C:\a is missing fails with a not-found error, which gives
  // kMakeDirBadPath.
  return win::IsNotFound(platform::LastError()) ? kMakeDirBadPath : kMakeDirError;
}

uint64_t GetFreeSpace(const WChar* fileName) {
  WChar folder[kPathCapacity];
  GetDirPart(fileName, folder, kPathCapacity);
  uint64_t freeToCaller = 0, total = 0, totalFree = 0;
  // An empty folder part passes nullptr, which asks about the current drive.
  if (!platform::DiskFreeSpace(folder[0] ? folder : nullptr, &freeToCaller, &total, &totalFree))
    return 0;
  // A quota figure beyond the volume's own free space is not believed.
  if ((freeToCaller >> 32) > (totalFree >> 32)) return 0;
  return freeToCaller;
}

std::FILE* OpenStream(const WChar* name, const WChar* mode) {
  // A stream opened for writing makes or replaces its file.
  bool writes = RunLogOn() && mode[0] == u'w';
  // Existence is checked before opening, because opening for writing creates the file; only modes
  // starting with 'w' count as writing.
  bool existed = writes && FileExists(name);
  std::FILE* stream = platform::OpenCStream(name, mode);
  if (writes && stream)
    LogFileMade(name, existed);
  else if (writes)
    LogFileFailure("_wfsopen", "writing ", name);
  return stream;
}

int CloseStream(std::FILE* stream) { return platform::CloseCStream(stream); }
