#pragma once
#include "platform/utf16.h"

namespace platform {
// OleInitialize(NULL); true when the call succeeded.
bool OleStart();
// OleUninitialize.
void OleStop();
// SetProcessDefaultLayout(LAYOUT_RTL): windows created from now on are mirrored.
bool SetDefaultLayoutRightToLeft();
}  // namespace platform
