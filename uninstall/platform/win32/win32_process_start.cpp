/*
 * Starts a process from a command line that the call may edit in place, showing its window as
 * asked. Both returned handles are closed at once, so nothing waits on the new process.
 */
#include "platform/process_start.h"
#include "platform/win32/win32_text.h"

namespace platform {
bool StartProcess(WChar* commandLine, bool inheritHandles, uint32_t creationFlags, uint16_t showWindow) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = showWindow;
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(nullptr, Wide(commandLine), nullptr, nullptr, inheritHandles, creationFlags,
                        nullptr, nullptr, &startup, &started))
    return false;
  ::CloseHandle(started.hThread);
  ::CloseHandle(started.hProcess);
  return true;
}
}  // namespace platform
