#pragma once
// Windows path names as text: separators are '\' and '/', and what is added is always '\'.
// Functions answering a position return a pointer into the path they were given.
#include <cstddef>

#include "platform/utf16.h"

bool IsPathSeparator(WChar c);
bool IsDriveLetter(const WChar* path);  // "X:" at the start
// Starts with two backslashes (UNC) or with a drive and a separator.
bool IsFullPath(const WChar* path);
// '*' or '?' after any "\\?\" prefix.
bool HasWildcards(const WChar* path);

// The last character, or the start of an empty path.
WChar* PointToLastChar(WChar* path);
const WChar* PointToLastChar(const WChar* path);
// What follows the last separator; without one, what follows a ':' in second place; else all.
WChar* PointToName(WChar* path);
const WChar* PointToName(const WChar* path);

// Appends '\' to a non-empty path that does not end in one, when it fits in capacity n.
void AddTrailingSlash(WChar* path, size_t n);
// Cuts the name part and the separator before it, keeping the separator of a root ("C:\",
// "\"). Answers the new end.
WChar* RemoveName(WChar* path);
// Puts a new name in place of the name part, within the path's capacity n.
void ReplaceName(WChar* path, const WChar* name, size_t n);
// folder + '\' + name into dest (capacity n); no separator after a bare drive ("C:") or an empty
// folder. dest may be the folder's own buffer.
WChar* JoinPath(const WChar* folder, const WChar* name, WChar* dest, size_t n);
// The part before the name, its separator included, cut to n - 1 characters.
void GetDirPart(const WChar* path, WChar* dest, size_t n);

// The absolute "\\?\" form of a path, which plain calls' length and name rules do not touch:
// "\\?\C:\..." or "\\?\UNC\server\share\...", relative paths put under the current directory.
// False, with dest untouched, when it does not fit in n or the current directory is unreadable.
bool MakeLongPath(const WChar* path, WChar* dest, size_t n);
