/*
 * Wraps a Win32 file handle. Open, Create and Rewrite pass the path to CallWithLongForm, which
 * tries it as given and then in its long form, and log what they make or rewrite. A failed read is
 * tried once more in a smaller piece; after an error answered with quit, reads return 0 until the
 * next Open. Writes loop over short writes and ask whether to retry. Seeks split 64-bit offsets
 * into halves for SetFilePointer.
 */
#include "common/file.h"

#include "common/error_handler.h"
#include "common/file_ops.h"
#include "common/long_form.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/win_constants.h"

namespace {
// Reads that fail are tried once more in a piece these calls are known to take.
constexpr uint32_t kDeviceReadPiece = 20000;  // character devices and pipes
constexpr uint32_t kLockedReadPiece = 32768;  // files with locked regions
constexpr int64_t kFourGiBLimit = 0xFFFFFFFF;

bool IsInvalid(void* handle) { return handle == platform::kInvalidHandle; }

// Whether a name is tried plainly at all: as Create made the file, so that "x." never reaches
// the plain call, which would take it for "x".
bool TriedPlainly(const WChar* name) { return !LosesLastCharInPlainCall(name); }

uint32_t MethodOf(SeekOrigin origin) {
  switch (origin) {
    case SeekOrigin::Current: return win::kFileCurrent;
    case SeekOrigin::End: return win::kFileEnd;
    default: return win::kFileBegin;
  }
}
}  // namespace

File::File() : Handle(platform::kInvalidHandle) {}

File::~File() {
  if (!IsOpened()) return;
  bool made = NewFile;
  File::Close();
  // A file made by Create is removed through the same long-form fallback. The lambda treats a
  // false result as failure, and only a successful removal is logged.
  if (made &&
      CallWithLongForm(FileName, TriedPlainly(FileName), false, platform::RemoveFileAt, [](bool ok) { return !ok; }))
    LogFileChange("file deleted: ", FileName);
}

bool File::IsOpened() const { return !IsInvalid(Handle); }

bool File::Open(const WChar* name, uint32_t mode) {
  Close();
  NewFile = false;
  // Reading always shares read access; write sharing is added only when kFileOpenShareWrite is
  // set.
  uint32_t share = win::kFileShareRead | ((mode & kFileOpenShareWrite) ? win::kFileShareWrite : 0);
  void* handle = CallWithLongForm(
      name, true, platform::kInvalidHandle,
      [&](const WChar* n) {
        return platform::OpenFileHandle(n, win::kGenericRead, share, win::kOpenExisting,
                                        win::kFileFlagSequentialScan);
      },
      IsInvalid);
  if (IsInvalid(handle)) return false;
  Handle = handle;
  // The name is recorded only on success, although any earlier file was already closed.
  CopyText(FileName, name, kPathCapacity);
  ReadFailed = false;
  return true;
}

bool File::Create(const WChar* name, uint32_t mode) { return OpenForWriting(name, mode, win::kCreateAlways); }

bool File::Rewrite(const WChar* name, uint32_t mode) { return OpenForWriting(name, mode, win::kTruncateExisting); }

bool File::OpenForWriting(const WChar* name, uint32_t mode, uint32_t disposition) {
  Close();
  // Only create-always counts as new. A rewritten file is therefore never deleted by the
  // destructor.
  NewFile = disposition == win::kCreateAlways;
  CopyText(FileName, name, kPathCapacity);
  uint32_t share = (mode & kFileCreateShareRead) ? win::kFileShareRead : 0;
  Handle = CallWithLongForm(
      name, TriedPlainly(name), platform::kInvalidHandle,
      [&](const WChar* n) {
        return platform::OpenFileHandle(n, win::kGenericRead | win::kGenericWrite, share, disposition, 0);
      },
      IsInvalid);
  if (!IsOpened())
    LogFileFailure("CreateFileW", "writing ", name);
  else if (!NewFile)
    LogFileChange("file rewritten: ", name);
  else
    LogFileMade(name, platform::LastError() == win::kErrorAlreadyExists);
  return IsOpened();
}

bool File::Close() {
  if (!IsOpened()) return true;
  // The handle is marked closed even when closing fails; the failure is reported.
  bool closed = platform::CloseFileHandle(Handle);
  Handle = platform::kInvalidHandle;
  if (!closed) ErrorHandler::CloseError(FileName);
  return closed;
}

bool File::RawRead(void* buffer, uint32_t count, uint32_t& done) {
  if (platform::ReadFromFile(Handle, buffer, count, &done)) return true;
  // The error is taken before FileTypeOf can change it.
  uint32_t error = platform::LastError();
  if (count > kDeviceReadPiece) {
    uint32_t type = platform::FileTypeOf(Handle);
    // For example, a 65536-byte read from a pipe that fails is tried once more with 20000 bytes.
    if (type == win::kFileTypeChar || type == win::kFileTypePipe)
      return platform::ReadFromFile(Handle, buffer, kDeviceReadPiece, &done);
  }
  // A read of 40000 bytes that meets a locked region is tried again with 32768.
  if (count > kLockedReadPiece && error == win::kErrorLockViolation)
    return platform::ReadFromFile(Handle, buffer, kLockedReadPiece, &done);
  return false;
}

uint32_t File::Read(void* buffer, uint32_t count) {
  if (ReadFailed) return 0;
  uint32_t done = 0;
  if (RawRead(buffer, count, done)) return done;
  ReadErrorAnswer answer;
  ErrorHandler::ReadError(FileName, answer);
  if (answer.quit) ReadFailed = true;
  return 0;
}

bool File::Write(const void* bytes, uint32_t count) {
  const uint8_t* next = static_cast<const uint8_t*>(bytes);
  while (count != 0) {
    uint32_t done = 0;
    bool written = platform::WriteToFile(Handle, next, count, &done);
    if (written && done == count) return true;
    // A short write that claims success has still lost bytes: it fails as well.
    if (done > count) done = count;
    next += done;
    count -= done;
    ReportFileSizeLimit(count);
    if (!ErrorHandler::AskRetryWrite(FileName)) {
      ErrorHandler::WriteError(FileName);
      return false;
    }
  }
  return true;
}

// A write that fails while there is room enough, right where the file would pass 4 GiB, meets
// the size limit of the file system (FAT32) rather than a full disk.
void File::ReportFileSizeLimit(uint32_t count) {
  // The write's error code is saved and restored around Tell and GetFreeSpace, so the caller still
  // sees it.
  uint32_t error = platform::LastError();
  int64_t position = Tell();
  uint64_t freeSpace = GetFreeSpace(FileName);
  platform::SetLastErrorCode(error);
  // For example, at position 4294967000 with 500 bytes left, the write crosses 4294967295 while
  // starting below it; with more than 500 bytes free, this counts as the size limit.
  if (freeSpace > count && position + int64_t(count) > kFourGiBLimit &&
      position - int64_t(count) <= kFourGiBLimit)
    ErrorHandler::FileTooLarge(FileName);
}

bool File::MovePointer(int64_t offset, uint32_t method, int64_t* position) {
  // Success leaves the last error alone, and a low half of 0xFFFFFFFF is a valid answer.
  platform::SetLastErrorCode(win::kErrorSuccess);
  // For example, the offset 0x100000010 is passed as high half 1 and low half 0x10.
  int32_t high = int32_t(uint64_t(offset) >> 32);
  uint32_t low = platform::MoveFilePointer(Handle, int32_t(uint32_t(offset)), &high, method);
  if (low == win::kInvalidSetFilePointer && platform::LastError() != win::kErrorSuccess) {
    ErrorHandler::SeekError(FileName);
    return false;
  }
  // The high half returned through the pointer is joined to the low half to give the new position.
  if (position) *position = int64_t((uint64_t(uint32_t(high)) << 32) | low);
  return true;
}

int64_t File::Tell() {
  int64_t position = -1;
  if (!IsOpened())
    ErrorHandler::SeekError(FileName);
  else
    MovePointer(0, win::kFileCurrent, &position);
  return position;
}

void File::Seek(int64_t offset, SeekOrigin origin) {
  if (!IsOpened()) return;
  uint32_t method = MethodOf(origin);
  // A negative offset from Current or End becomes an absolute one from Begin. For example, at 100
  // in a 1000-byte file, Seek(-10, End) moves to 990.
  if (offset < 0 && origin != SeekOrigin::Begin) {
    int64_t here = Tell();
    if (here < 0) return;
    int64_t base = here;
    if (origin == SeekOrigin::End) {
      // The end is found by moving there and then back to where the pointer was, so the position
      // is only changed by the final move.
      if (!MovePointer(0, win::kFileEnd, &base) || !MovePointer(here, win::kFileBegin)) return;
    }
    offset += base;
    method = win::kFileBegin;
  }
  MovePointer(offset, method);
}
