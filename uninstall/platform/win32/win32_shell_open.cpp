/*
 * Opens files through the shell's verbs, and calls an HTML Help entry point that the caller has
 * already looked up.
 */
#include "platform/shell_open.h"
#include "platform/win32/win32_text.h"

#include <shellapi.h>

namespace platform {
intptr_t ShellOpen(WindowHandle owner, const WChar* verb, const WChar* file, const WChar* parameters,
                   const WChar* directory, int show) {
  // ShellExecuteW returns a pseudo handle: a value above 32 means success, and 32 or less is an
  // error code.
  return reinterpret_cast<intptr_t>(::ShellExecuteW(static_cast<HWND>(owner), Wide(verb), Wide(file),
                                                    Wide(parameters), Wide(directory), show));
}

WindowHandle CallHtmlHelp(void* htmlHelpEntry, WindowHandle caller, const WChar* file,
                          uint32_t command, uintptr_t data) {
  using HtmlHelpFn = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
  auto htmlHelp = reinterpret_cast<HtmlHelpFn>(htmlHelpEntry);
  return htmlHelp(static_cast<HWND>(caller), Wide(file), command, data);
}
}  // namespace platform
