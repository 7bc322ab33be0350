#pragma once
// Deleting what "Uninstall.lst" names.
#include <cstdio>

#include "platform/utf16.h"

// Removes every entry from where the list stands, whatever their order: the listed folders go
// once the list has been read, deepest first, so each one after what it held. A file that
// cannot be deleted is renamed and scheduled for deletion at the next restart (restartNeeded is
// then set), except the running executable (exeName) and the list itself, which go another way.
// Each entry costs a few calls, whatever the list's length and order. Answers the entries
// removed.
unsigned RemoveListedEntries(std::FILE* list, const WChar* installFolder, const WChar* exeName,
                         bool& restartNeeded);

// A file in use: renamed to the first free "<path>.<n>.tmp" (n from 0 to 999) so that a new copy
// can take its name, and that name (or its own, when the rename fails) scheduled for deletion at
// the next restart.
void ScheduleFileInUse(const WChar* path);
