#pragma once
// Opening documents and addresses through the shell, and the HTML help viewer.
#include <cstdint>

#include "platform/utf16.h"
#include "platform/windowing.h"

namespace platform {
// ShellExecuteW: a value above 32 on success, an error code up to 32 otherwise.
intptr_t ShellOpen(WindowHandle owner, const WChar* verb, const WChar* file, const WChar* parameters,
                   const WChar* directory, int show);

// Calls HtmlHelpW through the entry that GetProcAddress found in a loaded "hhctrl.ocx": the help
// window, or null.
WindowHandle CallHtmlHelp(void* htmlHelpEntry, WindowHandle caller, const WChar* file,
                          uint32_t command, uintptr_t data);
}  // namespace platform
