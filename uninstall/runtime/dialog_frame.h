#pragma once
// What every dialog of the program does alike: it hands each message to CommonDialogProc first.
#include <cstdint>

#include "platform/utf16.h"
#include "platform/windowing.h"

// Localises the dialog when it opens (dialogName is its key in the language file), gives it the
// right-to-left layout before its controls exist, and opens helpTopic (none: null) on F1 and on
// the Help button. True when the message is fully handled: the dialog's procedure then returns
// true at once.
bool CommonDialogProc(platform::WindowHandle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam,
                      const WChar* dialogName, const WChar* helpTopic);

void EnableDlgItem(platform::WindowHandle dialog, int id, bool enable);
void ShowDlgItem(platform::WindowHandle dialog, int id, bool show);
