#pragma once
// Modal dialogs from templates and the calls on their controls.
#include <cstdint>

#include "platform/modules.h"
#include "platform/utf16.h"
#include "platform/windowing.h"

namespace platform {
// The system's dialog procedure: true when it handled the message. It sees every message that
// reaches the dialog's own procedure, from the WM_SETFONT sent before WM_INITDIALOG on.
using DialogProc = bool (*)(WindowHandle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

// DialogBoxParamW of the named template: the value given to EndDialog, or -1 when the dialog
// could not be created (a missing template, a control class nobody registered).
intptr_t RunModalDialog(ModuleHandle module, const WChar* name, WindowHandle owner,
                        DialogProc procedure, intptr_t initParam);
bool EndModalDialog(WindowHandle dialog, intptr_t result);  // EndDialog

WindowHandle DialogItem(WindowHandle dialog, int id);  // GetDlgItem
int DialogItemId(WindowHandle control);                // GetDlgCtrlID
bool SetItemText(WindowHandle dialog, int id, const WChar* text);  // SetDlgItemTextW
// GetDlgItemTextW: characters copied without terminator.
uint32_t GetItemText(WindowHandle dialog, int id, WChar* out, int capacity);
intptr_t SendItemMessage(WindowHandle dialog, int id, uint32_t message, uintptr_t wParam,
                         intptr_t lParam);  // SendDlgItemMessageW
bool CheckItem(WindowHandle dialog, int id, uint32_t state);  // CheckDlgButton
uint32_t ItemCheckState(WindowHandle dialog, int id);          // IsDlgButtonChecked
bool MapDialogUnits(WindowHandle dialog, Rect& rect);          // MapDialogRect
}  // namespace platform
