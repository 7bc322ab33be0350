#pragma once
#include <cstdint>

#include "platform/utf16.h"

namespace platform {
// OleInitialize(NULL); true when the call succeeded.
bool OleStart();
// OleUninitialize.
void OleStop();
// CoInitializeEx(NULL, COINIT_MULTITHREADED): COM without OLE's window, so nothing waits for the
// desktop; true when the call succeeded.
bool ComStart();
// CoUninitialize.
void ComStop();
// SetProcessDefaultLayout(LAYOUT_RTL): windows created from now on are mirrored.
bool SetDefaultLayoutRightToLeft();
// ExitProcess: ends the process with this status, from wherever it is called; nothing on the
// stack is unwound.
[[noreturn]] void EndProcess(uint32_t status);
}  // namespace platform
