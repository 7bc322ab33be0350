#pragma once
// Rewriting a whole file so that a failure midway (a full disk, a lost write) never leaves it cut
// short, and the file stays the one it was: written in place, so that its links, hard links,
// security and attributes are kept, with a copy of the old contents beside it until the new ones
// are complete and on the disk.
#include <functional>

#include "common/file.h"
#include "platform/utf16.h"

// Makes `write` write the new contents of the file at `path`. An existing file is first copied
// to a backup in the same folder, named `backupName` or, when a file of that name is already
// there, that name with a number before its extension (no other file is ever overwritten); the
// backup goes once the file holds the new contents, or the old ones again after a failure. False,
// with the file as it was, when `write` or any other step fails; should even putting the old
// contents back fail, the backup stays. A read-only file is not rewritten.
bool ReplaceFileContents(const WChar* path, const WChar* backupName, const std::function<bool(File& file)>& write);
