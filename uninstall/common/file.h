#pragma once
// A file over a Win32 file handle. Every call that takes a path tries it as given first and, when
// that fails, once more in its long form ("\\?\..."). Errors go to the ErrorHandler.
#include <cstdint>

#include "common/strings.h"
#include "platform/utf16.h"

enum FileOpenMode : uint32_t { kFileOpenShareWrite = 4 };   // 0: read, shared read only
enum FileCreateMode : uint32_t { kFileCreateShareRead = 16 };  // 0: not shared

enum class SeekOrigin { Begin, Current, End };

class File {
 public:
  void* Handle;  // INVALID_HANDLE_VALUE when closed
  bool NewFile = false;
  bool ReadFailed = false;
  WChar FileName[kPathCapacity] = {};

  File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  virtual ~File();  // a file made by Create and still open is closed and deleted

  virtual bool Open(const WChar* name, uint32_t mode);
  virtual bool Close();
  virtual uint32_t Read(void* buffer, uint32_t count);
  virtual void Seek(int64_t offset, SeekOrigin origin);
  virtual int64_t Tell();
  virtual bool IsOpened() const;
  bool Create(const WChar* name, uint32_t mode);
  bool Write(const void* bytes, uint32_t count);
};
