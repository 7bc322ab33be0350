#pragma once
// "DONEDLG", the end of setup: where the archiver was installed, thanks, and buttons that open
// the help, the licence and the home page.
#include <cstdint>

#include "platform/windowing.h"

bool CompletionDialogProc(platform::WindowHandle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);
