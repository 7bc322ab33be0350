#include "app/setup_mode.h"

#include "app/completion_dialog.h"
#include "app/post_setup_copy.h"
#include "common/file_ops.h"
#include "common/system_version.h"
#include "integration/settings_dialog.h"
#include "lang/string_ids.h"
#include "lang/string_lookup.h"
#include "platform/dialogs.h"
#include "platform/shell_open.h"
#include "platform/win_constants.h"
#include "runtime/message_box.h"
#include "runtime/process_resources.h"
#include "runtime/run_state.h"

void RunSetupMode() { RunSetupSteps(RunSettingsDialog); }

void RunSetupSteps(intptr_t (*settingsDialog)()) {
  // -1 is a dialog that could not be shown: nothing was confirmed.
  if (settingsDialog() <= 0) return;
  const RunState& run = CurrentRun();
  CopyPostSetupFiles();
  if (!run.MsiMode) {
    platform::RunModalDialog(Resources().ResourceInstance, u"DONEDLG", nullptr, CompletionDialogProc, 0);
    if (IsWow64() && !run.SilentMode)
      ShowMessage(nullptr, GetString(IDS_WARN32BIT), GetString(IDS_UNINSTTITLE), win::kMbIconInformation);
  }
  const WChar* group = Process().ProgramGroupPath;
  if (group[0] && !run.SilentMode && !run.MsiMode && !run.NoExplorer && FileExists(group))
    platform::ShellOpen(nullptr, u"open", group, nullptr, u"", win::kSwShowNormal);
}
