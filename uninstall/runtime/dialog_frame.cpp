/*
 * Message handling shared by the program's dialogs, plus two helpers that enable or show a dialog
 * control by its id.
 */
#include "runtime/dialog_frame.h"

#include "lang/dialog_localisation.h"
#include "platform/dialogs.h"
#include "platform/win_constants.h"
#include "runtime/help_viewer.h"

bool CommonDialogProc(platform::WindowHandle dialog, uint32_t message, uintptr_t wParam, intptr_t,
                      const WChar* dialogName, const WChar* helpTopic) {
  switch (message) {
    case win::kWmSetFont:  // sent while the dialog is made, before its controls
      ApplyRtlStyle(dialog);
      return false;
    case win::kWmInitDialog:
      LocaliseDialog(dialog, dialogName, false);
      return false;
    case win::kWmHelp:
      // Returns true even without a topic, so F1 never reaches the dialog's own procedure.
      if (helpTopic) OpenHelp(helpTopic);
      return true;
    case win::kWmCommand:
      // The control id is the low word of wParam. Returning false lets the dialog's own procedure
      // still handle the Help command.
      if ((wParam & 0xFFFF) == uintptr_t(win::kIdHelp) && helpTopic) OpenHelp(helpTopic);
      return false;
  }
  return false;
}

void EnableDlgItem(platform::WindowHandle dialog, int id, bool enable) {
  platform::EnableWindowInput(platform::DialogItem(dialog, id), enable);
}

void ShowDlgItem(platform::WindowHandle dialog, int id, bool show) {
  // kSwRestore shows the control in its former size and place.
  platform::ShowWindowAs(platform::DialogItem(dialog, id), show ? win::kSwRestore : win::kSwHide);
}
