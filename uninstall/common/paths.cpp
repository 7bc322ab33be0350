/*
 * Inspects and edits Windows path text in caller buffers whose capacity n counts the terminator.
 * PointToName finds where the name starts, and RemoveName, ReplaceName and GetDirPart all cut at
 * that point. The non-const overloads reuse the const scans. JoinPath and MakeLongPath build their
 * result in a local buffer and copy it out at the end, so dest may be the same buffer as an input.
 */
#include "common/paths.h"

#include <iterator>

#include "common/strings.h"
#include "platform/files.h"

namespace {
constexpr WChar kLongPrefix[] = u"\\\\?\\";
constexpr size_t kLongPrefixLength = 4;

// A path shorter than the prefix fails at its terminator, so nothing past the terminator is read.
bool HasLongPrefix(const WChar* path) {
  for (size_t i = 0; i < kLongPrefixLength; ++i)
    if (path[i] != kLongPrefix[i]) return false;
  return true;
}
}  // namespace

bool IsPathSeparator(WChar c) { return c == u'\\' || c == u'/'; }

bool IsDriveLetter(const WChar* path) {
  WChar c = ToUpperAscii(path[0]);
  // The && means path[1] is read only after path[0] is a letter, so an empty path is never read
  // past its terminator.
  return c >= u'A' && c <= u'Z' && path[1] == u':';
}

bool IsFullPath(const WChar* path) {
  // A drive without a separator, such as "C:foo", is relative to that drive's current folder and
  // so is not full.
  return (path[0] == u'\\' && path[1] == u'\\') ||
         (IsDriveLetter(path) && IsPathSeparator(path[2]));
}

bool HasWildcards(const WChar* path) {
  if (HasLongPrefix(path)) path += kLongPrefixLength;
  for (; *path; ++path)
    if (*path == u'*' || *path == u'?') return true;
  return false;
}

const WChar* PointToLastChar(const WChar* path) {
  size_t length = TextLength(path);
  // An empty path gets back the position of its own terminator.
  return length ? path + length - 1 : path;
}
WChar* PointToLastChar(WChar* path) {
  return const_cast<WChar*>(PointToLastChar(static_cast<const WChar*>(path)));
}

const WChar* PointToName(const WChar* path) {
  const WChar* name = nullptr;
  for (const WChar* p = path; *p; ++p)
    if (IsPathSeparator(*p)) name = p + 1;
  if (name) return name;
  // For "C:\dir\a.txt" the answer is "a.txt"; "C:a.txt" gives "a.txt"; "dir\" gives the empty name
  // at the terminator.
  return path[0] != 0 && path[1] == u':' ? path + 2 : path;
}
WChar* PointToName(WChar* path) {
  return const_cast<WChar*>(PointToName(static_cast<const WChar*>(path)));
}

void AddTrailingSlash(WChar* path, size_t n) {
  size_t length = TextLength(path);
  // Adding needs two free units, the '\' and the terminator: with n = 4, "ab" becomes "ab\" and
  // fills the buffer.
  if (length == 0 || path[length - 1] == u'\\' || length + 1 >= n) return;
  path[length] = u'\\';
  path[length + 1] = 0;
}

WChar* RemoveName(WChar* path) {
  WChar* end = PointToName(path);
  size_t at = size_t(end - path);
  // With "\x" (at = 1) the path becomes "\", and with "C:\x" (at = 3) it becomes "C:\"; "C:\dir\a"
  // (at = 7) becomes "C:\dir".
  bool rootSeparator = at <= 1 || (path[1] == u':' && at <= 3);
  if (at > 0 && IsPathSeparator(path[at - 1]) && !rootSeparator) --end;
  *end = 0;
  return end;
}

void ReplaceName(WChar* path, const WChar* name, size_t n) {
  size_t at = size_t(PointToName(path) - path);
  // When the name would start at or past the capacity, nothing is written.
  if (at < n) CopyText(path + at, name, n - at);
}

WChar* JoinPath(const WChar* folder, const WChar* name, WChar* dest, size_t n) {
  WChar joined[kPathCapacity];
  CopyText(joined, folder, kPathCapacity);
  // "C:" joined with "x" gives the drive-relative "C:x". An empty folder is left as it is by
  // AddTrailingSlash, so the result is just the name.
  bool bareDrive = IsDriveLetter(joined) && joined[2] == 0;
  if (!bareDrive) AddTrailingSlash(joined, kPathCapacity);
  AppendText(joined, name, kPathCapacity);
  CopyText(dest, joined, n);
  return dest;
}

void GetDirPart(const WChar* path, WChar* dest, size_t n) {
  if (n == 0) return;
  size_t length = size_t(PointToName(path) - path);
  if (length > n - 1) length = n - 1;
  for (size_t i = 0; i < length; ++i) dest[i] = path[i];
  dest[length] = 0;
}

bool MakeLongPath(const WChar* path, WChar* dest, size_t n) {
  size_t length = TextLength(path);
  if (length == 0) return false;
  WChar result[kPathCapacity * 2 + 8];  // room for the current directory and the whole path
  CopyText(result, kLongPrefix, std::size(result));
  if (IsDriveLetter(path) && IsPathSeparator(path[2])) {
    // The form is prefix (4) + path + terminator: "C:\a" needs n of at least 9.
    if (n <= length + 4) return false;
    AppendText(result, path, std::size(result));
  } else if (path[0] == u'\\' && path[1] == u'\\') {
    // The leading '\' is dropped and "UNC" added: 4 + 3 + length - 1 units, then the terminator.
    if (n <= length + 6) return false;
    AppendText(result, u"UNC", std::size(result));
    AppendText(result, path + 1, std::size(result));
  } else {
    WChar current[kPathCapacity];
    uint32_t got = platform::ReadCurrentDirectory(kPathCapacity - 1, current);
    // A zero answer, or one that fills the buffer, means the current directory was not read whole.
    if (got == 0 || got >= kPathCapacity - 1) return false;
    if (IsPathSeparator(path[0])) {
      if (n <= length + 6) return false;
      current[2] = 0;  // its drive, such as C:
      AppendText(result, current, std::size(result));
    } else {
      AddTrailingSlash(current, kPathCapacity);
      if (n <= length + TextLength(current) + 4) return false;
      AppendText(result, current, std::size(result));
      // The check above counted the ".\" that is dropped here. With current directory "C:\w", the
      // path "a.txt" becomes "\\?\C:\w\a.txt".
      if (path[0] == u'.' && IsPathSeparator(path[1])) path += 2;
    }
    AppendText(result, path, std::size(result));
  }
  CopyText(dest, result, n);
  return true;
}
