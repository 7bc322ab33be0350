/*
 * Walks directory listings with the platform's find calls and turns each raw entry into a
 * FindData. FindFile holds the open search handle, the mask and a flag that tells Next whether to
 * start a search or continue one. SetMask resets this state, and Next skips "." and "..".
 * FindSingle makes one search for an exact name and closes it at once. Only failures other than a
 * missing file or path, or the end of the listing, set FindData.Error.
 */
#include "common/find_file.h"

#include "common/long_form.h"
#include "common/paths.h"
#include "platform/last_error.h"
#include "platform/win_constants.h"

namespace {
uint64_t Joined(platform::FileTime t) { return (uint64_t(t.high) << 32) | t.low; }

// 100-ns units to nanoseconds; a time past what 64 bits of nanoseconds hold (after 2185) stays
// at the largest value instead of wrapping round to an early date.
uint64_t Nanoseconds(platform::FileTime t) {
  uint64_t units = Joined(t);
  // Example: 2^63 units is above UINT64_MAX / 100, so the result is UINT64_MAX.
  return units > UINT64_MAX / 100 ? UINT64_MAX : units * 100;
}

void Fill(const WChar* mask, const platform::FoundFile& found, FindData& data) {
  CopyText(data.Name, mask, kPathCapacity);
  // Name keeps the mask's folder part, so each entry comes out as a path that can be used
  // directly.
  ReplaceName(data.Name, found.name, kPathCapacity);
  data.Size = (uint64_t(found.sizeHigh) << 32) | found.sizeLow;
  data.Attributes = found.attributes;
  // INVALID_FILE_ATTRIBUTES has every bit set, so without this test it would read as a folder.
  data.IsDir = found.attributes != win::kInvalidFileAttributes &&
               (found.attributes & win::kFileAttributeDirectory) != 0;
  data.IsReparsePoint = (found.attributes & win::kFileAttributeReparsePoint) != 0;
  data.ModTime = Nanoseconds(found.lastWriteTime);
  data.CreateTime = Nanoseconds(found.creationTime);
  data.AccessTime = Nanoseconds(found.lastAccessTime);
  data.RawTimes = {found.creationTime, found.lastAccessTime, found.lastWriteTime};
}

bool IsDots(const WChar* name) {
  return name[0] == u'.' && (name[1] == 0 || (name[1] == u'.' && name[2] == 0));
}

// FindFirstFileW with the long-form retry. A search that finds nothing is no error.
void* StartSearch(const WChar* mask, platform::FoundFile& found, FindData& data) {
  void* search = CallWithLongForm(
      mask, true, platform::kInvalidHandle,
      [&](const WChar* m) { return platform::FindFirst(m, found); },
      [](void* h) { return h == platform::kInvalidHandle; });
  if (search == platform::kInvalidHandle) {
    uint32_t error = platform::LastError();
    data.Error = !win::IsNotFound(error) && error != win::kErrorNoMoreFiles;
  }
  return search;
}
}  // namespace

FindFile::FindFile() : Handle(platform::kInvalidHandle) {}

FindFile::~FindFile() { Close(); }

void FindFile::Close() {
  if (Handle == platform::kInvalidHandle) return;
  platform::FindEnd(Handle);
  Handle = platform::kInvalidHandle;
}

void FindFile::SetMask(const WChar* mask) {
  Close();
  CopyText(Mask, mask, kPathCapacity);
  // The next call to Next then starts a new search instead of reading from the closed handle.
  FirstCall = true;
}

bool FindFile::Next(FindData& data) {
  for (;;) {
    data.Error = false;
    if (Mask[0] == 0) return false;
    platform::FoundFile found;
    if (FirstCall) {
      Handle = StartSearch(Mask, found, data);
      if (Handle == platform::kInvalidHandle) return false;
    } else if (!platform::FindNext(Handle, found)) {
      // Running out of entries ends the walk with no error; the handle stays open until Close,
      // SetMask or the destructor.
      data.Error = platform::LastError() != win::kErrorNoMoreFiles;
      return false;
    }
    Fill(Mask, found, data);
    FirstCall = false;
    // For a dots entry the loop fetches the next entry, which overwrites data.
    if (!IsDots(found.name)) return true;
  }
}

bool FindSingle(const WChar* name, FindData& data) {
  data.Error = false;
  // A wildcard mask could match some other entry, so it is refused without setting an error.
  if (HasWildcards(name)) return false;
  platform::FoundFile found;
  void* search = StartSearch(name, found, data);
  if (search == platform::kInvalidHandle) return false;
  platform::FindEnd(search);
  Fill(name, found, data);
  return true;
}
