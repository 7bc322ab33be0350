#pragma once
// The command-line tokenizer, the switch parser and the choice between setup and uninstall mode.
#include <cstddef>

#include "platform/utf16.h"

// Copies the next token (quotes removed, "" giving one quote) into out, cut to capacity - 1
// characters; out may be null to skip it. Returns the position behind the token, or null when
// only blanks remain. `fullLength` (may be null) receives the token's length before the cut.
const WChar* NextToken(const WChar* text, WChar* out, size_t capacity, size_t* fullLength = nullptr);

// One pass over a command text. The installer pass acts only on the silent switch.
void ParseSwitches(bool installerPass, const WChar* text, bool& setupRequested,
                   bool& uninstallRequested);

// Both passes: the installer's switches in "sfxcmd", then the process command line.
void ParseRunMode(bool& setupRequested, bool& uninstallRequested);

// The run log's first lines (the mode, silent or not, and the command line with the switches)
// and its last (the status).
void LogRunStart(bool setupRequested, bool uninstallRequested);
void LogRunEnd(int status);
