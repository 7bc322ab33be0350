#pragma once
// Removing the executable and its folder once this process has ended: the system's command
// interpreter, started hidden, does it from its command line alone.
//
// No script file is written. A file in a temporary folder can be planted, held open or rewritten
// by whoever else writes there (any user, when the folder is the system's own), must be spelt in
// the console's code page, and needs '%' doubled. Here the commands are fixed text and the paths
// reach the interpreter through variables of its environment block, which keep every character.
#include <cstddef>

#include "platform/utf16.h"

// The variables that carry the executable's path and its folder.
constexpr WChar kSelfRemovalExeVariable[] = u"NVX_UNINSTALL_EXE";
constexpr WChar kSelfRemovalFolderVariable[] = u"NVX_UNINSTALL_FOLDER";

// The interpreter's command line: `interpreter` started with AutoRun off (/d), extensions on and
// delayed expansion off whatever the user's settings say, and /s /c so that the quotes of the
// command are taken off as a whole. The command waits for this process to end (the executable run
// with /wait), makes five tries at deleting the executable and removing its folder, and unless
// silent runs the executable with /warning when it is still there. False when it does not fit.
bool MakeSelfRemovalCommand(const WChar* interpreter, bool silent, WChar* out, size_t capacity);

// Starts the removal of exe and folder from the current directory, which must be neither of them.
// False when nothing was started.
bool StartSelfRemoval(const WChar* exe, const WChar* folder, bool silent);
