#pragma once
// Directory search. "." and ".." never come out.
#include <cstdint>

#include "common/strings.h"
#include "platform/files.h"
#include "platform/utf16.h"

struct FindData {
  WChar Name[kPathCapacity] = {};  // the mask with its name part replaced by the found name
  uint64_t Size = 0;
  uint32_t Attributes = 0;
  bool IsDir = false;
  bool IsReparsePoint = false;
  // Nanoseconds since 1601-01-01 (a file time counts 100 ns).
  uint64_t ModTime = 0, CreateTime = 0, AccessTime = 0;
  struct {
    platform::FileTime Creation, Access, Write;
  } RawTimes;  // as the search gave them
  // The search failed for another reason than a missing file or path or the end of the listing.
  bool Error = false;
};

class FindFile {
 public:
  WChar Mask[kPathCapacity] = {};
  void* Handle;  // INVALID_HANDLE_VALUE when no search is open
  bool FirstCall = true;

  FindFile();
  FindFile(const FindFile&) = delete;
  FindFile& operator=(const FindFile&) = delete;
  ~FindFile();

  void SetMask(const WChar* mask);  // a new search: one still open is closed first
  bool Next(FindData& data);        // the next match; false at the end or on failure
  void Close();
};

// One named file or folder (no wildcards) into data.
bool FindSingle(const WChar* name, FindData& data);
