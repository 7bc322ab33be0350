#pragma once
#include <cstddef>

#include "platform/utf16.h"

// The folder for temporary files, ending in a backslash: the user's `Paths` "TempFolder" (with
// environment variables expanded) when it names something that exists, else the system's
// temporary folder, else an empty path (never a fixed folder that any user could create). With
// acceptEmpty, an unset setting gives an empty path.
void GetTempFolder(WChar* out, size_t capacity, bool acceptEmpty);
