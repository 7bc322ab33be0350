#pragma once
// Registration of the shell-extension servers "nvxext.dll" and "nvxext64.dll" and of the
// archiver as a default-programs application.
#include <cstdint>

#include "integration/integration_options.h"
#include "platform/utf16.h"

// Both servers (the 64-bit one only under WOW64) as the options say, then the default-programs
// registration: written unless `remove`, which deletes it with HKLM\Software\Norvex.
void RegisterShellExtensions(bool remove, const IntegrationOptions& options);
// One server: registered when options.ShellExt is set, else removed. `wide`: its CLSID keys
// live in the 64-bit view.
void RegisterShellExtension(const IntegrationOptions& options, const WChar* serverFile, const WChar* clsid,
                            const WChar* handlerName, bool wide);
// The 64-bit registry view for the writes that follow (only under WOW64), or back to the
// program's own.
void UseWideRegistryView(bool on);
// The default-programs capabilities (Windows Vista and later).
void RegisterDefaultPrograms(bool remove);
