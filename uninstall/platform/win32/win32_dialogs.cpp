#include "platform/dialogs.h"
#include "platform/win32/win32_text.h"

namespace platform {
namespace {
HWND Window(WindowHandle window) { return static_cast<HWND>(window); }

// The system's procedure of the dialog being created. The first message of a new dialog
// (WM_SETFONT, before WM_INITDIALOG and before any lParam is seen) claims it and keeps it in the
// dialog's DWLP_USER slot; dialogs already open have theirs and leave it alone.
DialogProc pendingProcedure = nullptr;  // the program has one thread

INT_PTR CALLBACK DialogThunk(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto procedure = reinterpret_cast<DialogProc>(::GetWindowLongPtrW(dialog, DWLP_USER));
  if (!procedure) {
    if (!pendingProcedure) return FALSE;
    procedure = pendingProcedure;
    pendingProcedure = nullptr;
    ::SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(procedure));
  }
  return procedure(dialog, message, wParam, lParam) ? TRUE : FALSE;
}
}  // namespace

intptr_t RunModalDialog(ModuleHandle module, const WChar* name, WindowHandle owner,
                        DialogProc procedure, intptr_t initParam) {
  pendingProcedure = procedure;
  INT_PTR result = ::DialogBoxParamW(static_cast<HINSTANCE>(module), Wide(name), Window(owner),
                                     DialogThunk, initParam);
  pendingProcedure = nullptr;  // not claimed when the dialog could not be created
  return result;
}

bool EndModalDialog(WindowHandle dialog, intptr_t result) {
  return ::EndDialog(Window(dialog), result) != FALSE;
}

WindowHandle DialogItem(WindowHandle dialog, int id) { return ::GetDlgItem(Window(dialog), id); }
int DialogItemId(WindowHandle control) { return ::GetDlgCtrlID(Window(control)); }

bool SetItemText(WindowHandle dialog, int id, const WChar* text) {
  return ::SetDlgItemTextW(Window(dialog), id, Wide(text)) != FALSE;
}
uint32_t GetItemText(WindowHandle dialog, int id, WChar* out, int capacity) {
  return ::GetDlgItemTextW(Window(dialog), id, Wide(out), capacity);
}
intptr_t SendItemMessage(WindowHandle dialog, int id, uint32_t message, uintptr_t wParam,
                         intptr_t lParam) {
  return ::SendDlgItemMessageW(Window(dialog), id, message, wParam, lParam);
}
bool CheckItem(WindowHandle dialog, int id, uint32_t state) {
  return ::CheckDlgButton(Window(dialog), id, state) != FALSE;
}
uint32_t ItemCheckState(WindowHandle dialog, int id) { return ::IsDlgButtonChecked(Window(dialog), id); }
bool MapDialogUnits(WindowHandle dialog, Rect& rect) {
  return ::MapDialogRect(Window(dialog), reinterpret_cast<RECT*>(&rect)) != FALSE;
}
}  // namespace platform
