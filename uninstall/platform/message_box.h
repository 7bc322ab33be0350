#pragma once
#include <cstdint>

#include "platform/utf16.h"

namespace platform {
using WindowHandle = void*;  // an HWND

// MessageBoxW: the button pressed (IDOK 1, IDCANCEL 2, IDYES 6, IDNO 7), 0 on failure.
int ShowMessageBox(WindowHandle owner, const WChar* text, const WChar* caption, uint32_t flags);
}  // namespace platform
