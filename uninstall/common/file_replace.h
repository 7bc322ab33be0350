#pragma once
// Rewriting a whole file so that a failure midway (a full disk, a lost write, power gone) never
// leaves it cut short: the new contents go to a file of its own beside it, which takes the old
// file's place in one step once it is complete and on the disk.
#include <cstddef>

#include "platform/utf16.h"

// Writes `bytes` as the file at `path`, by way of `tempName` in the same folder (which it
// overwrites). False, with the file at `path` as it was and no temporary file left, when any
// step fails. A read-only file is not replaced, as it could not be rewritten either; its hidden
// and system marks carry over to the new file.
bool ReplaceFileContents(const WChar* path, const WChar* tempName, const void* bytes, size_t size);
