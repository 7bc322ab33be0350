#pragma once
// The product's per-user data folder.
#include <cstddef>

#include "platform/utf16.h"

// "<application data>\Norvex": true when it exists or, with create, was made. On failure dest
// may still hold the candidate path.
bool GetDefaultDataFolder(WChar* dest, size_t n, bool create);
// The folder named by HKCU "Software\Norvex\Paths" "AppData" when it exists, else the default
// data folder, else the program's own folder: dest always ends up usable.
void GetUserDataFolder(WChar* dest, size_t n, bool create);
