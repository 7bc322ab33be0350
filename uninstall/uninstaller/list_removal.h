#pragma once
// Deleting what "Uninstall.lst" names.
#include <cstdio>

#include "platform/utf16.h"

// Goes over the list again and again from where it stands until a pass removes nothing, so that
// a folder listed before its files goes in a later pass. A file that cannot be deleted is renamed
// and scheduled for deletion at the next restart (restartNeeded is then set), except the running
// executable (exeName) and the list itself, which go another way. Answers the passes made.
unsigned RemoveListedEntries(std::FILE* list, const WChar* installFolder, const WChar* exeName,
                         bool& restartNeeded);

// A file in use: renamed to the first free "<path>.<n>.tmp" (n from 0 to 999) so that a new copy
// can take its name, and that name (or its own, when the rename fails) scheduled for deletion at
// the next restart.
void ScheduleFileInUse(const WChar* path);
