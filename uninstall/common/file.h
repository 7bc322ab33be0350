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
  bool ReadFailed = false;  // a read error ended reading, until the next Open
  WChar FileName[kPathCapacity] = {};

  File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  virtual ~File();  // a file made by Create and still open is closed and deleted

  // Opening or creating while a file is open closes that one first.
  virtual bool Open(const WChar* name, uint32_t mode);
  virtual bool Close();
  // Bytes read; 0 at the end of the file and after a read error.
  virtual uint32_t Read(void* buffer, uint32_t count);
  virtual void Seek(int64_t offset, SeekOrigin origin);
  virtual int64_t Tell();  // -1 after a reported failure
  virtual bool IsOpened() const;
  bool Create(const WChar* name, uint32_t mode);
  // Opens an existing file for writing with its contents dropped (mode as for Create). It stays
  // the file it was: its links, security and attributes are kept, and destroying it unclosed
  // does not delete it.
  bool Rewrite(const WChar* name, uint32_t mode);
  // The whole count or false; a failure is reported and nothing written is undone.
  bool Write(const void* bytes, uint32_t count);

 private:
  // CreateFileW for reading and writing with this disposition; a file it creates is new.
  bool OpenForWriting(const WChar* name, uint32_t mode, uint32_t disposition);
  bool RawRead(void* buffer, uint32_t count, uint32_t& done);
  // SetFilePointer, reporting a failure; the new position into *position when given.
  bool MovePointer(int64_t offset, uint32_t method, int64_t* position = nullptr);
  void ReportFileSizeLimit(uint32_t count);
};
