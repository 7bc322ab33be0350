#pragma once
#include "platform/modules.h"
#include "platform/utf16.h"

// Libraries that are loaded by name (the system's own loading theirs at run time) come from the
// system folder only, where the system allows it: neither the executable's folder (a download
// folder, for a copy of the tool) nor the current directory is searched. Elsewhere the current
// directory alone leaves the search (enable); disabled, the default search is restored.
void HardenDllSearchPath(bool enable);
// Loads a library from the system folder by full path; never by bare name.
platform::ModuleHandle LoadSystemLibrary(const WChar* name);
