#include "common/file_ops.h"

#include "common/long_form.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/win_constants.h"

bool RemoveFile(const WChar* name) {
  return CallWithLongForm(name, true, false, platform::RemoveFileAt, [](bool ok) { return !ok; });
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
  bool made = !LosesLastCharInPlainCall(path) && platform::CreateFolder(path);
  if (!made) {
    if (FileExists(path)) return kMakeDirError;
    made =
        CallWithLongForm(path, false, false, platform::CreateFolder, [](bool ok) { return !ok; });
  }
  if (made) return kMakeDirDone;
  uint32_t error = platform::LastError();
  return error == win::kErrorFileNotFound || error == win::kErrorPathNotFound ? kMakeDirBadPath
                                                                              : kMakeDirError;
}

uint64_t GetFreeSpace(const WChar* fileName) {
  WChar folder[kPathCapacity];
  GetDirPart(fileName, folder, kPathCapacity);
  uint64_t freeToCaller = 0, total = 0, totalFree = 0;
  if (!platform::DiskFreeSpace(folder[0] ? folder : nullptr, &freeToCaller, &total, &totalFree))
    return 0;
  // A quota figure beyond the volume's own free space is not believed.
  if ((freeToCaller >> 32) > (totalFree >> 32)) return 0;
  return freeToCaller;
}

std::FILE* OpenStream(const WChar* name, const WChar* mode) {
  return platform::OpenCStream(name, mode);
}

int CloseStream(std::FILE* stream) { return platform::CloseCStream(stream); }
