#pragma once
#include "platform/modules.h"
#include "platform/utf16.h"

// Takes the current directory out of the library search (enable) or restores the default.
void HardenDllSearchPath(bool enable);
// Loads a library from the system folder by full path; never by bare name.
platform::ModuleHandle LoadSystemLibrary(const WChar* name);
