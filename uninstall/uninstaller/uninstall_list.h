#pragma once
// "Uninstall.lst": the files and folders the installer put into the installation folder, one
// path relative to it per line, in the ANSI code page.
#include <cstddef>
#include <cstdio>

#include "platform/utf16.h"

constexpr WChar kUninstallListName[] = u"Uninstall.lst";

// The next entry: a line of at most capacity - 1 bytes (a longer one comes as several), with its
// trailing CR, LF, blanks and tabs cut. Empty entries are passed over. False at the end.
bool ReadListEntry(std::FILE* list, char* entry, size_t capacity);

// The uninstaller deletes only what lies inside its own folder: an entry that is rooted (a
// leading backslash or slash, so also UNC and "\\?\" paths), names a drive, a device or a stream
// (any ':'), or climbs with a ".." component (dots and blanks only, two dots or more) is refused.
bool IsInsideInstallFolder(const WChar* entry);

// The installation folder (with its trailing backslash) and the entry as UTF-16 into out. False
// when the whole path does not fit: a cut path would name something else.
bool MakeEntryPath(const WChar* installFolder, const char* entry, WChar* out, size_t capacity);
