/*
 * Reads "Uninstall.lst" entries and checks each one before any deletion: an entry must stay inside
 * the installation folder, and the folder plus the entry must fit whole.
 */
#include "uninstaller/uninstall_list.h"

#include <cstring>

#include "common/paths.h"
#include "common/strings.h"

namespace {
bool IsTrailingJunk(char c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t'; }

// A component made of dots and blanks that Windows would take for "..".
bool Climbs(const WChar* begin, const WChar* end) {
  int dots = 0;
  for (const WChar* p = begin; p < end; ++p) {
    if (*p == u'.')
      ++dots;
    else if (*p != u' ')
      return false;
  }
  // A component of "." gives 1 dot and passes, while ".." or ". ." gives 2 dots and is refused.
  return dots >= 2;
}
}  // namespace

bool ReadListEntry(std::FILE* list, char* entry, size_t capacity) {
  int limit = capacity > 0x7FFFFFFF ? 0x7FFFFFFF : int(capacity);
  while (std::fgets(entry, limit, list)) {
    size_t length = std::strlen(entry);
    while (length > 0 && IsTrailingJunk(entry[length - 1])) --length;
    entry[length] = 0;
    // A line that is empty after trimming is skipped, and reading goes on.
    if (length > 0) return true;
  }
  return false;
}

bool IsInsideInstallFolder(const WChar* entry) {
  if (IsPathSeparator(entry[0])) return false;
  const WChar* part = entry;
  for (const WChar* p = entry;; ++p) {
    // A ':' anywhere refuses the entry, even after a valid component.
    if (*p == u':') return false;
    if (*p == 0 || IsPathSeparator(*p)) {
      if (Climbs(part, p)) return false;
      if (*p == 0) return true;
      part = p + 1;
    }
  }
}

bool MakeEntryPath(const WChar* installFolder, const char* entry, WChar* out, size_t capacity) {
  size_t folderLength = TextLength(installFolder);
  if (folderLength >= capacity) return false;
  CopyText(out, installFolder, capacity);
  // Only the room left after the folder is offered to the conversion, so a failure there means the
  // whole path would not fit.
  return AnsiToWide(entry, out + folderLength, capacity - folderLength);
}
