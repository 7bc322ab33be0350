#pragma once
// Rewriting a whole file so that a failure midway (a full disk, a lost write, power gone) never
// leaves it cut short: the new contents go to a file of its own beside it, which takes the old
// file's place in one step once it is complete and on the disk.
#include <functional>

#include "common/file.h"
#include "platform/utf16.h"

// Makes `write` write the new contents of the file at `path` into a new file `tempName` in the
// same folder (which it overwrites), then puts that in the old one's place. False, with the file
// at `path` as it was and no temporary file left, when `write` or any other step fails. A
// read-only file is not replaced, as it could not be rewritten either; its hidden and system
// marks carry over to the new file.
bool ReplaceFileContents(const WChar* path, const WChar* tempName, const std::function<bool(File& file)>& write);
