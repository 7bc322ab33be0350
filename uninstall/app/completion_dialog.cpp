/*
 * Runs the end-of-setup dialog. On start it sets the big icon and the bold thanks font, shows the
 * current directory as the install folder, and in a silent run ends itself at once. Its buttons
 * open the help, the licence file or the translated home page, each through the shell's "open"
 * verb. Every message goes to CommonDialogProc first.
 */
#include "app/completion_dialog.h"

#include "common/exe_path.h"
#include "common/paths.h"
#include "common/process_rights.h"
#include "common/strings.h"
#include "lang/dialog_localisation.h"
#include "lang/language_sources.h"
#include "lang/string_ids.h"
#include "lang/string_lookup.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/shell_open.h"
#include "platform/win_constants.h"
#include "res/dialog_ids.h"
#include "runtime/dialog_frame.h"
#include "runtime/help_viewer.h"
#include "runtime/process_resources.h"
#include "runtime/run_state.h"

namespace {
// The process's current directory, or an empty text when it cannot be read whole.
void CurrentFolder(WChar* out) {
  // A length of 0, or one that reaches the capacity, gives no whole path, so the text is emptied
  // rather than left cut.
  uint32_t length = platform::ReadCurrentDirectory(kPathCapacity, out);
  if (length == 0 || length >= kPathCapacity) out[0] = 0;
}

void Open(const WChar* target) {
  platform::ShellOpen(nullptr, u"open", target, nullptr, u"", win::kSwShowNormal);
}

void OpenLicence() {
  WChar path[kPathCapacity];
  // Elevated, the licence is looked for beside the executable; otherwise in the current folder.
  if (RunsElevated()) {
    // The current folder may be one the user chose.
    GetExePath(path, kPathCapacity);
    ReplaceName(path, u"license.txt", kPathCapacity);
  } else {
    CurrentFolder(path);
    AddTrailingSlash(path, kPathCapacity);
    AppendText(path, u"license.txt", kPathCapacity);
  }
  // The same buffer is both source and result, so the path opened is whatever this lookup leaves
  // in it.
  FindDocumentInLanguageFolder(path, path, kPathCapacity);
  Open(path);
}

// A translation may name any file or program as the home page; elevated, only a web address is
// opened.
void OpenHomePage() {
  const WChar* address = GetString(IDS_HOMEURL);
  if (RunsElevated() && CompareNoCaseN(address, u"http://", 7) != 0 && CompareNoCaseN(address, u"https://", 8) != 0)
    return;
  Open(address);
}
}  // namespace

bool CompletionDialogProc(platform::WindowHandle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // When the common procedure reports the message handled, nothing below runs.
  if (CommonDialogProc(dialog, message, wParam, lParam, u"DONEDLG", nullptr)) return true;
  if (message == win::kWmInitDialog) {
    platform::SendWindowMessage(dialog, win::kWmSetIcon, win::kIconBig, reinterpret_cast<intptr_t>(Process().AppIcon));
    platform::SendItemMessage(dialog, IDC_THANKS, win::kWmSetFont, reinterpret_cast<uintptr_t>(Process().BoldFont), 0);
    WChar folder[kPathCapacity];
    CurrentFolder(folder);
    platform::SetItemText(dialog, IDC_INSTFOLDERPATH, folder);
    KeepLeftToRight(platform::DialogItem(dialog, IDC_INSTFOLDERPATH));
    // The OK command is sent synchronously back into this procedure, which reaches the kIdOk case
    // and ends the dialog before it is used.
    if (CurrentRun().SilentMode) platform::SendWindowMessage(dialog, win::kWmCommand, win::kIdOk, 0);
    return true;
  }
  if (message != win::kWmCommand) return false;
  // The control id is the low 16 bits of wParam. OK and Cancel both end the dialog with 1, so its
  // result never tells them apart.
  switch (int(wParam & 0xFFFF)) {
    case win::kIdOk:
    case win::kIdCancel: platform::EndModalDialog(dialog, 1); break;
    case IDC_VIEWHELP: OpenHelp(nullptr); break;
    case IDC_VIEWLICENSE: OpenLicence(); break;
    case IDC_HOMEPAGE: OpenHomePage(); break;
  }
  return true;
}
